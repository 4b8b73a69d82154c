#!/usr/bin/env python3
"""Measures szamlalo on large dialogue inputs and prints the figures.

For each size N and each input shape it writes an input of N values (the
count first, then the values, with words that are passed over among them in
some shapes), runs the optimised program on it with output to /dev/null, and
runs `wc -w` on the same file as the reference for simply scanning those
words: `LC_ALL=C wc -w`, its fastest form, paired with every run, and `wc -w`
in the user's locale beside it. Beside wall time it prints CPU time (user and
system, of every thread, the helper's too) and its ratio to that of
`LC_ALL=C wc -w`, the peak resident memory against 4 bytes a value plus
4 MiB, and the write calls (strace). Last comes the floor: the least any
run must do (bench/floor.cpp reads all the input as the program does and
writes its prompts and a result line, and nothing more), its time, and the
program's time over it, paired; then the floor that also stores the list
(`szamlalo_floor store`: a 4-byte value for each value, into memory taken
as the program takes its list), and the program's time over that: what is
left is reading the values. Each run of the program and of the floors
follows, unmeasured, a run of the storing floor, so that each finds the
system's free memory in the same state (docs/benchmark.md, Noise). It
prints figures only and asserts nothing about time.

--kernel measures the fast path alone (bench/kernel_bench.cpp): each input
held in memory, nanoseconds a value for each form this processor runs; with
--against REV, REV's forms too, the two programs taking turns on each input.

Two builds (--against, --beside, --kernel --against) take turns going
first in the Thue-Morse order of rounds: AB BA BA AB BA AB AB BA ...
(round r, from 0, reversed when r has an odd number of 1 bits). Rounds 2k
and 2k+1 put each build first once, and each four rounds from the first
give both builds the same sum of positions in time and of their squares,
so a drift of the machine's speed, steady or growing, weighs on both
alike. An odd --runs is rounded up to the next even number, and the
heading says so: otherwise the build that goes first (cold, or after wc)
would do so once more. One build alone runs --runs rounds as asked.

    python3 bench/bench.py [--runs R] [--preset P] [--shapes S,S..] [--against REV] [N ...]
        (default: all shapes; 1000000 10000000 100000000 values)

--help and --list-shapes describe the input shapes.

--preset portable measures the build without the SSE2 and AVX2 scanners.
--against REV builds the same preset at git revision REV (from `git archive`,
in a temporary directory removed at the end) and runs it interleaved with
this tree's build in the same paired runs: a row for each, and the new/old
ratios of wall and CPU time on the new row.
--beside PRESET does the same with another build of this tree: `--preset
portable --beside default` shows, on the portable row, its time over the
default build's.
"""
import argparse
import array
import collections
import operator
import os
import random
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TIME = "/usr/bin/time"  # GNU time, Debian package "time"


def build(root, preset, targets=("szamlalo",)):
    """Configures and builds `targets` under `root`; returns the path of the first."""
    for cmd in (["cmake", "--preset", preset], ["cmake", "--build", "--preset", preset, "--target", *targets]):
        subprocess.run(cmd, cwd=root, check=True, stdout=subprocess.DEVNULL)
    return os.path.join(root, "build", preset, targets[0])


def build_at(rev, preset, tmp, targets=("szamlalo",)):
    """Builds the program as it was at `rev` in a directory under `tmp`.

    `git archive` rather than a worktree: it leaves the repository's own
    records untouched, so nothing needs undoing if the run is cut short.
    """
    found = subprocess.run(["git", "rev-parse", "--verify", "--quiet", rev + "^{commit}"], cwd=ROOT,
                           capture_output=True, text=True)
    if found.returncode != 0:
        sys.exit(f"no revision {rev}")
    commit = found.stdout.strip()
    src = os.path.join(tmp, "rev-" + commit[:12])
    os.mkdir(src)
    archive = subprocess.Popen(["git", "archive", "--format=tar", commit], cwd=ROOT, stdout=subprocess.PIPE)
    subprocess.run(["tar", "-x", "-C", src], stdin=archive.stdout, check=True)
    archive.stdout.close()
    if archive.wait() != 0:
        sys.exit(f"git archive {rev} failed")
    try:
        return build(src, preset, targets), commit
    except subprocess.CalledProcessError:
        sys.exit(f"could not build preset {preset} at {rev}")


