#!/usr/bin/env bash
# Every way out leaves the terminal's cursor at the start of the row below the
# program's last text, so that the shell writes its prompt there and never
# over the program's output: the normal end, a Break (keys read, or standard
# input redirected with the display on standard output), a report, a signal.
# And the cursor style goes back to the user's: tmux answers no style query,
# so DECSCUSR 0.
#
#   bash tests/e2e/way_out_test.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=wayout
source "$here/qa_lib.sh"

# The rows from 1 to the shell's prompt, which must be the last of them.
expect_rows() {  # text of row 1, row 2, ..., then "$ " (the prompt) last
    local i=1 want got
    for want in "$@"; do
        got=$(row "$i")
        [ "$got" = "${want% }" ] || fail "row $i is \"$got\", expected \"$want\""
        i=$((i + 1))
    done
    [ "$(flags '#{cursor_x},#{cursor_y}')" = "2,$((i - 2))" ] ||
        fail "the shell's cursor is at $(flags '#{cursor_x},#{cursor_y}'), not after its prompt on row $((i - 1))"
}
clear_pane() { tm send-keys -t S "clear" Enter; sleep 0.2; }

new_pane normal-end 80 25 TERM=tmux-256color
clear_pane
start
wait_for_text "< Press Enter to Continue >?"
keys Enter
wait_for_text "Enter a Value:"
keys 2 7 Enter
wait_for_text "Press < Enter > Please?"
keys Enter
exited_with 0
sleep 0.3
expect_rows "Call the KelpiNOX BBS System at" "Node 1 - (555) 555-0142 - 9600 V32/V42BIS" \
    "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS" "" \
    "I would like to say thankz to the Amber Logic Corporation for their wonderful" \
    "programming language!" "" "" "" "" "" "Bye now...Please Come Back Soon to Quistellan!" "$ "
tm pipe-pane -t S
grep -q $'\e\\[0 q' "$work/bytes" || fail "the cursor style was not given back (DECSCUSR 0)"
terminal_as_found

new_pane break-typed 80 25 TERM=tmux-256color
clear_pane
start
wait_for_text "< Press Enter to Continue >?"
keys Enter; wait_for_text "Enter a Value:"; keys 1 2 3
sleep 0.2
keys C-c
wait_for_text "Hit any key to return to system"
sleep 0.3
keys x
wait_for_file "$work/after"
sleep 0.3
expect_rows "Enter a Value:123*Break*" "Hit any key to return to system" "$ "

# Standard input redirected, the display on standard output: no key wait
# after the report, and the prompt still below it.
new_pane break-redirected 80 25 TERM=tmux-256color
clear_pane
start "(printf '\\r'; sleep 2) |"
wait_for_text "Enter a Value:"
kill -INT "$(the_pid)"
wait_for_file "$work/after"
sleep 0.3
expect_rows "Enter a Value:*Break*" "$ "

# A signal at the title: the prompt below "< Press Enter to Continue >?".
new_pane sigterm 80 25 TERM=tmux-256color
clear_pane
start
wait_for_text "< Press Enter to Continue >?"
kill -TERM "$(the_pid)"
wait_for_file "$work/after"
sleep 0.3
[ "$(cat "$work/status")" = 143 ] || fail "exit status $(cat "$work/status") after SIGTERM"
expect_rows "                This Program will Figure Out A Cube Root!" \
    "        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley" \
    "This Program was Not Written by Tobias Wrenley! This was done by the AL Corp" "" \
    "< Press Enter to Continue >?" "Terminated" "$ "

# The key labels on, then a signal: the bytes prepared for the handler blank
# the label row as every other way out does, and nothing scrolls: the title's
# first row stays and the prompt comes below the title, not below the labels.
for signal in TERM HUP; do
    new_pane "labels-sig$signal" 80 25 TERM=tmux-256color
    clear_pane
    start
    wait_for_text "< Press Enter to Continue >?"
    keys C-t
    wait_for_text "1       2       3"
    kill "-$signal" "$(the_pid)"
    wait_for_file "$work/after"
    sleep 0.3
    [ "$(row 1)" = "                This Program will Figure Out A Cube Root!" ] ||
        fail "row 1 is \"$(row 1)\": the title scrolled"
    [ "$(row 5)" = "< Press Enter to Continue >?" ] || fail "row 5 is \"$(row 5)\""
    [ "$(row 25)" = "" ] || fail "the label row still shows \"$(row 25)\""
done

verdict
