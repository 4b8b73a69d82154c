#!/usr/bin/env python3
"""Mutation pass: how many slips in the program's source (src/) would the tests catch?

Makes single-point changes to the program's source, each the size of a real
slip (a comparison flipped, a bound off by one, && for ||, a call or a step
dropped, a truth value inverted), and runs the test suite on each in a scratch
copy of the repository; the work tree is never touched. A mutant is caught when
the build's tests fail or time out; one that does not compile is left out.

    python3 tools/mutate.py [--list] [--only-in F,F..] [--sample N | --only K,K..] [--tests REV] [--preset P]
                            [--quick] [--jobs J]

--list prints the mutants and runs nothing; --only-in keeps the mutants inside
the named routines or classes (their whole definitions, from the line that
names them to the closing brace at the start of a line); --sample N runs N of them spread
evenly over the source (the same N for the same source); --only runs the
mutants with those numbers; --tests REV takes the tests from an earlier commit (the source is
always the work tree's), to compare suites on the same mutants; --preset asan
runs the sanitizer build's suite instead of the default one, for mutants
that only a sanitizer can see; --quick builds and runs the reader's and the list's
own tests first and the whole suite only on a mutant they miss. It prints one
line per mutant and the share caught, and asserts nothing. Each mutant costs a
build and a run of the suite, about 20 seconds here.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = sorted(os.path.join("src", f) for f in os.listdir(os.path.join(ROOT, "src")) if f.endswith((".cpp", ".hpp")))

# (name, pattern, replacement): each match of a pattern on a code line is one mutant.
OPERATORS = [
    ("<= to <", r"(?<=\s)<=(?=\s)", "<"),
    ("< to <=", r"(?<=\s)<(?=\s)", "<="),
    (">= to >", r"(?<=\s)>=(?=\s)", ">"),
    ("> to >=", r"(?<=\s)>(?=\s)", ">="),
    ("== to !=", r"(?<=\s)==(?=\s)", "!="),
    ("!= to ==", r"(?<=\s)!=(?=\s)", "=="),
    ("&& to ||", r"&&", "||"),
    ("|| to &&", r"\|\|", "&&"),
    ("true to false", r"\btrue\b", "false"),
    ("false to true", r"\bfalse\b", "true"),
    ("! dropped", r"(?<![\w)\]])!(?!=)", ""),
    ("number + 1", r"(?<![\w.'\"])(\d+)(?![\w.'\"])", lambda m: str(int(m.group(1)) + 1)),
    ("++ to --", r"\+\+", "--"),
    ("+ 1 dropped", r" \+ 1\b", ""),
    ("- 1 dropped", r" - 1\b", ""),
]

# What --quick builds and runs first: the program, the in-process reader
# tests, the dialogue table, and the list's memory in-process and under limits.
QUICK_TARGETS = ["szamlalo", "program_tests", "differential_tests", "kernel_tests", "memory_tests", "limit_tests",
                 "process_tests"]
QUICK_TESTS = (r"^(dialogue\.|Conversion\.|Scanner\.|Reader\.|Output\.|Streams\.|Count\.|Differential\.|FastPath\."
               r"|Memory\.|Limit\.|DataLimit\.)")
# Before that, a mutant of the kernel or of the list's memory meets the tests
# of its own file, which build in a fraction of the time.
OWN_STAGE = {
    "src/kernel.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_sse2.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_avx2.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_avx2_eight.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_avx2_sixteen.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_avx2_classes.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_x86.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/kernel_choice.hpp": (["kernel_tests"], r"^(Conversion|FastPath)\."),
    "src/memory.hpp": (["szamlalo", "memory_tests", "process_tests"], r"^(Memory|DataLimit)\."),
}

# A whole statement on one line that can be left out: a call, an assignment,
# an increment, a return of a test.
DROPPABLE = re.compile(r"^\s*(?:if \(.*\) )?(?:[\w:.\[\]>-]+(?:\(.*\))?|\+\+\w+|\w+ [-+|&]?= .*)\s*;\s*$")


def code_part(line):
    """The line without its comment and string literals, so they stay unmutated."""
    if line.lstrip().startswith(("#", "//")):
        return ""
    stripped = re.sub(r'"(?:\\.|[^"\\])*"', lambda m: " " * len(m.group(0)), line)
    stripped = re.sub(r"'(?:\\.|[^'\\])'", lambda m: " " * len(m.group(0)), stripped)
    cut = stripped.find("//")
    return stripped if cut < 0 else stripped[:cut]


def windows_only(lines):
    """Line indexes inside an #ifdef _WIN32 branch: not compiled here, so a slip
    there cannot be seen by a Linux suite."""
    stack, skipped = [], set()
    for i, line in enumerate(lines):
        directive = line.strip()
        if directive.startswith(("#ifdef", "#ifndef", "#if ")):
            stack.append("windows" if re.match(r"#if(def\s+_WIN32\b|\s+defined\(_WIN32\))", directive) else "other")
        elif directive.startswith(("#else", "#elif")) and stack:
            stack[-1] = "other"
        elif directive.startswith("#endif") and stack:
            stack.pop()
        elif "windows" in stack:
            skipped.add(i)
    return skipped


def opens_body(lines, i):
    """Whether the signature that starts on line i, whole or wrapped onto the
    lines after it, opens a body rather than ending as a declaration."""
    for line in lines[i:i + 8]:
        code = code_part(line).rstrip()
        if code.endswith("{"):
            return True
        if code.endswith(";") or not code:
            return False
    return False


def definitions(lines, names):
    """Line indexes of the definitions of the named routines and classes: from
    the line at the left margin that names one, its signature whole or wrapped,
    to the brace that closes it at the left margin."""
    inside, start = set(), None
    pattern = re.compile(r"^(?!\s)(?!//).*(?:\b(?:%s)\(|^(?:class|struct) (?:%s)\b)" % ("|".join(names), "|".join(names)))
    for i, line in enumerate(lines):
        if start is None and pattern.match(line) and opens_body(lines, i):
            start = i
        if start is not None:
            inside.add(i)
            if line.startswith("}"):
                start = None
    return inside


def mutants(lines, only_in=None):
    """Yields (line number, description, mutated file) for every mutant of one file."""
    skipped = windows_only(lines)
    kept = definitions(lines, only_in) if only_in else None
    for i, line in enumerate(lines):
        if i in skipped or (kept is not None and i not in kept):
            continue
        code = code_part(line)
        # An assert is no code in the optimised build the pass runs.
        if not code.strip() or "static_assert" in code or code.strip().startswith("assert("):
            continue
        for name, pattern, replacement in OPERATORS:
            for m in re.finditer(pattern, code):
                new = m.expand(replacement) if isinstance(replacement, str) else replacement(m)
                changed = line[: m.start()] + new + line[m.end():]
                yield i + 1, f"{name}: {changed.strip()}", lines[:i] + [changed] + lines[i + 1:]
        if DROPPABLE.match(code) and not code.strip().startswith(("return", "break", "continue")):
            yield i + 1, f"dropped: {line.strip()}", lines[:i] + ["\n"] + lines[i + 1:]


def run(cmd, cwd, timeout=None):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the mutants, run nothing")
    parser.add_argument("--only-in", help="comma-separated routines or classes whose mutants are kept")
    parser.add_argument("--sample", type=int, help="run this many mutants, spread evenly")
    parser.add_argument("--only", help="comma-separated mutant numbers to run")
    parser.add_argument("--tests", help="take tests/ and fuzz/ from this commit")
    parser.add_argument("--preset", default="default", help="the build whose suite is run (default: default)")
    parser.add_argument("--quick", action="store_true",
                        help="run the reader's own tests first; the whole suite only on mutants they miss")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="ctest's parallel jobs")
    args = parser.parse_args()

    all_mutants = []  # (file, line number, description, mutated file)
    for source in SOURCES:
        with open(os.path.join(ROOT, source)) as f:
            original = f.readlines()
        for line, what, text in mutants(original, args.only_in.split(",") if args.only_in else None):
            all_mutants.append((source, line, what, text))
    chosen = range(1, len(all_mutants) + 1)
    if args.sample:
        step = len(all_mutants) / min(args.sample, len(all_mutants))
        chosen = sorted({int(i * step) + 1 for i in range(min(args.sample, len(all_mutants)))})
    if args.only:
        chosen = [int(k) for k in args.only.split(",")]
    if args.list:
        for k in chosen:
            source, line, what, _ = all_mutants[k - 1]
            print(f"{k:>3} {source}:{line:<3}  {what}")
        print(f"{len(chosen)} of {len(all_mutants)} mutants")
        return

    scratch = tempfile.mkdtemp(prefix="szamlalo-mutate-")
    try:
        files = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True, check=True).stdout
        for name in files.split():
            if os.path.exists(os.path.join(ROOT, name)):
                os.makedirs(os.path.dirname(os.path.join(scratch, name)), exist_ok=True)
                shutil.copy2(os.path.join(ROOT, name), os.path.join(scratch, name))
        if args.tests:
            for folder in ("tests", "fuzz"):
                shutil.rmtree(os.path.join(scratch, folder), ignore_errors=True)
                archive = subprocess.run(["git", "archive", args.tests, folder], cwd=ROOT, capture_output=True,
                                         check=True).stdout
                subprocess.run(["tar", "-x", "-C", scratch], input=archive, check=True)
        if run(["cmake", "--preset", args.preset], scratch).returncode != 0:
            sys.exit("the scratch copy does not configure")
        caught = survived = unbuilt = 0
        for k in chosen:
            source, line, what, text = all_mutants[k - 1]
            with open(os.path.join(scratch, source), "w") as f:
                f.writelines(text)
            # The reader's own tests first, built alone, which catch most mutants at a
            # third of the cost; only a mutant they miss pays for the whole suite.
            stages = [(QUICK_TARGETS, ["-R", QUICK_TESTS]), ([], [])] if args.quick else [([], [])]
            if args.quick and source in OWN_STAGE:
                stages.insert(0, (OWN_STAGE[source][0], ["-R", OWN_STAGE[source][1]]))
            failed = False
            verdict = None
            for targets, selection in stages:
                build = ["cmake", "--build", "--preset", args.preset] + (["--target"] + targets if targets else [])
                if run(build, scratch).returncode != 0:
                    verdict = "does not build"
                    break
                try:
                    failed = run(["ctest", "--preset", args.preset, "--stop-on-failure", "--timeout", "60",
                                  "-j", str(args.jobs)] + selection, scratch, timeout=900).returncode != 0
                except subprocess.TimeoutExpired:
                    failed = True
                if failed:
                    break
            if verdict:
                unbuilt += 1
            else:
                verdict = "caught" if failed else "SURVIVED"
            if verdict != "does not build":
                caught += failed
                survived += not failed
            with open(os.path.join(ROOT, source)) as f:  # the next mutant starts from the whole source
                original = f.read()
            with open(os.path.join(scratch, source), "w") as f:
                f.write(original)
            print(f"{k:>3} {source}:{line:<3}  {verdict:<14} {what}", flush=True)
        ran = caught + survived
        print(f"caught {caught} of {ran} ({100 * caught / max(ran, 1):.0f}%); {unbuilt} did not build")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
