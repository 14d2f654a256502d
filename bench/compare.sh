#!/usr/bin/env bash
# The figures page (bench/README.md), written whole by one run: every figure
# beside its anchor, measured in the same minutes, pinned to one core:
#   - the micro-benchmarks (build/benchmarks) with Google Benchmark's random
#     interleaving: every repetition of every benchmark in a shuffled order,
#     so that figure and anchor alternate within the same minutes;
#   - the whole scripted run (build/launch_timer), the program and the
#     one-line C++ program launched in turn;
#   - the rows of the other comparison scripts (bench/compare_*.sh: terminal
#     bytes, the web edition), when they exist.
# Each row: the figure, its anchor, the ratio of the medians (beside it the
# lowest and highest ratio of the repetitions taken pairwise), the goal, and
# whether the ratio holds it. Around the table the page's own text
# (bench/page.md, split at its "<!-- the table -->" line), and below it, for
# each goal missed, what limits it (bench/limits.md, by the figure's name).
#
# Usage: bench/compare.sh [BUILD_DIR]   (writes bench/README.md, or PAGE)
#   CORE=n         the core to pin to (default: the last one)
#   REPETITIONS=n  repetitions of each figure (default 20, at least 10)
#   RUNS=n         launches per repetition of the whole run (default 100)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
core=${CORE:-$(($(nproc) - 1))}
repetitions=${REPETITIONS:-20}
runs=${RUNS:-100}
page=${PAGE:-bench/README.md}
[ "$repetitions" -ge 10 ] || { echo "at least 10 repetitions" >&2; exit 2; }
for tool in benchmarks launch_timer torvanex; do
  [ -x "$build/$tool" ] || { echo "no $build/$tool: build first (make build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$(date +%s)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

pin=(taskset -c "$core")
"${pin[@]}" "$build/benchmarks" \
  --benchmark_filter='search_bench|operation_bench|to_double_bench|PollBreak|BareAtomic|BM_Convert|BM_ScanAlone|BM_Print|BM_FullScreen' \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.05 --benchmark_format=json >"$work/micro.json" 2>"$work/micro.err" ||
  { cat "$work/micro.err" >&2; exit 1; }

${CXX:-c++} -O2 -std=c++20 -o "$work/trivial" bench/trivial_line.cpp
printf '\r27\r\r' >"$work/input"
strace -f -c -o "$work/strace" "$build/torvanex" <"$work/input" >/dev/null 2>&1 || true
strace -f -c -o "$work/strace-trivial" "$work/trivial" >/dev/null 2>&1 || true
# The one-line program again, in as many writes as the scripted run makes.
writes=$(awk '$NF == "write" { print $4 }' "$work/strace")
${CXX:-c++} -O2 -std=c++20 -DWRITES="${writes:-41}" -o "$work/trivial_writes" bench/trivial_writes.cpp
for _ in $(seq "$repetitions"); do
  "${pin[@]}" "$build/launch_timer" "$runs" "$work/input" "$work/trivial" "$work/trivial_writes" \
    "$build/torvanex"
done >"$work/launches"

# The other scripts' rows, in the same run.
: >"$work/rows"
for script in bench/compare_*.sh; do
  [ -f "$script" ] || continue
  bash "$script" "$build" | grep '^|' | grep -v -e '^| figure |' -e '^| *-' -e '^|---' >>"$work/rows" || true
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')" \
    "($(nproc) cores, pinned to core $core), $(${CXX:-c++} --version | head -1);" \
    "load average $load_before at the start, $load_after at the end;" \
    "medians of $repetitions interleaved repetitions; the run took $(( ($(date +%s) - started + 30) / 60 )) minutes."
} >"$work/measured"

python3 - "$work" "$page" <<'PY'
import json, os, re, statistics, sys

work, page = sys.argv[1], sys.argv[2]
micro = json.load(open(os.path.join(work, "micro.json")))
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

rows = []  # (figure, measured, anchor, ratio, goal, holds)
missed = []

def fmt(ns):
    return f"{ns:.3g} ns" if ns < 1000 else f"{ns / 1000:.3g} µs"

def spread(values, unit):
    return f"{unit(statistics.median(values))} ({unit(min(values))}–{unit(max(values))})"

def add(figure, measured, anchor, ratio, goal, holds):
    rows.append((figure, measured, anchor, ratio, goal, holds))
    if holds == "✗":
        missed.append(figure)

def row(figure, measured, anchor_name, anchor, goal, unit=fmt):
    ratios = [m / a for m, a in zip(measured, anchor)]
    ratio = statistics.median(measured) / statistics.median(anchor)
    holds = "—" if goal is None else ("✓" if ratio <= goal else "✗")
    add(figure, spread(measured, unit), f"{anchor_name}: {spread(anchor, unit)}",
        f"{ratio:.2f}× ({min(ratios):.2f}–{max(ratios):.2f})",
        "—" if goal is None else f"≤ {goal:.3g}×", holds)

def micro_row(figure, name, anchor_label, anchor, goal):
    row(figure, times[name], anchor_label, times[anchor], goal)

micro_row("search pass as the program runs it (step 16), hardware", "search_bench/hardware",
          "plain x87 loop in `long double`, five relaxed-load polls", "search_bench/x87_plain", 1.25)
micro_row("search pass as the program runs it (step 16), software", "search_bench/software",
          "plain 64-bit-significand integer loop, five relaxed-load polls",
          "search_bench/software_plain", 1.2)
micro_row("Break poll, nothing pending", "BM_PollBreakNothingPending",
          "bare atomic exchange", "BM_BareAtomicExchange", 1.0)
