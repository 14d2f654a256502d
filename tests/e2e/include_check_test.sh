#!/usr/bin/env bash
# tools/check-includes.sh on small trees of its own: each wrong include, and a
# file in a folder it has no rule for, fails it with a line naming the file;
# what the arrows allow passes.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-includes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A tree of one file (path, then its lines): the check's verdict and report.
run_on() {
    local tree="$work/tree$((++trees))" path=$1
    shift
    mkdir -p "$tree/$(dirname "$path")"
    printf '%s\n' "$@" > "$tree/$path"
    set +e
    report=$(bash "$check" "$tree" 2>&1)
    verdict=$?
    set -e
}
trees=0

# Each case: expected verdict, the file, its include line.
while IFS='|' read -r expected path line; do
    run_on "$path" "$line"
    if [ "$expected" = pass ]; then
        [ "$verdict" -eq 0 ] || fail "$path with '$line' should pass: $report"
    else
        [ "$verdict" -ne 0 ] || fail "$path with '$line' should fail"
        [[ "$report" == *"$path"* ]] || fail "the report does not name $path: $report"
    fi
done <<'END'
pass|calculator/a.cpp|#include "console/text_screen.h"
pass|runtime/a.cpp|#include "platform/pc/pc_keys.h"
pass|platform/posix/a.cpp|#include <unistd.h>
pass|platform/windows/a.cpp|#include "platform/pc/cp437.h"
pass|tests/anything/a_test.cpp|#include "calculator/main_sequence.h"
pass|a_main.cpp|#include "platform/posix/posix_host.h"
fail|console/a.cpp|#include "calculator/main_sequence.h"
fail|platform/a.h|#include "runtime/run_state.h"
fail|platform/pc/a.cpp|#include "platform/posix/posix_host.h"
fail|platform/web/a.cpp|#include "platform/posix/posix_host.h"
fail|runtime/a.cpp|#include "platform/posix/posix_signals.h"
fail|runtime/a.cpp|#include <unistd.h>
fail|console/a.cpp|#include <sys/types.h>
fail|arithmetic/a.cpp|#include <windows.h>
fail|platform/a.h|#include <csignal>
fail|runtime/a.cpp|#include <cerrno>
fail|platform/pc/a.cpp|#include <termios.h>
fail|platform/newos/a.cpp|#include "platform/platform.h"
fail|newfolder/a.cpp|#include <vector>
END

# The folder without a rule is named as such.
run_on platform/newos/a.cpp '#include "platform/platform.h"'
[[ "$report" == *"no rule for platform/newos/"* ]] || fail "no-rule report: $report"
echo "include check: every case as expected"
