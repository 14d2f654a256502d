#!/usr/bin/env bash
# The Windows edition's tests under wine:
#   bash tools/windows/test.sh BUILD-WINDOWS [REFERENCE_BUILD]
# In the build folder's own wine prefix (made once, kept in
# BUILD-WINDOWS/wine-prefix; no binfmt handler is used), with one wineserver
# kept running for the whole stage: the programs load only DLLs that come
# with Windows; the unit tests that need no POSIX terminal pass; numconv and
# the redirected transcripts are byte for byte the x86-64 build's
# (REFERENCE_BUILD, default build/) on both arithmetic backends; and the
# program on wine's console shows the in-memory platform's screens for the
# same keys (tests/windows/console_test.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=$(cd "${1:?usage: test.sh BUILD-WINDOWS [REFERENCE_BUILD]}" && pwd)
reference=${2:-build}

for tool in wine wineboot wineserver tmux x86_64-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null ||
        { echo "test.sh: $tool is missing (tools/install-deps.sh windows installs it)" >&2; exit 1; }
done
export WINEPREFIX=$dir/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No display server: wine opens no window (wineboot's included).
unset DISPLAY WAYLAND_DISPLAY

stage_start=0
stage() { stage_start=$(date +%s); stage_name=$1; }
stage_done() { echo "== windows: $stage_name: $(( $(date +%s) - stage_start )) s"; }

stage "wine prefix"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >"$dir/wineboot.log" 2>&1 ||
        { cat "$dir/wineboot.log"; echo "test.sh: wineboot failed" >&2; exit 1; }
    # Its server lingers a moment: the stage's own starts once it has gone.
    wineserver -w
fi
# One server for every program of the stage: each start of wine then costs
# a fraction of a second instead of the server's own start.
# (One may be running already, kept by an earlier run: then that one serves.)
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
stage_done

stage "system DLLs only"
for program in torvanex numconv; do
    dlls=$(x86_64-w64-mingw32-objdump -p "$dir/$program.exe" | sed -n 's/^\s*DLL Name: //p' |
        tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    for dll in $dlls; do
        case $dll in
        kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | api-ms-win-*) ;;
        *) echo "test.sh: $program.exe needs $dll, which Windows does not bring" >&2; exit 1 ;;
        esac
    done
    echo "$program.exe: $dlls"
done
stage_done

stage "the zip"
# What is handed out: the program, the README and the licence, and the
# program in it is the one built (a redirected run gives its transcript).
version=$(sed -n 's/^project(torvanex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$dir/torvanex-$version-windows-x86_64.zip
[ -f "$zip" ] || { echo "test.sh: no $zip" >&2; exit 1; }
unpacked=$dir/zip-check
rm -rf "$unpacked"
mkdir -p "$unpacked"
python3 - "$zip" "$unpacked" "torvanex-$version-windows-x86_64" <<'PYTHON'
import sys, zipfile
path, target, folder = sys.argv[1:]
with zipfile.ZipFile(path) as z:
    names = sorted(n for n in z.namelist() if not n.endswith("/"))
    want = sorted(f"{folder}/{n}" for n in ("LICENSE", "README.md", "torvanex.exe"))
    if names != want:
        sys.exit(f"the zip holds {names}, not {want}")
    z.extractall(target)
PYTHON
printf '\r27\r\r' >"$unpacked/input"
"$dir/run" "$unpacked/torvanex-$version-windows-x86_64/torvanex.exe" <"$unpacked/input" \
    >"$unpacked/from-zip" || true
"$dir/run" torvanex <"$unpacked/input" >"$unpacked/built" || true
if ! grep -q "The cube root is  2.999999972060323" "$unpacked/from-zip" ||
    ! cmp -s "$unpacked/from-zip" "$unpacked/built"; then
    echo "test.sh: the program in the zip does not give the built one's transcript" >&2
    exit 1
fi
echo "$(basename "$zip"): $(cd "$unpacked" && find . -type f -path './torvanex-*' | sort | tr '\n' ' ')"
stage_done

stage "the command line"
# The shared answers, through the Windows host: the version, the help with
# the console's keys, a wrong argument refused with exit code 2.
args=$dir/args-check
mkdir -p "$args"
status=0
"$dir/run" torvanex --version >"$args/out" 2>"$args/err" || status=$?
[ $status -eq 0 ] && [ "$(cat "$args/out")" = "torvanex $version" ] ||
    { echo "test.sh: --version: exit $status, \"$(cat "$args/out")\"" >&2; exit 1; }
status=0
"$dir/run" torvanex --help >"$args/out" 2>"$args/err" || status=$?
[ $status -eq 0 ] && grep -q "^  Ctrl+Break " "$args/out" && grep -q "^  TORVANEX_PRINTER=FILE " "$args/out" &&
    ! grep -q "Alt-P\|TERM" "$args/out" ||
    { echo "test.sh: --help: exit $status" >&2; cat "$args/out" >&2; exit 1; }
status=0
"$dir/run" torvanex --bogus >"$args/out" 2>"$args/err" || status=$?
[ $status -eq 2 ] && [ ! -s "$args/out" ] && grep -q "usage: torvanex" "$args/err" ||
    { echo "test.sh: a wrong argument: exit $status" >&2; exit 1; }
echo "--version, --help and a wrong argument answered"
stage_done

stage "unit tests"
status=0
# Into a file, not a pipe: the wineserver holds a program's pipes open after
# it ends. (GoogleTest writes its lines in text mode: CR LF.)
"$dir/run" unit_tests --gtest_brief=1 >"$dir/unit_tests.out" 2>&1 || status=$?
tr -d '\r' <"$dir/unit_tests.out" >"$dir/unit_tests.log"
# wine's own exit code (53: the program did not load) proves nothing alone.
if [ $status -ne 0 ] || ! grep -qE '^\[  PASSED  \] [0-9]+ tests?\.$' "$dir/unit_tests.log" ||
    grep -q '^\[  FAILED  \]' "$dir/unit_tests.log"; then
    cat "$dir/unit_tests.log"
    echo "test.sh: the unit tests failed under wine (exit $status)" >&2
    exit 1
fi
grep -E '^\[(==========|  PASSED  )\]' "$dir/unit_tests.log"
stage_done

stage "comparison with x86-64"
bash tools/cross/compare.sh "$dir" "$reference"
stage_done

stage "the console"
bash tests/windows/console_test.sh "$dir" "$reference"
stage_done