# ---- Input shapes ----
#
# Each shape is a function giving one piece of input: exactly one value the
# program accepts, any passed-over words before it, and the white space after
# it. Pieces are drawn into a pool of 65536 runs of 16, and an input is those
# runs picked by random 16-bit indices: a million values of distinct material,
# far more than branch predictors learn, joined in C a block at a time, so
# that 10 million values take about a second rather than a minute of Python.

POOL = 1 << 16
RUN = 16
BLOCK = 1 << 20  # values written at a time
SKIPPED = ("abc", "x1", "-", "00", "0.5", "0abc", "+", "-0", "+00", ".5", "x", "0x1f")


def digits(rng, lo, hi):
    k = rng.randint(lo, hi)
    return str(rng.randint(10 ** (k - 1), 10 ** k - 1))


def short(rng):
    skip = rng.choice(SKIPPED[:5]) + "\n" if rng.random() < 0.02 else ""
    return f"{skip}{rng.randint(-20, 80)}\n"


def digits5(rng):
    return digits(rng, 5, 6) + "\n"


def digits10(rng):
    return rng.choice(("-", "-", "+", "", "", "")) + digits(rng, 9, 10) + "\n"


def long_(rng):
    return rng.choice(("-", "+", "", "", "", "")) + digits(rng, 11, 20) + "\n"


def mixed(rng):
    r = rng.random()
    skip = ""
    while rng.random() < 0.12:
        skip += rng.choice(SKIPPED) + "\n"
    if r < 0.05:
        value = "0"
    elif r < 0.55:
        value = str(rng.randint(-99, 999))
    else:
        value = rng.choice(("-", "")) + digits(rng, 1 if r < 0.7 else 5, 20)
    return f"{skip}{value}\n"


def crlf(rng):
    before = rng.choice(("", "", "\t", "\t\t"))
    after = rng.choice(("", "", "\t", " \t"))
    return f"{before}{rng.randint(-20, 1000)}{after}\r\n"


def blanks(rng):
    value = str(rng.randint(-20, 80)) if rng.random() < 0.8 else digits(rng, 3, 12)
    gap = "".join(rng.choice("  \t") for _ in range(rng.randint(1, 8)))
    if rng.random() < 0.2:  # about five values a line
        gap = rng.choice(("", gap)) + "\n" + rng.choice(("", "", " ", "\t"))
    return value + gap


def zeros(rng):
    # 16 to 24 bytes of sign and digits below 2^31: leading zeros take the
    # fast path's way for words too long to be sure of from 16 bytes.
    sign = rng.choice(("-", "+", "", ""))
    return sign + str(rng.randint(1, 2**31 - 1)).zfill(rng.randint(16, 24) - len(sign)) + "\n"


SHAPES = {
    "short": (short, "one number a line, mostly -20..80, 2% passed-over words (the README's figures)"),
    "digits5": (digits5, "one number a line of 5 or 6 digits"),
    "digits10": (digits10, "one number a line of 9 or 10 digits, a third with '-', some with '+'"),
    "long": (long_, "one number a line of 11 to 20 digits (past 32 bits), a third signed"),
    "mixed": (mixed, "short and long numbers, about 12% passed-over words (abc, x1, -, 00, 0.5, 0abc..), 5% zeros"),
    "zeros": (zeros, "one number a line of 16 to 24 bytes, padded with leading zeros, a quarter signed"),
    "crlf": (crlf, "one number a line ending in CR LF, tabs before and after some"),
    "blanks": (blanks, "several values a line between runs of blanks and tabs"),
}
COUNT_END = {"crlf": "\r\n"}


def pick(rng, pool, k):
    return "".join(pool[i] for i in array.array("H", rng.randbytes(2 * k)))


