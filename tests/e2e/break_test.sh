#!/usr/bin/env bash
# The stop, pause and printer-echo keys and the error reports, end to end: in a
# real terminal (tmux, 80x25, a live shell in the pane) typed through real
# keys, and with standard input redirected and ending early. After every run
# in the pane, the terminal's settings, cursor and autowrap are as before.
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=break
source "$here/qa_lib.sh"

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

# --- Redirected standard output that fails: the transcript is lost, so the
# run must not report success. ---
expect_failure() {  # name, exit code, the line on standard error
    [ "$status" -eq "$2" ] || fail "$1: exit code $status, expected $2"
    [ "$(cat "$work/$1.err")" = "$3" ] || fail "$1: standard error: $(cat "$work/$1.err")"
}
if [ -w /dev/full ]; then
    printf '\r27\r\r' | "$program" > /dev/full 2> "$work/full.err"
    status=$?
    expect_failure full 1 "torvanex: standard output: Disk full (No space left on device)"
fi
printf '\r27\r\r' | "$program" >&- 2> "$work/closed.err"
status=$?
expect_failure closed 1 "torvanex: standard output: Device I/O error (Bad file descriptor)"
# A reader that has gone away: the input is held back until head has ended,
# so that the program's next write certainly finds the pipe without a reader.
mkfifo "$work/head.in" "$work/head.pipe"
head -c 10 < "$work/head.pipe" > "$work/head.out" &
head_pid=$!
"$program" < "$work/head.in" > "$work/head.pipe" 2> "$work/head.err" &
program_pid=$!
exec {feed}> "$work/head.in"
# The program may end before it reads these: a subshell takes the SIGPIPE.
(printf '\r' >&"$feed") 2> /dev/null
wait "$head_pid"
(printf '27\r\r' >&"$feed") 2> /dev/null
exec {feed}>&-
wait "$program_pid"
status=$?
expect_failure head 141 ""
[ "$(cat "$work/head.out")" = "          " ] || fail "head: got $(od -c "$work/head.out")"

# --- In tmux, from a live shell: each run in a pane of its own. ---
still_running() {
    sleep 0.3
    [ ! -s "$work/status" ] || fail "the program ended: $(cat "$work/status")"
}
# A fresh 80x25 pane, and the program started from its shell.
run() {  # name, command prefix, command suffix
    new_pane "$1" 80 25 TERM=xterm-256color
    start "$2" "$3"
}

# The key wait after a Break or a report: the stop and pause keys do not end it.
key_wait_ends_with_a_key() {  # row of "Hit any key"
    wait_for_text "Hit any key to return to system"
    expect_row "$1" "Hit any key to return to system"
    sleep 0.3  # the short pause before the wait drops keys typed in it
    keys C-c
    still_running
    keys C-s
    still_running
    keys q
}

# Ctrl-C at each of the three prompts.
run break-at-title "" ""
wait_for_text "< Press Enter to Continue >? "
keys_together 1 2
sleep 0.2
keys C-c
key_wait_ends_with_a_key 6
exited_with 0
expect_row 5 "< Press Enter to Continue >? 12*Break*"
terminal_as_found

run break-at-value "" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
keys 2
sleep 0.2
keys C-c
key_wait_ends_with_a_key 2
exited_with 0
expect_row 1 "Enter a Value:2*Break*"
terminal_as_found

run break-at-second-enter "" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
keys_together 2 7 Enter
wait_for_text "Press < Enter > Please? "
sleep 0.2
keys C-c
key_wait_ends_with_a_key 4
exited_with 0
expect_row 2 "The cube root is  2.999999972060323"
expect_row 3 "Press < Enter > Please? *Break*"
terminal_as_found

# A SIGINT sent from outside is the stop key too.
run break-by-signal "" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
kill -INT "$(the_pid)"
key_wait_ends_with_a_key 2
exited_with 0
expect_row 1 "Enter a Value:*Break*"
terminal_as_found

# Ctrl-S holds the program; the key that ends the pause is not typed.
run pause "" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
keys 2
sleep 0.2
keys C-s
sleep 0.2
keys x
sleep 0.2
keys_together 7 Enter
wait_for_text "Press < Enter > Please? "
expect_row 1 "Enter a Value:27"
expect_row 2 "The cube root is  2.999999972060323"
keys Enter
exited_with 0
terminal_as_found

# Alt-P with a printer file: the accepted line and everything after it.
run printer "TORVANEX_PRINTER=$work/printer.txt" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
keys M-p
sleep 0.3
keys_together 2 7 Enter
wait_for_text "Press < Enter > Please? "
keys Enter
exited_with 0
printf '%s' "27${b}The cube root is  2.999999972060323 ${b}Press < Enter > Please? ${b}\
Call the KelpiNOX BBS System at${b}Node 1 - (555) 555-0142 - 9600 V32/V42BIS${b}\
Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS$b${b}\
I would like to say thankz to the Amber Logic Corporation for their wonderful${b}\
programming language!$b$b$b$b$b${b}Bye now...Please Come Back Soon to Quistellan!$b" \
    > "$work/printer.expected"
cmp -s "$work/printer.txt" "$work/printer.expected" ||
    { fail "printer: the printer file differs"; diff <(od -c "$work/printer.expected") <(od -c "$work/printer.txt") | head -20; }
terminal_as_found

# Alt-P, then 27 Enter, with a printer that fails: the first echoed byte is
# reported (NAME, the run's environment, the report's message).
echo_to_a_failing_printer() {
    run "$1" "$2" ""
    wait_for_text "< Press Enter to Continue >? "
    keys Enter
    wait_for_text "Enter a Value:"
    keys M-p
    sleep 0.3
    keys_together 2 7 Enter
    key_wait_ends_with_a_key 4
    exited_with 1
    expect_row 1 "Enter a Value:27"
    expect_row 2 "$3 in line 1 of module TORVANEX at address $value_site"
    terminal_as_found
}

# No printer at all.
echo_to_a_failing_printer no-printer "" "Device I/O error"

# A FIFO with no reader as the printer: opened without blocking, so the
# first echoed byte is reported at once rather than waited on for ever.
mkfifo "$work/printer.fifo"
echo_to_a_failing_printer fifo-printer "TORVANEX_PRINTER=$work/printer.fifo" "Device unavailable"

# A FIFO whose reader takes nothing: the echo waits for it, and Ctrl-C still
# ends the run there.
exec {held}<> "$work/printer.fifo"
python3 -c '
import os, sys
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
try:
    while True:
        os.write(fd, b"x" * 4096)
except BlockingIOError:
    pass
' "$work/printer.fifo"
run full-fifo-printer "TORVANEX_PRINTER=$work/printer.fifo" ""
wait_for_text "< Press Enter to Continue >? "
keys Enter
wait_for_text "Enter a Value:"
keys M-p
sleep 0.3
keys_together 2 7 Enter
still_running
keys C-c
key_wait_ends_with_a_key 2
exited_with 0
# The accepted line's copy stopped at its first byte, where the Break is written.
expect_row 1 "Enter a Value:2*Break*"
terminal_as_found
exec {held}>&-

# Standard input ending early, the report on the terminal: no key wait.
run input-ends "printf '\\r' |" ""
exited_with 1
expect_row 1 "Enter a Value:"
expect_row 2 "Input past end of file in line 1 of module TORVANEX at address $value_site"
terminal_as_found

verdict
