#!/usr/bin/env python3
"""Checks a tmux capture (capture-pane -p -e -N) cell by cell.

Usage: tmux_screen.py BUILD CAPTURE EXPECTED
The capture is read through BUILD/capture_cells, which parses its SGR state.
EXPECTED holds a first line `blank FG BG [ROWS]` naming what every cell not
in a span must be (in the first ROWS rows only, when given; 25 otherwise),
then one span per line: ROW COLUMN FG BG BLINK "TEXT", colours as PC colour
numbers. A blank is compared by its background alone: its foreground and
blink are invisible, and the capture does not keep them.
"""
import re
import subprocess
import sys

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


def pc_colour(ansi, default):
    if ansi in ("d", "-"):
        return default
    n = int(ansi)
    return ANSI_TO_PC[n] if n < 8 else ANSI_TO_PC[n - 8] + 8 if n < 16 else -1


def read_cells(build, capture):
    with open(capture, "rb") as f:
        out = subprocess.run([build + "/capture_cells"], stdin=f, capture_output=True,
                             check=True).stdout.decode()
    cells = {}
    for line in out.splitlines():
        row, column, code, fg, bg, blink = line.split()
        cells[(int(row), int(column))] = (chr(int(code[2:], 16)), pc_colour(fg, 7),
                                          pc_colour(bg, 0), 0 if blink == "-" else int(blink))
    return cells


def main():
    build, capture, expected_file = sys.argv[1:4]
    expected = open(expected_file, encoding="utf-8").read().splitlines()
    cells = read_cells(build, capture)
    blank = expected[0].split()
    blank_fg, blank_bg = int(blank[1]), int(blank[2])
    last_row = int(blank[3]) if len(blank) > 3 else 25
    want = {}
    for spec in expected[1:]:
        if not spec.strip():
            continue
        m = re.match(r'(\d+) (\d+) (\d+) (\d+) (\d) "(.*)"$', spec)
        if not m:
            sys.exit("bad span: " + spec)
        r, c, fg, bg, bl, text = m.groups()
        for k, ch in enumerate(text):
            want[(int(r), int(c) + k)] = (ch, int(fg), int(bg), int(bl))
    errors = []
    for r in range(1, last_row + 1):
        for c in range(1, 81):
            got = cells.get((r, c), (" ", blank_fg, blank_bg, 0))
            exp = want.get((r, c), (" ", blank_fg, blank_bg, 0))
            same = got[2] == exp[2] if exp[0] == " " == got[0] else got == exp
            if not same:
                errors.append(f"row {r} column {c}: got {got!r}, want {exp!r}")
    if errors:
        print("\n".join(errors[:20]))
        if len(errors) > 20:
            print(f"... {len(errors)} cells differ")
        print("capture:\n" + re.sub(r"\x1b\[[0-9;:]*m", "",
                                    open(capture, encoding="utf-8", errors="replace").read()))
        sys.exit(1)


if __name__ == "__main__":
    main()
