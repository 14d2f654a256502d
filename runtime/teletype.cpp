/*
 * Sends text to the host's standard output or into the display's cells, both functions making the
 * same three-part test, and after a line end moves the console's row down to the display cursor's.
 */
#include "runtime/teletype.h"

#include "console/text_screen.h"
#include "platform/display_teletype.h"
#include "platform/platform.h"
#include "runtime/run_state.h"

void teletype_line_end() {
    teletype_write("\r\n");
    skip_to_next_row();
    const TextScreen& screen = text_screen();
    Display* display = platform().display;
    if (run_state().stdout_redirected || !screen.used || display == nullptr)
        return;
    const int cursor_row = display->cursor().row;
    // Text begun on row 5 that wrapped onto row 6 leaves the cursor on row 7 after CR LF; the skip
    // above reached row 6, so one more is due.
    while (screen.row < cursor_row && screen.row < screen.window_bottom)
        skip_to_next_row();
}

void teletype_write(std::string_view bytes) {
    Platform& devices = platform();
    const TextScreen& screen = text_screen();
    if (run_state().stdout_redirected || !screen.used || devices.display == nullptr) {
        devices.host->write_stdout(bytes);
        return;
    }
    DisplayTeletype teletype(*devices.display, screen.window_top, screen.window_bottom);
    // A full row written by the console owes its wrap to the next character;
    // text written here is that character.
    const CursorState cursor = devices.display->cursor();
    // With width 80, column 81 and the cursor still at column 80 of that row mean the wrap is
    // owed; without it the first character would land on the row's last cell.
    if (screen.column > screen.width && teletype.row() == screen.row &&
        cursor.column >= screen.width)
        teletype.carriage_return_line_feed();
    teletype.write(bytes);
    teletype.finish();
}
