#!/usr/bin/env python3
"""Counts the instructions the fast path takes a value, as a 32-bit and as a 64-bit program.

No 32-bit code runs on this machine's kernel, so its time cannot be
measured here; what it executes can. For each input shape this builds
bench/one_pass.cpp with g++ for i686 (-m32) and for x86-64 (-O3, as the
optimised build), runs one pass of the fast path over N values under
QEMU's user-mode emulator with its execution log (`-d in_asm,exec,nochain`:
each translated block's instructions once, then each time a block runs),
and adds up the instructions executed in the fast path's functions (the
scanner, `Mag` or `MagAvx2` (`MagAvx2Forma`), and what they call that is not
inlined: with AVX2, every function whose name holds `Avx2`, as each of its
steps' runs (`NyolcankentAvx2`, `OsztalyonkentAvx2`, ...) does). The
32-bit program runs under three processor models, one for each form it
chooses: `pentium2` (neither SSE2 nor AVX2: the portable forms), `core2duo`
(SSE2: its scanner under the portable fast path) and `max` (AVX2); the
64-bit one under `max` and `core2duo`. It prints instructions a value; it asserts nothing.
Needs g++-multilib and qemu-user-static. A count is not a time: it leaves
out what a spilled register or a longer dependency costs (docs/benchmark.md).

    python3 bench/instructions.py [--shapes S,S..] [N]   (default N: 100000)
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402  (the input shapes)

# QEMU's models, without the 64-bit features a 32-bit program cannot have,
# which it would warn of.
RUNS = [
    ("32-bit portable", "qemu-i386-static", "-m32", "pentium2", r"Mag|Ures|Hosszu|ctz"),
    ("32-bit SSE2", "qemu-i386-static", "-m32", "core2duo,lm=off,syscall=off", r"Mag|Ures|Hosszu|ctz"),
    ("32-bit AVX2", "qemu-i386-static", "-m32", "max,lm=off,syscall=off", r"Avx2|Hosszu|ctz"),
    ("64-bit AVX2", "qemu-x86_64-static", "-m64", "max", r"Avx2|Hosszu|ctz"),
    ("64-bit SSE2", "qemu-x86_64-static", "-m64", "core2duo", r"Mag|Ures|Hosszu|ctz"),
]


def executed(log, pattern):
    """Instructions executed in blocks of the functions whose names match `pattern`."""
    wanted = re.compile(pattern)
    blocks = {}  # start address: (function, instructions)
    counts = collections.Counter()
    name = start = None
    with open(log, errors="replace") as f:
        for line in f:
            if line.startswith("IN:"):
                name, start = line[3:].strip(), None
            elif name is not None and re.match(r"0x[0-9a-f]+:\s", line):
                address = int(line.split(":")[0], 16)
                if start is None:
                    start = address
                    blocks[start] = [name, 0]
                blocks[start][1] += 1
            elif not line.strip():
                name = start = None
            elif line.startswith("Trace"):
                m = re.match(r"Trace \d+: 0x[0-9a-f]+ \[[0-9a-f]+/([0-9a-f]+)/", line)
                if m and int(m.group(1), 16) in blocks:
                    function, n = blocks[int(m.group(1), 16)]
                    counts[function] += n
    return sum(n for function, n in counts.items() if wanted.search(function))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--shapes", default=",".join(bench.SHAPES), help="comma-separated input shapes")
    parser.add_argument("n", type=int, nargs="?", default=100000, help="values an input (default 100000)")
    args = parser.parse_args()
    shapes = [s for s in args.shapes.split(",") if s]
    unknown = [s for s in shapes if s not in bench.SHAPES]
    if unknown:
        sys.exit(f"unknown shape {', '.join(unknown)}; shapes: {', '.join(bench.SHAPES)}")
    with tempfile.TemporaryDirectory(prefix="szamlalo-instructions-") as tmp:
        programs = {}
        for bits in ("-m32", "-m64"):
            programs[bits] = os.path.join(tmp, "one_pass" + bits)
            subprocess.run(["g++", bits, "-std=c++20", "-O3", "-DNDEBUG", "-o", programs[bits],
                            os.path.join(bench.ROOT, "bench", "one_pass.cpp")], check=True)
        print(f"instructions a value in the fast path, one pass over {args.n} values")
        print(f"{'shape':<9}" + "".join(f" {name:>16}" for name, *_ in RUNS) + f" {'32/64 AVX2':>11}")
        plan = [(s, args.n) for s in shapes]
        inputs = bench.Inputs(tmp, plan)
        log = os.path.join(tmp, "qemu.log")
        for shape in shapes:
            path = inputs.get(shape, args.n)
            row = []
            for _, qemu, bits, cpu, pattern in RUNS:
                subprocess.run([qemu, "-cpu", cpu, "-d", "in_asm,exec,nochain", "-D", log, programs[bits], path],
                               check=True, stdout=subprocess.DEVNULL)
                row.append(executed(log, pattern) / args.n)
                os.remove(log)
            print(f"{shape:<9}" + "".join(f" {x:>16.1f}" for x in row) + f" {row[2] / row[3]:>11.2f}", flush=True)
            inputs.done(shape, args.n)


if __name__ == "__main__":
    main()