def write_input(path, shape, n):
    rng = random.Random(f"{shape} {n}")  # the same file for the same shape and size, run after run
    piece = SHAPES[shape][0]
    pieces = [piece(rng) for _ in range(POOL)]
    runs = [pick(rng, pieces, RUN) for _ in range(POOL)]
    with open(path, "w", newline="") as f:
        f.write(f"{n}{COUNT_END.get(shape, chr(10))}")
        for start in range(0, n - n % RUN, BLOCK):
            k = min(BLOCK, n - n % RUN - start) // RUN
            f.write("".join(operator.itemgetter(*array.array("H", rng.randbytes(2 * k)))(runs)) if k > 1
                    else pick(rng, runs, k))
        f.write(pick(rng, pieces, n % RUN))


class Inputs:
    """Generated inputs by shape and size, each made once a run and removed after its last use."""

    def __init__(self, tmp, plan):
        self.tmp = tmp
        self.uses = collections.Counter(plan)
        self.paths = {}

    def get(self, shape, n):
        key = (shape, n)
        if key not in self.paths:
            path = os.path.join(self.tmp, f"input-{shape}-{n}.txt")
            write_input(path, shape, n)
            self.paths[key] = path
        return self.paths[key]

    def done(self, shape, n):
        key = (shape, n)
        self.uses[key] -= 1
        if self.uses[key] == 0:
            os.remove(self.paths.pop(key))


# ---- Measuring ----

def run(cmd, path, env=None):
    """Wall seconds, user seconds, system seconds and peak resident KiB of one run.

    GNU time starts the command, so the peak is the command's own: a child of
    this interpreter would count the interpreter's memory from before exec.
    User and system time come from this interpreter's own account of its
    finished children, which counts microseconds where GNU time prints
    hundredths; GNU time's own share of it is well under a millisecond.
    """
    with open(path, "rb") as stdin, open(os.devnull, "wb") as stdout, tempfile.NamedTemporaryFile("r") as report:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run([TIME, "-f", "%M", "-o", report.name] + cmd, stdin=stdin, stdout=stdout, check=True, env=env)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        peak = int(report.read().split()[-1])
    return wall, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime, peak


