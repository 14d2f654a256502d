/*
 * Defines the Windows edition's help as two texts, the keys first and the environment variables
 * second. Adjacent literals join into one string, so the comma after the printer echo line is what
 * divides the two.
 */
#include "platform/windows/console_help.h"

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this source. Descriptions start after 28 characters, as in "Enter" with 2
// blanks before and 21 after.
const EditionHelp console_help{
    "  Enter                     accept the typed line\n"
    "  Left, Right               one character to the left, to the right\n"
    "  Ctrl-Left, Ctrl-Right     one word to the left, to the right\n"
    "  Home, End                 to the start, to the end of the line\n"
    "  Insert                    switch between overwrite and insert\n"
    "  Tab                       blanks up to the next tab stop\n"
    "  Backspace                 delete the character before the cursor\n"
    "  Delete                    delete the character at the cursor\n"
    "  Ctrl-End                  delete to the end of the line\n"
    "  Esc                       delete the whole line\n"
    "  Ctrl-T                    show or hide the key labels on the last row\n"
    "  Ctrl+Break                stop the program (Break); also Ctrl+Scroll Lock\n"
    "  Ctrl-C                    the line editor's stop\n"
    "  Pause                     pause; the next key goes on; also Ctrl+Num Lock\n"
    "  Ctrl+PrtSc                switch the printer echo on and off\n",
    "  TORVANEX_PRINTER=FILE     the printer echo appends to FILE\n"
    "  NO87=TEXT                 portable arithmetic instead of the x87 unit\n"
    "                            (same results); TEXT is written first\n",
};
