#!/usr/bin/env bash
# Start-up and whole-run figures of build/torvanex against a trivial C++
# program that prints one line, run in turn (so that the machine's other work
# weighs on both alike), standard input from a file and standard output into
# a pipe: the display is headless and no terminal is touched.
#   - start-up to the first screen: from the launch to the first byte of
#     standard output (the title screen's first line; the trivial program's
#     only line);
#   - the whole scripted run, input '\r27\r\r', from the launch to the exit;
#   - peak resident memory of that run (the largest of the runs).
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (defaults: build, 500)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-500}
[ -x "$build/torvanex" ] && [ -x "$build/launch_timer" ] || { echo "build first: make build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
${CXX:-c++} -O2 -std=c++20 -o "$work/trivial" bench/trivial_line.cpp
printf '\r27\r\r' > "$work/input"

"$build/launch_timer" "$runs" "$work/input" "$work/trivial" "$build/torvanex" > "$work/figures"

python3 - "$work/figures" <<'PY'
import sys
rows = []
for line in open(sys.argv[1]):
    name, *pairs = line.split()
    rows.append(dict(pair.split("=") for pair in pairs))
trivial, program = rows
def row(name, key):
    t, p = float(trivial[key + "_median_ms"]), float(program[key + "_median_ms"])
    tm, pm = float(trivial[key + "_min_ms"]), float(program[key + "_min_ms"])
    print(f"| {name} | {t:.2f} ms (best {tm:.2f}) | {p:.2f} ms (best {pm:.2f}) | {p / t:.2f}× |")
print("| figure (median of the runs) | trivial program | torvanex | ratio |")
print("|---|---|---|---|")
row("start-up to the first screen", "first_byte")
row("whole scripted run", "whole")
tk, pk = int(trivial["peak_kib"]), int(program["peak_kib"])
print(f"| peak resident memory of the run | {tk} KiB | {pk} KiB | {pk / tk:.2f}× |")
if program["exit_code"] != "0":
    sys.exit(f"torvanex ended with exit code {program['exit_code']}")
PY
