// Text that the run time writes through standard output: the reports,
// "*Break*", "Hit any key to return to system", the fatal messages.
//
// When standard output is the terminal and the console has taken the display
// over, the terminal shows the display's cells, so such text is put into the
// cells as a teletype would write it: at the display cursor, each character
// keeping its cell's attribute, CR to column 1, LF one row down, scrolling the
// text window from its last row, an immediate wrap after the last column. The
// teletype moves only the display cursor, never the console's output
// position; callers end a line with teletype_line_end().
// Otherwise (standard output redirected, or the display not yet used) the
// bytes go to standard output as they are.
#pragma once

#include <string_view>

void teletype_write(std::string_view bytes);

// CR LF through the teletype, then skip_to_next_row(): once, and once more
// for every row that a text longer than the rest of its row wrapped onto, so
// that the output position stands on the display cursor's row again. The
// next output (the key wait's line, the prompt after the end) then comes
// below the whole text rather than over its tail.
void teletype_line_end();
