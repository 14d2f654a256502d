#!/usr/bin/env bash
# Types into the calculator through tmux's real key names and checks the line
# being edited (and the cursor) on the screen, under TERM xterm-256color and
# tmux-256color: tmux sends its own encodings whatever TERM says, so both must
# work. Also checks that the keypad's application mode is on while the program
# runs and off again after it has ended.
#
#   bash tests/e2e/keys_test.sh BUILD_DIR
set -u
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=keys
source "$here/qa_lib.sh"

# The editing line must read exactly "Enter a Value:<text>", with the cursor
# (0-based, as tmux counts) in column <cursor>.
expect_line() {  # text cursor what
    local want="Enter a Value:$1" got=""
    for _ in $(seq 100); do
        got=$(tm capture-pane -p -t S | grep -m1 '^Enter a Value:' || true)
        got=${got%"${got##*[! ]}"}
        [ "$got" = "$want" ] && [ "$(flags '#{cursor_x}')" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$3: line '$got', cursor $(flags '#{cursor_x}'); wanted '$want', cursor $2"
    screen_text | sed 's/^/  | /'
}

for term in xterm-256color tmux-256color; do
    new_pane "$term" 80 25 TERM=$term
    start
    wait_for_text "< Press Enter to Continue >" || continue
    [ "$(flags '#{keypad_flag}')" = 1 ] || fail "keypad not in application mode"
    keys_together Enter
    wait_for_text "Enter a Value:" || continue

    keys_together 1 2 3 4;    expect_line "1234" 18 "typed digits"
    keys_together Home;       expect_line "1234" 14 "Home"
    keys_together 9;          expect_line "9234" 15 "overwrite at the start"
    keys_together IC 5;       expect_line "95234" 16 "Insert, then a digit inserted"
    keys_together End BSpace; expect_line "9523" 18 "End, Backspace"
    keys_together C-Left;     expect_line "9523" 14 "Ctrl-Left to the word's start"
    keys_together DC;         expect_line "523" 14 "Delete"
    keys_together End;        expect_line "523" 17 "End"
    # Esc alone: its own send-keys, then longer than the escape timeout.
    keys_together Escape; sleep 0.2
    expect_line "" 14 "Esc erases the line"
    keys_together 2 7;        expect_line "27" 16 "typed after Esc"
    keys_together Left Left;  expect_line "27" 14 "Left twice"
    keys_together F1 F12;     expect_line "27" 14 "F1 and F12 type nothing"
    keys_together Right C-Right; expect_line "27" 16 "Right, Ctrl-Right to the end"
    keys_together PPage BTab; expect_line "27" 16 "PgUp and Shift-Tab only beep"
    # Keypad Enter arrives as ESC O M in application mode: it is Enter.
    keys_together KPEnter
    wait_for_text "The cube root is  2.999999972060323" || continue
    keys_together Enter
    wait_for_text "Bye now...Please Come Back Soon to" || continue
    # The end: exit code 0 and the terminal as found, keypad modes off.
    ended_with 0
done

verdict
