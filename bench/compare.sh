#!/usr/bin/env bash
# Every figure of the figures page beside its anchor, as one markdown table.
# Each ratio comes from one run in which the figure and its anchor are
# measured interleaved, pinned to one core:
#   - the micro-benchmarks (build/benchmarks) with Google Benchmark's random
#     interleaving: every repetition of every benchmark in a shuffled order,
#     so that figure and anchor alternate within the same minutes;
#   - the whole scripted run (build/launch_timer), the program and the
#     one-line C++ program launched in turn.
# The ratio is that of the medians; beside it the lowest and highest ratio of
# the repetitions taken pairwise (repetition i of the figure against
# repetition i of its anchor). Then the rows of the other comparison scripts
# (bench/compare_*.sh: terminal bytes, the web edition), when they exist.
#
# Usage: bench/compare.sh [BUILD_DIR]
#   CORE=n         the core to pin to (default: the last one)
#   REPETITIONS=n  repetitions of each figure (default 20, at least 10)
#   RUNS=n         launches per repetition of the whole run (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
core=${CORE:-$(($(nproc) - 1))}
repetitions=${REPETITIONS:-20}
runs=${RUNS:-100}
[ "$repetitions" -ge 10 ] || { echo "at least 10 repetitions" >&2; exit 2; }
for tool in benchmarks launch_timer torvanex; do
  [ -x "$build/$tool" ] || { echo "no $build/$tool: build first (make build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

pin=(taskset -c "$core")
"${pin[@]}" "$build/benchmarks" \
  --benchmark_filter='search_pass_bench|operation_bench|to_double_bench|PollBreak|BareAtomic|BM_Convert|BM_Print|BM_FullScreen' \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.05 --benchmark_format=json >"$work/micro.json" 2>"$work/micro.err" ||
  { cat "$work/micro.err" >&2; exit 1; }

${CXX:-c++} -O2 -std=c++20 -o "$work/trivial" bench/trivial_line.cpp
printf '\r27\r\r' >"$work/input"
for _ in $(seq "$repetitions"); do
  "${pin[@]}" "$build/launch_timer" "$runs" "$work/input" "$work/trivial" "$build/torvanex"
done >"$work/launches"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" \
  "($(nproc) cores, pinned to core $core), $(${CXX:-c++} --version | head -1);" \
  "load average $load_before at the start, $load_after at the end;" \
  "medians of $repetitions interleaved repetitions."
echo
python3 - "$work/micro.json" "$work/launches" <<'PY'
import json, statistics, sys

micro = json.load(open(sys.argv[1]))
times = {}
for b in micro["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    if b.get("error_occurred"):
        sys.exit(f"{b['name']}: {b.get('error_message')}")
    # Per item where the benchmark counts items (one conversion, one pass), else per iteration.
    per = b["real_time"]
    if "items_per_second" in b:
        per = 1e9 / b["items_per_second"]
    times.setdefault(b["name"], []).append(per)

def fmt(ns):
    return f"{ns:.3g} ns" if ns < 1000 else f"{ns / 1000:.3g} µs"

def spread(values, unit):
    return f"{unit(statistics.median(values))} ({unit(min(values))}–{unit(max(values))})"

def row(figure, measured, anchor_name, anchor, goal, unit=fmt):
    ratios = [m / a for m, a in zip(measured, anchor)]
    ratio = statistics.median(measured) / statistics.median(anchor)
    met = "" if goal is None else (" ✓" if ratio <= goal else " ✗")
    goal_text = "—" if goal is None else f"≤ {goal:.3g}×"
    print(f"| {figure} | {spread(measured, unit)} | {anchor_name}: {spread(anchor, unit)} "
          f"| {ratio:.2f}× ({min(ratios):.2f}–{max(ratios):.2f}){met} | {goal_text} |")

def micro_row(figure, name, anchor_label, anchor, goal):
    row(figure, times[name], anchor_label, times[anchor], goal)

print("| figure | measured | anchor | ratio | goal |")
print("|---|---|---|---|---|")
search = "search_pass_bench/"
micro_row("search pass with its five polls, hardware", search + "hardware",
          "plain x87 loop, polls as relaxed loads", search + "x87_reference", 1.5)
micro_row("search pass with its five polls, software", search + "software",
          "straightforward 64-bit loop, polls as relaxed loads", search + "software_reference", 1.2)
micro_row("search pass, hardware, against the limit with real poll calls", search + "hardware",
          "plain x87 loop, five real poll calls", search + "x87_reference_with_calls", None)
micro_row("search pass, software, against the limit with real poll calls", search + "software",
          "straightforward loop, five real poll calls", search + "software_reference_with_calls",
          None)
micro_row("Break poll, nothing pending", "BM_PollBreakNothingPending",
          "bare atomic exchange", "BM_BareAtomicExchange", 1.0)
for backend in ("hardware", "software"):
    micro_row(f"typed \"27\", \"2.7E+25\", \"-.5\", {backend}", f"BM_ConvertShort/ours_{backend}",
              "from_chars", "BM_ConvertShort/from_chars", 1.25)
for backend in ("hardware", "software"):
    micro_row(f"100,000 random decimal texts, {backend}", f"BM_ConvertRandom/ours_{backend}",
              "from_chars", "BM_ConvertRandom/from_chars", 1.15)
micro_row("printing typical results, hardware", "BM_PrintTypical/ours_hardware",
          "to_chars(16)", "BM_PrintTypical/to_chars", 0.75)
micro_row("printing 100,000 random doubles, hardware", "BM_PrintRandom/ours_hardware",
          "to_chars(16)", "BM_PrintRandom/to_chars", 0.75)
micro_row("printing typical results, software", "BM_PrintTypical/ours_software",
          "to_chars(16)", "BM_PrintTypical/to_chars", None)
micro_row("printing 100,000 random doubles, software", "BM_PrintRandom/ours_software",
          "to_chars(16)", "BM_PrintRandom/to_chars", None)

for operation in ("add", "mul", "div"):
    micro_row(f"{operation}, software", f"operation_bench/{operation}_software",
              "hardware", f"operation_bench/{operation}_hardware", None)
micro_row("to_double, software", "to_double_bench/software", "hardware",
          "to_double_bench/hardware", None)
# At least 2x faster than the C library's conversion, 3x than its printing.
for backend in ("hardware", "software"):
    for kind, what in (("Short", "typed \"27\", \"2.7E+25\", \"-.5\""),
                       ("Random", "100,000 random decimal texts")):
        micro_row(f"{what}, {backend}", f"BM_Convert{kind}/ours_{backend}", "strtod",
                  f"BM_Convert{kind}/strtod", 0.5)
for backend in ("hardware", "software"):
    for kind, what in (("Typical", "typical results"), ("Random", "100,000 random doubles")):
        micro_row(f"printing {what}, {backend}", f"BM_Print{kind}/ours_{backend}",
                  "snprintf(\"%.16G\")", f"BM_Print{kind}/snprintf", 1 / 3)
# A full screen of terminal bytes against the fixed goal of 50 µs.
for name, what in (("BM_FullScreenToBytes16Colours/8", "16 colours, a new colour every 8 cells"),
                   ("BM_FullScreenToBytes16Colours/1", "16 colours, a new colour on every cell"),
                   ("BM_FullScreenToBytesTruecolor/8", "24-bit colours, a new colour every 8 cells"),
                   ("BM_FullScreenToBytesTruecolor/1", "24-bit colours, a new colour on every cell")):
    if name in times:
        row(f"a full 80×25 screen to terminal bytes, {what}", times[name],
            "the goal", [50000.0] * len(times[name]), 1.0 if name.endswith("/8") else None)

launches = {"trivial": [], "torvanex": [], "trivial_first": [], "torvanex_first": []}
peak = {"trivial": 0, "torvanex": 0}
for line in open(sys.argv[2]):
    name, *pairs = line.split()
    fields = dict(pair.split("=") for pair in pairs)
    key = "torvanex" if name.endswith("torvanex") else "trivial"
    if key == "torvanex" and fields["exit_code"] != "0":
        sys.exit(f"torvanex ended with exit code {fields['exit_code']}")
    launches[key].append(float(fields["whole_median_ms"]))
    launches[key + "_first"].append(float(fields["first_byte_median_ms"]))
    peak[key] = max(peak[key], int(fields["peak_kib"]))
ms = lambda v: f"{v:.2f} ms"
row("whole scripted run (`\\r27\\r\\r` in, a pipe out)", launches["torvanex"],
    "one-line C++ program", launches["trivial"], 1.25, ms)
row("start-up to the first byte of output", launches["torvanex_first"],
    "one-line C++ program", launches["trivial_first"], None, ms)
print(f"| peak resident memory of the run | {peak['torvanex']} KiB | one-line C++ program: "
      f"{peak['trivial']} KiB | {peak['torvanex'] / peak['trivial']:.2f}× | — |")
PY

# The other branches' figures, in the same table.
for script in bench/compare_*.sh; do
  [ -f "$script" ] || continue
  bash "$script" "$build" | grep '^|' | grep -v -e '^| figure |' -e '^|---' || true
done
