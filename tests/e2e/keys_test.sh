#!/usr/bin/env bash
# Types into the calculator through tmux's real key names and checks the line
# being edited (and the cursor) on the screen, under TERM xterm-256color and
# tmux-256color: tmux sends its own encodings whatever TERM says, so both must
# work. Also checks that the keypad's application mode is on while the program
# runs and off again after it has ended.
#
#   bash tests/e2e/keys_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
program="$build/torvanex"
socket=""
work=$(mktemp -d)
trap 'if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi; rm -rf "$work"' EXIT
failures=0

tm() { tmux -L "$socket" "$@"; }

fail() {
    echo "FAIL [$term] $*" >&2
    tm capture-pane -p -t keys >&2 || true
    failures=$((failures + 1))
}

screen_has() { tm capture-pane -p -t keys | grep -qF -- "$1"; }

wait_for() {  # text (a loaded machine may take seconds)
    for _ in $(seq 200); do
        screen_has "$1" && return 0
        sleep 0.05
    done
    fail "the screen never showed: $1"
    return 1
}

# The editing line must read exactly "Enter a Value:<text>", with the cursor
# (0-based, as tmux counts) in column <cursor>.
expect_line() {  # text cursor what
    local want="Enter a Value:$1" got=""
    for _ in $(seq 100); do
        got=$(tm capture-pane -p -t keys | grep -m1 '^Enter a Value:' || true)
        got=${got%"${got##*[! ]}"}
        [ "$got" = "$want" ] && [ "$(tm display-message -p -t keys '#{cursor_x}')" = "$2" ] && return 0
        sleep 0.05
    done
    fail "$3: line '$got', cursor $(tm display-message -p -t keys '#{cursor_x}'); wanted '$want', cursor $2"
}

keys() { tm send-keys -t keys "$@"; }

for term in xterm-256color tmux-256color; do
    # A server of its own per run: a new one on a socket whose server is still
    # shutting down can die at birth.
    socket=keys-test-$$-$term
    echo "set -g default-terminal $term" > "$work/tmux.conf"
    tm -f "$work/tmux.conf" new-session -d -x 80 -y 25 -s keys \
        "bash --norc --noprofile -c '\"$program\"; echo \"exited \$?\"; sleep 600'"

    wait_for "< Press Enter to Continue >" || { tm kill-server; continue; }
    [ "$(tm display-message -p -t keys '#{keypad_flag}')" = 1 ] || fail "keypad not in application mode"
    keys Enter
    wait_for "Enter a Value:" || { tm kill-server; continue; }

    keys 1 2 3 4;    expect_line "1234" 18 "typed digits"
    keys Home;       expect_line "1234" 14 "Home"
    keys 9;          expect_line "9234" 15 "overwrite at the start"
    keys IC 5;       expect_line "95234" 16 "Insert, then a digit inserted"
    keys End BSpace; expect_line "9523" 18 "End, Backspace"
    keys C-Left;     expect_line "9523" 14 "Ctrl-Left to the word's start"
    keys DC;         expect_line "523" 14 "Delete"
    keys End;        expect_line "523" 17 "End"
    # Esc alone: its own send-keys, then longer than the escape timeout.
    keys Escape; sleep 0.2
    expect_line "" 14 "Esc erases the line"
    keys 2 7;        expect_line "27" 16 "typed after Esc"
    keys Left Left;  expect_line "27" 14 "Left twice"
    keys F1 F12;     expect_line "27" 14 "F1 and F12 type nothing"
    keys Right C-Right; expect_line "27" 16 "Right, Ctrl-Right to the end"
    keys PPage BTab; expect_line "27" 16 "PgUp and Shift-Tab only beep"
    # Keypad Enter arrives as ESC O M in application mode: it is Enter.
    keys KPEnter
    wait_for "The cube root is  2.999999972060323" || true
    for _ in 1 2 3 4 5; do
        screen_has "exited " && break
        keys Enter; sleep 0.3
    done
    wait_for "exited 0" || true
    [ "$(tm display-message -p -t keys '#{keypad_flag}')" = 0 ] || fail "keypad left in application mode"
    tm kill-server
done

[ "$failures" -eq 0 ] && echo "keys: all passed"
exit $((failures > 0))
