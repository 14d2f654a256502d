#!/usr/bin/env bash
# make test's stages, one after another:  tools/test-stages.sh LOGS STAGE...
# Each stage is `make STAGE` with its whole output in LOGS/STAGE.log; a line
# per stage says how it went. The first stage that fails stops the run and
# shows what failed: the failing tests' output from ctest's log (the passing
# tests' lines left out), or the end of any other log. The last line is the
# verdict, with every stage's time.
set -uo pipefail
logs=${1:?usage: test-stages.sh LOGS STAGE...}
shift
make=${MAKE:-make}
mkdir -p "$logs"

# ctest's closing lines ("100% tests passed, 0 tests failed out of 377"), one
# per ctest run in the stage.
ctest_summary() {
    grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | paste -sd ';' - | sed 's/;/; /g'
}

# What failed, without the thousands of lines of what passed.
show_failure() {
    local log=$1
    if grep -qE '[1-9][0-9]* tests? failed out of|The following tests FAILED' "$log"; then
        grep -vE -e '^\[[0-9]+/[0-9]+\] ' -e '^ *Start +[0-9]+: ' -e '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' \
            -e '^ *Test +#[0-9]+: .* Passed ' "$log"
    else
        tail -n 60 "$log"
    fi
}

times=()
all_start=$(date +%s)
for stage in "$@"; do
    log=$logs/$stage.log
    start=$(date +%s)
    $make --no-print-directory "$stage" >"$log" 2>&1
    status=$?
    seconds=$(($(date +%s) - start))
    summary=$(ctest_summary "$log")
    if [ "$status" -ne 0 ]; then
        show_failure "$log"
        times+=("$stage failed after $seconds s")
        echo "== make $stage: FAILED after $seconds s${summary:+ ($summary)}; whole log: $log"
        joined=$(printf '%s, ' "${times[@]}")
        echo "make test: FAILED in $stage (${joined%, })"
        exit 1
    fi
    times+=("$stage $seconds s")
    echo "== make $stage: passed in $seconds s${summary:+ ($summary)}"
done
joined=$(printf '%s, ' "${times[@]}")
echo "make test: all passed in $(($(date +%s) - all_start)) s (${joined%, })"