def write_calls(program, path):
    """How many write calls the program makes on `path`, if strace is at hand."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile() as out, open(path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        subprocess.run(["strace", "-qq", "-c", "-e", "trace=write", "-o", out.name, program],
                       stdin=stdin, stdout=devnull, check=True)
        for line in open(out.name):
            if line.rstrip().endswith(" write"):
                return int(line.split()[3])
    return 0


def cpu(row):
    return row[1] + row[2]


def rounds(runs, builds):
    """How many rounds to run: `runs`, rounded up to even when builds take turns."""
    return runs + runs % 2 if builds > 1 else runs


def turn(r, builds):
    """The order of the builds in round r: the Thue-Morse sequence, AB BA BA AB BA AB AB BA ...

    Rounds 2k and 2k+1 always differ, so an even number of rounds has each
    build first equally often; each four rounds also give both builds the
    same sum of positions in time and of their squares, so a drift of the
    machine's speed, steady or growing, falls on both alike.
    """
    order = list(range(builds))
    return order[::-1] if bin(r).count("1") % 2 else order


def main():
    shape_list = "".join(f"  {name:<9} {note}\n" for name, (_, note) in SHAPES.items())
    parser = argparse.ArgumentParser(description=__doc__, epilog="input shapes:\n" + shape_list,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5,
                        help="paired runs per shape and size (default 5); with two builds, rounded up to even, "
                             "each build going first in half of them, in the order AB BA BA AB BA AB AB BA ...")
    parser.add_argument("--preset", default="default", help="the build to measure (default: default)")
    parser.add_argument("--shapes", default=",".join(SHAPES),
                        help="comma-separated input shapes (default: all: %(default)s)")
    parser.add_argument("--against", metavar="REV",
                        help="also build the preset at git revision REV and run it beside this tree's build")
    parser.add_argument("--beside", metavar="PRESET",
                        help="also build PRESET from this tree and run it beside the preset measured")
    parser.add_argument("--list-shapes", action="store_true", help="print the shapes and stop")
    parser.add_argument("--kernel", action="store_true",
                        help="measure the fast path alone instead: ns a value for each form, on each input in memory")
    parser.add_argument("sizes", type=int, nargs="*", default=[1000000, 10000000, 100000000], metavar="N",
                        help="values in an input (default: 1000000 10000000 100000000)")
    args = parser.parse_args()

    if args.list_shapes:
        print(shape_list, end="")
        return
    shapes = [s for s in args.shapes.split(",") if s]
    unknown = [s for s in shapes if s not in SHAPES]
    if unknown or not shapes:
        sys.exit(f"unknown shape {', '.join(unknown) or '(none)'}; shapes: {', '.join(SHAPES)}")
    if args.runs < 1:
        sys.exit("--runs: at least 1")
    # Said in the heading when two builds take turns and --runs was odd.
    rounded = f" (--runs {args.runs} rounded up to even)" if args.runs % 2 else ""
    if not os.access(TIME, os.X_OK):
        sys.exit("needs GNU time at /usr/bin/time (Debian package: time)")
    # A plain `kill` should still remove the temporary directory.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))

    c_locale = dict(os.environ, LC_ALL="C")
    locale = os.environ.get("LC_ALL") or os.environ.get("LC_CTYPE") or os.environ.get("LANG") or "C"
    with tempfile.TemporaryDirectory(prefix="szamlalo-bench-") as tmp:
        if args.kernel and args.beside:
            sys.exit("--kernel measures this tree's forms, and with --against another's: no --beside")
        if args.kernel:
            benches = [("new", build(ROOT, args.preset, ("kernel_bench",)))]
            if args.against:
                program, commit = build_at(args.against, args.preset, tmp, ("kernel_bench",))
                benches.append((f"old {commit[:7]}", program))
                print(f"new: this tree; old: {args.against} ({commit[:7]}); "
                      f"the best of {rounds(args.runs, 2)} turns each{rounded}, of the best of 5 passes")
            plan = [(shape, n) for n in args.sizes for shape in shapes]
            inputs = Inputs(tmp, plan)
            for k, (shape, n) in enumerate(plan):
                path = inputs.get(shape, n)
                best = {}
                for r in range(rounds(args.runs, 2) if args.against else 1):
                    for name, program in (benches[i] for i in turn(r, len(benches))):
                        lines = subprocess.run([program, path], check=True, capture_output=True,
                                               text=True).stdout.splitlines()
                        header, row = lines[0].split("   (")[0], lines[1].split()
                        times = [float(t) for t in row[2:]]
                        best[name] = (header, row[:2], [min(a, b) for a, b in zip(best[name][2], times)]
                                      if name in best else times)
                if args.against:
                    # One line an input: the new build's forms, then the old one's, marked.
                    (h_new, row, t_new), (h_old, _, t_old) = best[benches[0][0]], best[benches[1][0]]
                    if k == 0:
                        # kernel_bench's columns: the input's name, values, then 17 characters a form.
                        old_names = [h_old[i:i + 17].strip() for i in range(42, len(h_old), 17)]
                        print(h_new + "".join(f" {'old ' + name:>16}" for name in old_names))
                    print(f"{row[0]:<28} {row[1]:>12}" + "".join(f" {t:16.2f}" for t in t_new + t_old), flush=True)
                else:
                    print("\n".join(lines if k == 0 else lines[1:]), flush=True)
                inputs.done(shape, n)
            return
        if args.against and args.beside:
            sys.exit("--against and --beside: one at a time")
        builds = [("new" if args.against else args.preset, build(ROOT, args.preset, ("szamlalo", "szamlalo_floor")))]
        floor = os.path.join(ROOT, "build", args.preset, "szamlalo_floor")
        if args.against:
            program, commit = build_at(args.against, args.preset, tmp)
            builds.append((f"old {commit[:7]}", program))
        if args.beside:
            builds.append((args.beside, build(ROOT, args.beside)))
        against = len(builds) > 1
        label = max(len(b[0]) for b in builds) + 1
        print(f"build {args.preset}" + (f": new from this tree, old from {args.against} ({commit[:7]})"
                                        if args.against else "") +
              (f", beside build {args.beside} (as old)" if args.beside else "") +
              f"; {rounds(args.runs, len(builds))} paired runs per shape and size{rounded if against else ''}"
              f"; medians shown; ratio: program / LC_ALL=C wc -w "
              f"(and / wc -w in {locale})" + ("; new/old: wall and CPU time, paired" if against else ""))
        print(f"{'shape':<8} {'build':<{label}} {'values':>10} {'MiB':>6} {'program s':>9} {'user s':>7} "
              f"{'sys s':>6} {'cpu s':>6} {'wc -w C s':>9} {'ratio':>6} {'(locale)':>8} {'cpu ratio':>9} "
              f"{'user ns/value':>13} {'peak KiB':>9} {'bound KiB':>9} {'B/value':>7} {'writes':>7} "
              f"{'floor s':>7} {'/floor':>6} {'store s':>7} {'/store':>6}"
              + (f" {'new/old':>7} {'cpu new/old':>11}" if against else ""), flush=True)
        plan = [(shape, n) for n in args.sizes for shape in shapes]
        inputs = Inputs(tmp, plan)
        for shape, n in plan:
            path = inputs.get(shape, n)
            rows = [[] for _ in builds]
            wc, wc_locale, least, stored = [], [], [], []
            def primed(cmd):
                # Fresh memory costs the system far more to hand out once the
                # host has taken back what was freed a second or so before
                # (at 100 million values, 0.3 s of system time for whichever
                # run follows wc): so each run here follows, unmeasured, one
                # that has just taken and given back as much as the list.
                run([floor, "store"], path)
                return run(cmd, path)

            for r in range(rounds(args.runs, len(builds))):
                # Builds take turns going first, so neither always follows wc or the other.
                for b in turn(r, len(builds)):
                    rows[b].append(primed([builds[b][1]]))
                least.append(primed([floor]))
                stored.append(primed([floor, "store"]))
                wc.append(run(["wc", "-w"], path, c_locale))
                wc_locale.append(run(["wc", "-w"], path))
            bound = (4 * n + (4 << 20)) // 1024
            for b, (name, program) in enumerate(builds):
                prog = rows[b]
                median = lambda i: statistics.median(p[i] for p in prog)
                ratio = statistics.median(p[0] / w[0] for p, w in zip(prog, wc))
                ratio_locale = statistics.median(p[0] / w[0] for p, w in zip(prog, wc_locale))
                # CPU time, user and system, of every thread, against wc's in the C locale.
                cpu_ratio = statistics.median(cpu(p) / max(cpu(w), 1e-6) for p, w in zip(prog, wc))
                peak = max(p[3] for p in prog)
                writes = write_calls(program, path) if n <= 10000000 else None
                line = (f"{shape:<8} {name:<{label}} {n:>10} {os.path.getsize(path) / 2**20:>6.0f} "
                        f"{median(0):>9.3f} {median(1):>7.3f} {median(2):>6.3f} "
                        f"{statistics.median(cpu(p) for p in prog):>6.3f} {statistics.median(w[0] for w in wc):>9.3f} "
                        f"{ratio:>6.2f} {ratio_locale:>8.2f} {cpu_ratio:>9.2f} {median(1) / n * 1e9:>13.1f} "
                        f"{peak:>9} {bound:>9} {peak * 1024 / n:>7.2f} {'-' if writes is None else writes:>7} "
                        f"{statistics.median(f[0] for f in least):>7.3f} "
                        f"{statistics.median(p[0] / f[0] for p, f in zip(prog, least)):>6.2f} "
                        f"{statistics.median(f[0] for f in stored):>7.3f} "
                        f"{statistics.median(p[0] / f[0] for p, f in zip(prog, stored)):>6.2f}")
                if against and b == 0:
                    new_old = statistics.median(p[0] / q[0] for p, q in zip(rows[0], rows[1]))
                    cpu_new_old = statistics.median(cpu(p) / max(cpu(q), 1e-6) for p, q in zip(rows[0], rows[1]))
                    line += f" {new_old:>7.2f} {cpu_new_old:>11.2f}"
                elif against:
                    line += f" {'-':>7} {'-':>11}"
                print(line, flush=True)
            inputs.done(shape, n)


if __name__ == "__main__":
    main()
