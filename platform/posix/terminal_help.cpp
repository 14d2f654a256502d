/*
 * Holds the help text as constant data in two blocks, first the editing keys and then the
 * environment variables, with no code that runs or checks it against the real key handling.
 */
#include "platform/posix/terminal_help.h"

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this file. Adjacent literals join into one string, so only the comma after the
// Alt-P line separates the two members. Descriptions start after 28 characters; the doubled
// backslash prints as one, so that source line looks one column off.
const EditionHelp terminal_help{
    "  Enter                     accept the typed line\n"
    "  Left, Ctrl-]              one character to the left\n"
    "  Right, Ctrl-\\             one character to the right\n"
    "  Ctrl-Left, Ctrl-B         one word to the left\n"
    "  Ctrl-Right, Ctrl-F        one word to the right\n"
    "  Home, Ctrl-K              to the start of the line\n"
    "  End, Ctrl-N               to the end of the line\n"
    "  Insert, Ctrl-R            switch between overwrite and insert\n"
    "  Tab                       blanks up to the next tab stop\n"
    "  Backspace                 delete the character before the cursor\n"
    "  Delete                    delete the character at the cursor\n"
    "  Ctrl-End, Ctrl-E          delete to the end of the line\n"
    "  Esc, Ctrl-U               delete the whole line\n"
    "  Ctrl-T                    show or hide the key labels on the last row\n"
    "  Ctrl-C                    stop the program (Break)\n"
    "  Ctrl-S                    pause; any other key goes on\n"
    "  Alt-P                     switch the printer echo on and off\n",
    "  TORVANEX_PRINTER=FILE     the printer echo appends to FILE\n"
    "  NO87=TEXT                 portable arithmetic instead of the x87 unit\n"
    "                            (same results); TEXT is written first\n"
    "  TERM, COLORTERM           the terminal's type; COLORTERM=truecolor or 24bit\n"
    "                            for 24-bit colours\n"
    "  LANG, LC_ALL, LC_CTYPE    a UTF-8 locale gets UTF-8 characters\n",
};
