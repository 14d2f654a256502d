// Text that the run time writes through standard output: the reports,
// "*Break*", "Hit any key to return to system", the fatal messages.
//
// When standard output is the terminal and the console has taken the display
// over, the terminal shows the display's cells, so such text is put into the
// cells as a teletype would write it: at the display cursor, each character
// keeping its cell's attribute, CR to column 1, LF one row down, scrolling the
// text window from its last row, an immediate wrap after the last column. The
// teletype moves only the display cursor, never the console's output
// position; callers that end a line follow it with skip_to_next_row().
// Otherwise (standard output redirected, or the display not yet used) the
// bytes go to standard output as they are.
#pragma once

#include <string_view>

void teletype_write(std::string_view bytes);