for backend in ("hardware", "software"):
    micro_row(f"typed \"27\", \"2.7E+25\", \"-.5\", {backend}", f"BM_ConvertShort/ours_{backend}",
              "from_chars", "BM_ConvertShort/from_chars", 1.15)
for backend in ("hardware", "software"):
    micro_row(f"300,000 texts of the seeded corpus, {backend}", f"BM_ConvertRandom/ours_{backend}",
              "from_chars", "BM_ConvertRandom/from_chars", 1.15)
micro_row("the corpus's scan alone (the characters to digits and exponent, no arithmetic)",
          "BM_ScanAlone", "from_chars of the whole text", "BM_ConvertRandom/from_chars", None)
for backend in ("hardware", "software"):
    micro_row(f"the corpus's scaling alone (digits × powers of ten, one call), {backend}",
              f"BM_ConvertScaling/ours_{backend}", "from_chars of the whole text",
              "BM_ConvertRandom/from_chars", None)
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
                       ("Random", "300,000 texts of the seeded corpus")):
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

launches = {k: [] for k in ("trivial", "torvanex", "trivial_writes", "trivial_first",
                            "torvanex_first", "trivial_writes_first")}
peak = {"trivial": 0, "torvanex": 0, "trivial_writes": 0}
for line in open(os.path.join(work, "launches")):
    name, *pairs = line.split()
    fields = dict(pair.split("=") for pair in pairs)
    key = os.path.basename(name)
    if key == "torvanex" and fields["exit_code"] != "0":
        sys.exit(f"torvanex ended with exit code {fields['exit_code']}")
    launches[key].append(float(fields["whole_median_ms"]))
    launches[key + "_first"].append(float(fields["first_byte_median_ms"]))
    peak[key] = max(peak[key], int(fields["peak_kib"]))
ms = lambda v: f"{v:.2f} ms"
row("whole scripted run (`\\r27\\r\\r` in, a pipe out)", launches["torvanex"],
    "one-line C++ program", launches["trivial"], 1.15, ms)
row("the one-line program's line in as many writes as the scripted run makes",
    launches["trivial_writes"], "one-line C++ program", launches["trivial"], None, ms)
row("start-up to the first byte of output", launches["torvanex_first"],
    "one-line C++ program", launches["trivial_first"], None, ms)
add("peak resident memory of the run", f"{peak['torvanex']} KiB",
    f"one-line C++ program: {peak['trivial']} KiB", f"{peak['torvanex'] / peak['trivial']:.2f}×",
    "—", "—")

def syscalls(name):
    counts, total = {}, 0
    for line in open(os.path.join(work, name)):
        fields = line.split()
        if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
            counts[fields[-1]] = int(fields[3])
        elif fields and fields[-1] == "total":
            total = int(fields[3 if len(fields) >= 5 else 2])
    return counts, total

program_calls, program_total = syscalls("strace")
trivial_calls, trivial_total = syscalls("strace-trivial")
if program_total and trivial_total:
    top = ", ".join(f"{n} {c}" for c, n in sorted(((c, n) for n, c in program_calls.items()),
                                                   reverse=True)[:4])
    add("system calls of the scripted run (`strace -c -f`)", f"{program_total:,} ({top})",
        f"one-line C++ program: {trivial_total}", f"{program_total / trivial_total:.2f}×", "—", "—")

def holds_of(ratio, goal, measured):
    """Whether another script's row meets its goal, where its goal says how."""
    g = re.match(r"≤ ([0-9.]+)×", goal)
    r = re.match(r"([0-9.]+)×?", ratio)
    if g and r:
        return "✓" if float(r.group(1)) <= float(g.group(1)) else "✗"
    g = re.match(r"under ([0-9.]+) ?(\w+)", goal)
    m = re.match(r"([0-9.,]+) ?(\w+)", measured)
    if g and m and g.group(2) == m.group(2):
        return "✓" if float(m.group(1).replace(",", "")) < float(g.group(1)) else "✗"
    return "—"

for line in open(os.path.join(work, "rows")):
    cells = [c.strip() for c in line.strip().strip("|").split("|")]
    if len(cells) < 5:
        continue
    figure, measured, anchor, ratio, goal = cells[:5]
    if len(cells) > 5:
        holds = cells[5]
    elif "✓" in ratio or "✗" in ratio:  # the script said it beside the ratio
        holds = "✓" if "✓" in ratio else "✗"
        ratio = ratio.replace("✓", "").replace("✗", "").strip()
    else:
        holds = holds_of(ratio, goal, measured)
    add(figure, measured, anchor, ratio, goal, holds)

# What limits each figure that can miss its goal: shown for those that missed it.
limits = {}
section = None
for line in open("bench/limits.md"):
    if line.startswith("## "):
        section = line[3:].strip()
        limits[section] = ""
    elif section is not None:
        limits[section] += line

before_table, after_table = open("bench/page.md").read().split("<!-- the table -->\n")
out = []
out.append(before_table.rstrip() + "\n")
out.append("## The table\n")
out.append(open(os.path.join(work, "measured")).read().strip() + "\n")
out.append("| figure | measured | anchor | ratio | goal | holds |")
out.append("|---|---|---|---|---|---|")
for r in rows:
    out.append("| " + " | ".join(r) + " |")
out.append("")
if missed:
    out.append(f"**Goals missed in this run: {len(missed)}.**\n")
    for figure in missed:
        note = next((text for key, text in limits.items() if figure.startswith(key)), None)
        note = " ".join(note.split()) if note else "no note says what limits it."
        out.append(f"- {figure}: {note}")
    out.append("")
else:
    out.append("**Every goal is met in this run.**\n")
out.append(after_table.rstrip())
open(page, "w").write("\n".join(out) + "\n")
print(f"{page}: {len(rows)} rows, {len(missed)} goals missed")
PY
