#!/usr/bin/env python3
"""Reads `tmux capture-pane -p -e -N` output and checks it cell by cell.

Usage: tmux_screen.py CAPTURE EXPECTED
EXPECTED holds one span per line: ROW COLUMN FG BG BLINK TEXT (PC colour
numbers, BLINK 0 or 1, TEXT to the end of the line, in double quotes), and a
first line `blank FG BG [ROWS]` naming what every other cell must be (in the
first ROWS rows only, when given). Rows beyond the
capture count as blank in the default colours (tmux drops cells it never saw
written).
"""
import re
import sys

ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
PC_RGB = {(0, 0, 0): 0, (0, 0, 170): 1, (0, 170, 0): 2, (0, 170, 170): 3, (170, 0, 0): 4,
          (170, 0, 170): 5, (170, 85, 0): 6, (170, 170, 170): 7, (85, 85, 85): 8,
          (85, 85, 255): 9, (85, 255, 85): 10, (85, 255, 255): 11, (255, 85, 85): 12,
          (255, 85, 255): 13, (255, 255, 85): 14, (255, 255, 255): 15}


def parse(text, width=80):
    rows = []
    # tmux carries the attributes from one line of the capture into the next.
    fg, bg, blink = 7, 0, 0
    for line in text.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] or [0]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg, bg, blink = 7, 0, 0
                    elif p == 5 or p == 6:
                        blink = 1
                    elif p == 25:
                        blink = 0
                    elif 30 <= p <= 37:
                        fg = ANSI_TO_PC[p - 30]
                    elif 90 <= p <= 97:
                        fg = ANSI_TO_PC[p - 90] + 8
                    elif p == 39:
                        fg = 7
                    elif 40 <= p <= 47:
                        bg = ANSI_TO_PC[p - 40]
                    elif 100 <= p <= 107:
                        bg = ANSI_TO_PC[p - 100] + 8
                    elif p == 49:
                        bg = 0
                    elif p in (38, 48) and j + 1 < len(params):
                        if params[j + 1] == 5 and j + 2 < len(params):
                            n = params[j + 2]
                            colour = ANSI_TO_PC[n] if n < 8 else ANSI_TO_PC[n - 8] + 8 if n < 16 else n
                            j += 2
                        elif params[j + 1] == 2 and j + 4 < len(params):
                            colour = PC_RGB.get(tuple(params[j + 2:j + 5]), -1)
                            j += 4
                        else:
                            colour = -1
                        if p == 38:
                            fg = colour
                        else:
                            bg = colour
                    j += 1
                i += m.end()
                continue
            m = re.match(r"\x1b[^a-zA-Z]*[a-zA-Z]", line[i:])
            if m:
                i += m.end()
                continue
            cells.append((line[i], fg, bg, blink))
            i += 1
        rows.append(cells)
    return rows


def main():
    capture = open(sys.argv[1], encoding="utf-8", errors="replace").read()
    expected = open(sys.argv[2], encoding="utf-8").read().splitlines()
    rows = parse(capture)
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
            cells = rows[r - 1] if r - 1 < len(rows) else []
            got = cells[c - 1] if c - 1 < len(cells) else (" ", blank_fg, blank_bg, 0)
            exp = want.get((r, c), (" ", blank_fg, blank_bg, 0))
            # A blank shows only its background: its foreground and blink
            # are invisible, and renderers need not send them.
            if exp[0] == " " and got[0] == " ":
                same = got[2] == exp[2]
            else:
                same = got == exp
            if not same:
                errors.append(f"row {r} column {c}: got {got!r}, want {exp!r}")
    if errors:
        print("\n".join(errors[:20]))
        print(f"... {len(errors)} cells differ" if len(errors) > 20 else "")
        print("capture:\n" + re.sub(r"\x1b\[[0-9;:]*m", "", capture))
        sys.exit(1)


if __name__ == "__main__":
    main()
