#!/usr/bin/env bash
# Start-up and whole-run figures of build/torvanex against a trivial C++
# program that prints one line, side by side, both with standard input and
# output redirected (the display is headless, no terminal is touched):
#   - start-up to the first screen: standard input empty, so the run ends with
#     "Input past end of file" right after the title screen is written;
#   - the whole scripted run: printf '\r27\r\r' | build/torvanex > /dev/null;
#   - peak resident memory of the scripted run (GNU time's %M, the largest of
#     the runs).
# Usage: bench/startup.sh [BUILD_DIR]   (default: build; needs hyperfine, time)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/torvanex
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine missing: tools/install-deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
${CXX:-c++} -O2 -std=c++20 -o "$work/trivial" bench/trivial_line.cpp
printf '\r27\r\r' > "$work/input"
: > "$work/empty"

# Redirections need the shell; hyperfine takes the shell's own start off.
hyperfine --style basic --warmup 20 --runs 300 --export-json "$work/start.json" -i \
  -n trivial "$work/trivial < $work/empty > /dev/null" \
  -n torvanex "$program < $work/empty > /dev/null" >&2
hyperfine --style basic --warmup 20 --runs 300 --export-json "$work/run.json" \
  -n trivial "$work/trivial < $work/input > /dev/null" \
  -n torvanex "$program < $work/input > /dev/null" >&2

peak_kib() {
  local most=0 kib
  for _ in $(seq 20); do
    kib=$( { /usr/bin/time -f '%M' "$@" < "$work/input" > /dev/null; } 2>&1 | tail -1)
    [ "$kib" -gt "$most" ] && most=$kib
  done
  echo "$most"
}
trivial_kib=$(peak_kib "$work/trivial")
program_kib=$(peak_kib "$program")

python3 - "$work/start.json" "$work/run.json" "$trivial_kib" "$program_kib" <<'PY'
import json, sys
def means(path):
    return {r["command"]: r for r in json.load(open(path))["results"]}
start, run = means(sys.argv[1]), means(sys.argv[2])
tk, pk = int(sys.argv[3]), int(sys.argv[4])
# Medians: other work on the machine lengthens single runs, not the middle one.
def row(name, figures):
    t, p = figures["trivial"], figures["torvanex"]
    print(f"| {name} | {t['median']*1e3:.2f} ms (mean {t['mean']*1e3:.2f} ± {t['stddev']*1e3:.2f}) | "
          f"{p['median']*1e3:.2f} ms (mean {p['mean']*1e3:.2f} ± {p['stddev']*1e3:.2f}) | "
          f"{p['median']/t['median']:.2f}× |")
print("| figure | trivial program | torvanex | ratio |")
print("|---|---|---|---|")
row("start-up to the first screen (empty input)", start)
row("whole scripted run (`printf '\\r27\\r\\r'`)", run)
print(f"| peak resident memory, scripted run | {tk} KiB | {pk} KiB | {pk/tk:.2f}× |")
PY
