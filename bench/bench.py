#!/usr/bin/env python3
"""Measures szamlalo on large dialogue inputs and prints the figures.

For each size N it writes an input of N values (the count first, then one word
a line: mostly numbers from -20 to 80, some words that are passed over), runs
the optimised program on it with output to /dev/null, and runs `wc -w` on the
same file as the reference for simply scanning those words: `LC_ALL=C wc -w`,
its fastest form, paired with every run, and `wc -w` in the user's locale
beside it. Beside wall time it prints CPU time (user and system, of every
thread, the helper's too) and its ratio to that of `LC_ALL=C wc -w`. It
prints figures only and asserts nothing about time.

    python3 bench/bench.py [--runs R] [--preset P] [N ...]     (default: 1000000 10000000 100000000)

--preset portable measures the build without the SSE2 and AVX2 scanners.
"""
import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = None  # set from --preset
TIME = "/usr/bin/time"  # GNU time, Debian package "time"


def build(preset):
    global PROGRAM
    PROGRAM = os.path.join(ROOT, "build", preset, "szamlalo")
    for cmd in (["cmake", "--preset", preset], ["cmake", "--build", "--preset", preset, "--target", "szamlalo"]):
        subprocess.run(cmd, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def write_input(path, n):
    rng = random.Random(n)
    with open(path, "w") as f:
        f.write(f"{n}\n")
        block = []
        for _ in range(n):
            if rng.random() < 0.02:
                block.append(rng.choice(("abc", "x1", "-", "00", "0.5")))
            block.append(str(rng.randint(-20, 80)))
            if len(block) >= 100000:
                f.write("\n".join(block) + "\n")
                block.clear()
        f.write("\n".join(block) + "\n" if block else "")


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


def write_calls(path):
    """How many write calls the program makes on `path`, if strace is at hand."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile() as out, open(path, "rb") as stdin, open(os.devnull, "wb") as devnull:
        subprocess.run(["strace", "-qq", "-c", "-e", "trace=write", "-o", out.name, PROGRAM],
                       stdin=stdin, stdout=devnull, check=True)
        for line in open(out.name):
            if line.rstrip().endswith(" write"):
                return int(line.split()[3])
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="paired runs per size (default 5)")
    parser.add_argument("--preset", default="default", help="the build to measure (default: default)")
    parser.add_argument("sizes", type=int, nargs="*", default=[1000000, 10000000, 100000000])
    args = parser.parse_args()

    if not os.access(TIME, os.X_OK):
        sys.exit("needs GNU time at /usr/bin/time (Debian package: time)")
    build(args.preset)
    c_locale = dict(os.environ, LC_ALL="C")
    locale = os.environ.get("LC_ALL") or os.environ.get("LC_CTYPE") or os.environ.get("LANG") or "C"
    print(f"build {args.preset}; {args.runs} paired runs per size; medians shown; ratio: program / LC_ALL=C wc -w "
          f"(and / wc -w in {locale})")
    print(f"{'values':>10} {'MiB':>6} {'program s':>9} {'user s':>7} {'sys s':>6} {'cpu s':>6} {'wc -w C s':>9} "
          f"{'ratio':>6} {'(locale)':>8} {'cpu ratio':>9} {'user ns/value':>13} {'peak KiB':>9} {'bound KiB':>9} "
          f"{'B/value':>7} {'writes':>7}")
    with tempfile.TemporaryDirectory() as tmp:
        for n in args.sizes:
            path = os.path.join(tmp, f"input-{n}.txt")
            write_input(path, n)
            prog, wc, wc_locale = [], [], []
            for _ in range(args.runs):
                prog.append(run([PROGRAM], path))
                wc.append(run(["wc", "-w"], path, c_locale))
                wc_locale.append(run(["wc", "-w"], path))
            median = lambda rows, i: statistics.median(r[i] for r in rows)
            ratio = statistics.median(p[0] / w[0] for p, w in zip(prog, wc))
            ratio_locale = statistics.median(p[0] / w[0] for p, w in zip(prog, wc_locale))
            # CPU time, user and system, of every thread, against wc's in the C locale.
            cpu_ratio = statistics.median((p[1] + p[2]) / max(w[1] + w[2], 1e-6) for p, w in zip(prog, wc))
            peak = max(p[3] for p in prog)
            bound = (4 * n + (4 << 20)) // 1024
            writes = write_calls(path) if n <= 10000000 else None
            cpu = statistics.median(p[1] + p[2] for p in prog)
            print(f"{n:>10} {os.path.getsize(path) / 2**20:>6.0f} {median(prog, 0):>9.3f} {median(prog, 1):>7.3f} "
                  f"{median(prog, 2):>6.3f} {cpu:>6.3f} {median(wc, 0):>9.3f} {ratio:>6.2f} {ratio_locale:>8.2f} "
                  f"{cpu_ratio:>9.2f} "
                  f"{median(prog, 1) / n * 1e9:>13.1f} {peak:>9} {bound:>9} {peak * 1024 / n:>7.2f} "
                  f"{'-' if writes is None else writes:>7}", flush=True)
            os.remove(path)


if __name__ == "__main__":
    main()
