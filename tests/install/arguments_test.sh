#!/usr/bin/env bash
# The command line of the built program: --help (-h) and --version answer on
# standard output and exit 0, "--" ends the options, any other argument gets one
# usage line on standard error and exit 2; none of them reads standard input or
# writes to the terminal.
set -u
build=${1:?build folder}
version=${2:?project version}
program=$build/torvanex
source "$(dirname "$0")/install_lib.sh"

# Runs the program with the given arguments, standard input a pipe holding a
# line: whatever the program leaves of it comes out in $work/left.
run() {
    printf 'typed ahead\r' | { "$program" "$@" > "$work/out" 2> "$work/err"; echo $? > "$work/status"; cat > "$work/left"; }
    status=$(cat "$work/status")
    [ "$(cat "$work/left")" = $'typed ahead\r' ] || fail "$*: standard input was read"
}

run --version
[ "$status" -eq 0 ] || fail "--version: exit code $status"
[ "$(cat "$work/out")" = "torvanex $version" ] || fail "--version prints '$(cat "$work/out")'"
[ -s "$work/err" ] && fail "--version writes to standard error"

run --help
[ "$status" -eq 0 ] || fail "--help: exit code $status"
head -n 1 "$work/out" | grep -qx 'Usage: torvanex \[-h | --help | --version\]' || fail "--help: no usage line first"
for heading in Keys: Environment: 'Exit status:'; do
    grep -qx "$heading" "$work/out" || fail "--help: no '$heading'"
done
grep -q $'\e' "$work/out" && fail "--help writes an escape sequence"
[ -s "$work/err" ] && fail "--help writes to standard error"
cp "$work/out" "$work/help"

# -h is --help; "--" after an option changes nothing.
for arguments in -h '-h --' '--help --'; do
    # shellcheck disable=SC2086
    run $arguments
    [ "$status" -eq 0 ] || fail "$arguments: exit code $status"
    cmp -s "$work/out" "$work/help" || fail "$arguments: not the help of --help"
done
run --version --
[ "$(cat "$work/out")" = "torvanex $version" ] || fail "--version --: prints '$(cat "$work/out")'"

# "--" alone: the calculator runs, here as a filter, as with no argument.
printf '\r27\r\r' | "$program" -- > "$work/dashes.out" 2>&1
printf '\r27\r\r' | "$program" > "$work/none.out" 2>&1
grep -q '^The cube root is  2.999999972060323' "$work/dashes.out" || fail "--: no calculator run"
cmp -s "$work/dashes.out" "$work/none.out" || fail "--: not the run without arguments"

# Wrong arguments: exit 2, one line on standard error, nothing on standard output.
refused() {
    run "$@"
    local shown
    shown=$(printf '%q ' "$@")
    [ "$status" -eq 2 ] || fail "$shown: exit code $status"
    [ -s "$work/out" ] && fail "$shown: writes to standard output"
    [ "$(wc -l < "$work/err")" -eq 1 ] || fail "$shown: not one line on standard error"
    grep -q 'usage: torvanex \[-h | --help | --version\]$' "$work/err" || fail "$shown: no usage"
    grep -q $'\e\|\a' "$work/err" && fail "$shown: the argument's control bytes reach standard error"
}
refused foo
refused -H
refused -hv
refused --Help
refused --helpx
refused --versions
refused -
refused -- foo
refused -- --help
refused -- --
refused --help -- x
refused ''
refused 'a b'
refused --help --version
refused --version x
refused $'\e]0;title\a'
grep -qF '"\x1B]0;title\x07"' "$work/err" || fail "control bytes not shown as \\xNN: $(cat "$work/err")"

# On a terminal: the answer alone, none of the set-up the calculator sends.
if command -v script > /dev/null; then
    for arguments in --version --help foo; do
        TERM=xterm-256color script -qec "$program $arguments" /dev/null < /dev/null > "$work/pty" 2>&1
        grep -q $'\e' "$work/pty" && fail "$arguments on a terminal: escape sequences written"
    done
fi

# Standard output that takes nothing: an error, not a silent success.
if [ -w /dev/full ]; then
    "$program" --help > /dev/full 2> "$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "--help > /dev/full: exit code $status"
    grep -q 'cannot write' "$work/err" || fail "--help > /dev/full: no message"
fi

verdict "arguments: --help, --version and wrong arguments answered as they should"
