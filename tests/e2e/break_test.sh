#!/usr/bin/env bash
# The stop, pause and printer-echo keys and the error reports, end to end: in a
# real terminal (tmux, 80x25, a live shell in the pane) typed through real
# keys, and with standard input redirected and ending early. After every run
# in the pane, the terminal's settings, cursor and autowrap are as before.
set -u
build=${1:?build folder}
program=$build/torvanex
work=$(mktemp -d)
socket=torvanex-breaks-$$
failures=0
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
tm() { tmux -L "$socket" "$@"; }

b=$'\r\n'
address() {  # the call site of a step's input: segment 1A2F, step offset + 7
    printf '1A2F:%04X' $((0x30 + 0x20 * ($1 - 1) + 7))
}
title_site=$(address 9)
value_site=$(address 14)

# --- Redirected runs: standard input ends early; the exact bytes, exit code 1. ---
title_text="                This Program will Figure Out A Cube Root!                       ${b}\
        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley       ${b}\
This Program was Not Written by Tobias Wrenley! This was done by the AL Corp    $b$b"
check_redirected() {  # name, input, expected output
    printf "$2" | "$program" > "$work/$1.out" 2> "$work/$1.err"
    local status=$?
    [ "$status" -eq 1 ] || fail "$1: exit code $status"
    printf '%s' "$3" > "$work/$1.expected"
    cmp -s "$work/$1.out" "$work/$1.expected" ||
        { fail "$1: standard output differs"; diff <(od -c "$work/$1.expected") <(od -c "$work/$1.out") | head -20; }
}
check_redirected at-title '' \
    "$title_text< Press Enter to Continue >? ${b}Input past end of file in line No line number in module TORVANEX at address $title_site$b"
check_redirected at-value '\r' \
    "$title_text< Press Enter to Continue >? ${b}Enter a Value:${b}Input past end of file in line 1 of module TORVANEX at address $value_site$b"

# --- In tmux. ---
tm -f /dev/null new-session -d -x 80 -y 25 -s t \
    "env -u COLORTERM -u TORVANEX_PRINTER TERM=xterm-256color bash --norc --noprofile" \; \
    set -g remain-on-exit on
sleep 0.3

