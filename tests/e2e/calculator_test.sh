#!/usr/bin/env bash
# The whole program: redirected runs byte for byte, and a run in a real
# terminal (tmux, 80x25) typed through real keys, screen by screen, with the
# terminal's settings checked after the end. The pane keeps tmux's own TERM,
# and tmux says what it is: the program erases in background colours there.
# The screens are read as a client of tmux shows them (view_client).
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=calculator
source "$here/qa_lib.sh"

# --- Redirected runs: a clean transcript, CR LF line ends, nothing else. ---
transcript() {  # the typed value, then the item print_number writes
    local b=$'\r\n'
    printf '%s' \
"                This Program will Figure Out A Cube Root!                       $b"\
"        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley       $b"\
"This Program was Not Written by Tobias Wrenley! This was done by the AL Corp    $b"\
"$b< Press Enter to Continue >? $b"\
"Enter a Value:$1$b"\
"The cube root is $2$b"\
"Press < Enter > Please? $b"\
"Call the KelpiNOX BBS System at$b"\
"Node 1 - (555) 555-0142 - 9600 V32/V42BIS$b"\
"Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS$b"\
"$b"\
"I would like to say thankz to the Amber Logic Corporation for their wonderful$b"\
"programming language!$b"\
"$b$b$b$b$b"\
"Bye now...Please Come Back Soon to Quistellan!$b"
}

check_redirected() {  # input, typed value, item
    local name=$1 input=$2
    printf "$input" | "$program" > "$work/$name.out" 2> "$work/$name.err"
    local status=$?
    [ "$status" -eq 0 ] || fail "$name: exit code $status"
    transcript "$3" "$4" > "$work/$name.expected"
    cmp -s "$work/$name.out" "$work/$name.expected" ||
        { fail "$name: standard output differs"; diff <(od -c "$work/$name.expected") <(od -c "$work/$name.out") | head -20; }
}
check_redirected cr '\r27\r\r' 27 ' 2.999999972060323 '
check_redirected lf '\n8\n\n' 8 ' 1.999999940395355 '

# --- In tmux: real keys, three screens, the terminal as it was. ---
new_pane three-screens 80 25 TERM=tmux-256color
view_client
start

wait_for_text "< Press Enter to Continue >?"
sleep 0.2; capture_view title
cat > "$work/title.expected" <<'SPANS'
blank 7 0
1 1 15 1 0 "                This Program will Figure Out A Cube Root!                       "
2 1 15 1 0 "        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley       "
3 1 15 1 0 "This Program was Not Written by Tobias Wrenley! This was done by the AL Corp    "
5 1 15 0 0 "< Press Enter to Continue >? "
SPANS
expect_view title
[ "$(flags '#{cursor_x},#{cursor_y},#{cursor_flag}')" = "29,4,1" ] || fail "title cursor"

keys Enter
wait_for_text "Enter a Value:"
keys_together 2 7 Enter
wait_for_text "Press < Enter > Please?"
sleep 0.2; capture_view result
cat > "$work/result.expected" <<'SPANS'
blank 15 0
1 1 12 0 0 "Enter a Value:27"
2 1 14 0 1 "The cube root is "
2 18 15 0 0 " 2.999999972060323 "
3 1 15 0 0 "Press < Enter > Please? "
SPANS
expect_view result

keys Enter
exited_with 0
capture_view closing
cat > "$work/closing.expected" <<'SPANS'
blank 15 0 12
1 1 3 0 0 "Call the KelpiNOX BBS System at"
2 1 3 0 0 "Node 1 - (555) 555-0142 - 9600 V32/V42BIS"
3 1 3 0 0 "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS"
5 1 15 0 0 "I would like to say thankz to the Amber Logic Corporation for their wonderful"
6 1 15 0 0 "programming language!"
12 1 5 0 0 "Bye now...Please Come Back Soon to "
12 36 15 0 0 "Quistellan!"
SPANS
expect_view closing
terminal_as_found
grep -qE $'\e\\[[0-9]+X' "$work/bytes" || fail "tmux was not told to erase (ECH): the screens were not drawn as tmux can"
verdict
