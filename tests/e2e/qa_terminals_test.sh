#!/usr/bin/env bash
# The calculator as a user runs it in terminals of several kinds and sizes
# (tmux, from a live shell): what it draws, how it takes typing, and that it
# leaves the terminal exactly as it found it (stty, cursor, autowrap, no
# alternate screen, the whole screen scrolling, keypad modes, colours, a shell
# that answers).
#
#   bash tests/e2e/qa_terminals_test.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=terminals
source "$here/qa_lib.sh"

through_to_the_end() {  # from the title prompt: 27, then the closing screen
    keys Enter
    wait_for_text "Enter a Value:" || return
    keys 2 7 Enter
    wait_for_text "The cube root is  2.999999972060323" || return
    keys Enter
    wait_for_text "Bye now...Please Come Back Soon to" || return
}

# --- tmux's own TERM, 80x25: the redo layouts, then the whole run. ---
new_pane tmux-80x25 80 25 TERM=tmux-256color
start
wait_for_text "< Press Enter to Continue >?"
expect_row 5 "< Press Enter to Continue >?"
[ "$(flags '#{cursor_x},#{cursor_y} #{wrap_flag} #{keypad_flag}')" = "29,4 0 1" ] ||
    fail "at the title prompt: cursor, autowrap, keypad $(flags '#{cursor_x},#{cursor_y} #{wrap_flag} #{keypad_flag}')"
pid=$(the_pid)
ticks=$(idle_ticks "$pid")
[ "$ticks" -le 10 ] || fail "the wait for a key used $ticks clock ticks of CPU in 2 s"
keys Enter
wait_for_text "Enter a Value:"
for value in abc 1E999 1.5% 12%; do tm send-keys -t S -l "$value"; keys Enter; sleep 0.2; done
wait_for_text "The cube root is  2.289428561925888"
expected=("Enter a Value:abc" "" "Redo from start" "Enter a Value:1E999" "" "Overflow"
    "Redo from start" "Enter a Value:1.5%" "" "Type mismatch" "Redo from start"
    "Enter a Value:12%" "The cube root is  2.289428561925888" "Press < Enter > Please?")
for i in "${!expected[@]}"; do expect_row $((i + 1)) "${expected[$i]}"; done
keys Enter
wait_for_text "Bye now...Please Come Back Soon to Quistellan!"
expect_row 12 "Bye now...Please Come Back Soon to Quistellan!"
ended_with 0

# --- xterm's TERM with 24-bit colour on a larger terminal: the text left on
# the screen from before is blanked beside and below the display, once. ---
new_pane xterm-truecolor-100x30 100 30 TERM=xterm-256color COLORTERM=truecolor
tm send-keys -t S "for i in \$(seq 40); do printf '%099d\\n' 0; done" Enter
sleep 0.3
start
wait_for_text "< Press Enter to Continue >?"
leftover=$(tm capture-pane -p -t S | awk 'NR > 25 || length($0) > 80' | tr -d ' \n')
[ -z "$leftover" ] || fail "text from before is left beside or below the display: $leftover"
tm capture-pane -p -e -t S | head -1 | grep -q '48;2;0;0;170' ||
    fail "the title is not on the PC's blue in 24-bit colour"
tm capture-pane -p -e -t S | sed -n 5p | grep -q '38;2;255;255;255' ||
    fail "the prompt is not in the PC's white in 24-bit colour"
through_to_the_end
ended_with 0

# --- The Linux console's TERM at 80x24: the label row lies off-screen; a
# long line typed on the bottom row wraps and scrolls, and Home still
# reaches its start. ---
new_pane linux-80x24 80 24 TERM=linux
start
wait_for_text "< Press Enter to Continue >?"
keys C-t
sleep 0.3
[ -z "$(row 24)" ] || fail "the label row showed on row 24: $(row 24)"
keys C-t Enter
wait_for_text "Enter a Value:"
for _ in 1 2 3 4 5 6 7 8; do keys x Enter; sleep 0.15; done
sleep 0.3
expect_row 23 "Redo from start"
[ "$(flags '#{cursor_x},#{cursor_y}')" = "14,23" ] || fail "after eight redos the prompt is not on row 24"
tm send-keys -t S -l "$(printf '9%.0s' $(seq 100))"
sleep 0.3
expect_row 23 "Enter a Value:$(printf '9%.0s' $(seq 66))"
expect_row 24 "$(printf '9%.0s' $(seq 34))"
[ "$(flags '#{cursor_x},#{cursor_y}')" = "34,23" ] || fail "cursor after the wrap: $(flags '#{cursor_x},#{cursor_y}')"
keys Home
sleep 0.2
[ "$(flags '#{cursor_x},#{cursor_y}')" = "14,22" ] || fail "cursor after Home: $(flags '#{cursor_x},#{cursor_y}')"
keys 1 End Enter
wait_for_text "The cube root is  1.259921049894873D+33"
keys Enter
wait_for_text "Bye now...Please Come Back Soon to Quistellan!"
ended_with 0
tm pipe-pane -t S
grep -q $'\e\[?0c' "$work/bytes" || fail "the Linux console's cursor shape was not given back (ESC [ ? 0 c)"

# --- screen's TERM on a 40-column terminal: the title lines take two rows
# each, the label row has five fields. ---
new_pane screen-40x25 40 25 TERM=screen-256color
start
wait_for_text "< Press Enter to Continue >?"
expect_row 1 "                This Program will Figure"
expect_row 2 " Out A Cube Root!"
expect_row 8 "< Press Enter to Continue >?"
keys C-t
sleep 0.3
expect_row 25 "1       2       3       4       5"
through_to_the_end
expect_row 15 "Bye now...Please Come Back Soon to"
expect_row 16 "Quistellan!"
expect_row 25 ""
ended_with 0

# --- TERM unset, 80x50: the usual xterm-compatible terminal is assumed,
# without the start-up query; the display has 50 rows. ---
new_pane no-term-80x50 80 50 -u TERM
start
wait_for_text "< Press Enter to Continue >?"
keys C-t
sleep 0.3
expect_row 50 "1       2       3       4       5       6       7       8       9       10"
keys C-t
grep -q $'\e\[6n' "$work/bytes" && fail "a query was sent to a terminal of unknown type"
through_to_the_end
ended_with 0

# --- Terminals too small for the display, or that cannot place the cursor:
# the start-up failure, with the terminal untouched. ---
for case in "60x20 tmux-256color needs-at-least" "39x25 tmux-256color needs-at-least" \
    "80x25 dumb cannot-place-its-cursor"; do
    read -r size term reason <<< "$case"
    new_pane "unusable-$size-$term" "${size%x*}" "${size#*x}" TERM="$term"
    start "" "2> $work/err"
    ended_with 1
    [ "$(wc -l < "$work/err")" = 1 ] && grep -q "${reason//-/ }" "$work/err" ||
        fail "the reason on standard error: $(cat "$work/err")"
    grep -qE $'\e\\[(6n|c|\\?7|\\?2026)' "$work/bytes" && fail "the program wrote to the terminal"
done
new_pane too-small-screen 60 20 TERM=tmux-256color
start "" "2> /dev/null"
wait_for_text "Error during run-time initialization"
wait_for_file "$work/after"

verdict