screen_text() { tm capture-pane -t t -p; }
row() { screen_text | sed -n "${1}p"; }
wait_for() {  # text to see on the pane (the capture drops trailing blanks)
    local text="${1%"${1##*[! ]}"}"
    for _ in $(seq 1 100); do
        screen_text | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    fail "$name: never saw: $1"; screen_text; return 1
}
expect_row() {  # row, text
    local got
    got=$(row "$1")
    [ "$got" = "$2" ] || fail "$name: row $1 is \"$got\", expected \"$2\""
}
still_running() {
    sleep 0.3
    [ ! -s "$work/status" ] || fail "$name: the program ended: $(cat "$work/status")"
}

# Starts the program from the pane's shell (an environment setting may come
# first, and standard input may come from a pipe).
start() {  # name, command prefix, command suffix
    name=$1
    rm -f "$work/status"
    tm send-keys -t t "stty -g > $work/stty.before; clear; $2 $program $3; echo status=\$? > $work/status" Enter
}
finish() {  # expected exit code
    for _ in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.05; done
    grep -qx "status=$1" "$work/status" 2>/dev/null ||
        fail "$name: exit status $(cat "$work/status" 2>/dev/null), expected $1"
}
terminal_as_before() {
    tm send-keys -t t "clear; stty -g > $work/stty.after" Enter
    sleep 0.3
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$name: stty settings changed"
    local modes
    modes=$(tm display -t t -p '#{cursor_flag},#{wrap_flag},#{alternate_on}')
    [ "$modes" = "1,1,0" ] || fail "$name: cursor, autowrap, alternate screen after the end: $modes"
}
# The key wait after a Break or a report: the stop and pause keys do not end it.
key_wait_ends_with_a_key() {  # row of "Hit any key"
    wait_for "Hit any key to return to system"
    expect_row "$1" "Hit any key to return to system"
    sleep 0.3  # the short pause before the wait drops keys typed in it
    tm send-keys -t t C-c
    still_running
    tm send-keys -t t C-s
    still_running
    tm send-keys -t t q
}

# Ctrl-C at each of the three prompts.
start break-at-title "" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t 1 2
sleep 0.2
tm send-keys -t t C-c
key_wait_ends_with_a_key 6
finish 0
expect_row 5 "< Press Enter to Continue >? 12*Break*"
terminal_as_before

start break-at-value "" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
tm send-keys -t t 2
sleep 0.2
tm send-keys -t t C-c
key_wait_ends_with_a_key 2
finish 0
expect_row 1 "Enter a Value:2*Break*"
terminal_as_before

start break-at-second-enter "" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
tm send-keys -t t 2 7 Enter
wait_for "Press < Enter > Please? "
sleep 0.2
tm send-keys -t t C-c
key_wait_ends_with_a_key 4
finish 0
expect_row 2 "The cube root is  2.999999972060323"
expect_row 3 "Press < Enter > Please? *Break*"
terminal_as_before

# A SIGINT sent from outside is the stop key too.
start break-by-signal "sh -c 'echo \$\$ > $work/pid; exec \"\$0\"'" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
kill -INT "$(cat "$work/pid")"
key_wait_ends_with_a_key 2
finish 0
expect_row 1 "Enter a Value:*Break*"
terminal_as_before

# Ctrl-S holds the program; the key that ends the pause is not typed.
start pause "" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
tm send-keys -t t 2
sleep 0.2
tm send-keys -t t C-s
sleep 0.2
tm send-keys -t t x
sleep 0.2
tm send-keys -t t 7 Enter
wait_for "Press < Enter > Please? "
expect_row 1 "Enter a Value:27"
expect_row 2 "The cube root is  2.999999972060323"
tm send-keys -t t Enter
finish 0
terminal_as_before

# Alt-P with a printer file: the accepted line and everything after it.
start printer "TORVANEX_PRINTER=$work/printer.txt" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
tm send-keys -t t M-p
sleep 0.3
tm send-keys -t t 2 7 Enter
wait_for "Press < Enter > Please? "
tm send-keys -t t Enter
finish 0
printf '%s' "27${b}The cube root is  2.999999972060323 ${b}Press < Enter > Please? ${b}\
Call the KelpiNOX BBS System at${b}Node 1 - (555) 555-0142 - 9600 V32/V42BIS${b}\
Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS$b${b}\
I would like to say thankz to the Amber Logic Corporation for their wonderful${b}\
programming language!$b$b$b$b$b${b}Bye now...Please Come Back Soon to Quistellan!$b" \
    > "$work/printer.expected"
cmp -s "$work/printer.txt" "$work/printer.expected" ||
    { fail "printer: the printer file differs"; diff <(od -c "$work/printer.expected") <(od -c "$work/printer.txt") | head -20; }
terminal_as_before

# Alt-P with no printer: the first echoed byte fails and is reported.
start no-printer "" ""
wait_for "< Press Enter to Continue >? "
tm send-keys -t t Enter
wait_for "Enter a Value:"
tm send-keys -t t M-p
sleep 0.3
tm send-keys -t t 2 7 Enter
key_wait_ends_with_a_key 4
finish 1
expect_row 1 "Enter a Value:27"
expect_row 2 "Device I/O error in line 1 of module TORVANEX at address $value_site"
terminal_as_before

# Standard input ending early, the report on the terminal: no key wait.
start input-ends "printf '\\r' |" ""
finish 1
expect_row 1 "Enter a Value:"
expect_row 2 "Input past end of file in line 1 of module TORVANEX at address $value_site"
terminal_as_before

[ "$failures" -eq 0 ] && echo "break end to end: all passed"
exit $((failures > 0))
