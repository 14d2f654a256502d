#!/usr/bin/env bash
# Keys sent in one go with the stop, pause or printer-echo key behind them
# (tmux writes them to the terminal together, as a paste or a quick typist
# does): none of them is overtaken. After each run the terminal is as found.
#
#   bash tests/e2e/qa_typed_ahead_test.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=typed-ahead
source "$here/qa_lib.sh"

at_the_value_prompt() {  # scenario [VAR=value ...]
    local scenario_name=$1
    shift
    new_pane "$scenario_name" 80 25 TERM=tmux-256color "$@"
    start
    wait_for_text "< Press Enter to Continue >?"
    tm send-keys -t S Enter
    wait_for_text "Enter a Value:"
}

# --- 27, Enter, Ctrl-C: the line is accepted, the stop comes after it. ---
at_the_value_prompt stop-behind-a-line
tm send-keys -t S 2 7 Enter C-c
wait_for_text "Hit any key to return to system"
expect_row 1 "Enter a Value:27"
expect_row 2 "*Break*"
expect_row 3 "Hit any key to return to system"
sleep 0.3  # the wait drops the keys typed in its first moments
tm send-keys -t S q
ended_with 0

# --- 2, Ctrl-C, 7: the 7 is typed, "*Break*" follows the text. ---
at_the_value_prompt stop-between-digits
tm send-keys -t S 2 C-c 7
wait_for_text "Hit any key to return to system"
expect_row 1 "Enter a Value:27*Break*"
sleep 0.3
tm send-keys -t S q
ended_with 0

# --- 27, Enter, Ctrl-S: paused with the line accepted; a key goes on. ---
at_the_value_prompt pause-behind-a-line
tm send-keys -t S 2 7 Enter C-s
wait_for_text "Enter a Value:27"
sleep 0.3
expect_row 2 ""
tm send-keys -t S x
wait_for_text "Press < Enter > Please?"
expect_row 2 "The cube root is  2.999999972060323"
expect_row 3 "Press < Enter > Please?"
tm send-keys -t S Enter
ended_with 0

# --- 27, Enter, Alt-P: the echo starts after the accepted line. ---
at_the_value_prompt echo-behind-a-line "TORVANEX_PRINTER=$work/printer"
tm send-keys -t S 2 7 Enter M-p
wait_for_text "Press < Enter > Please?"
tm send-keys -t S Enter
ended_with 0
head -c 38 "$work/printer" | cmp -s - <(printf 'The cube root is  2.999999972060323 \r\n') ||
    fail "the printer file starts with: $(head -c 40 "$work/printer" | od -c | head -2)"

verdict
