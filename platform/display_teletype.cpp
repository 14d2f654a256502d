/*
 * Text goes in at a position kept here: the constructor takes it from the display cursor, each
 * byte moves it, and the cursor is placed again only by finish().
 */
#include "platform/display_teletype.h"

#include <algorithm>

DisplayTeletype::DisplayTeletype(Display& display, int window_top, int window_bottom)
    : display_(display), window_top_(window_top), window_bottom_(window_bottom),
      width_(display.mode().columns) {
    const CursorState cursor = display.cursor();
    row_ = std::clamp(cursor.row, 1, display.mode().rows);
    column_ = std::clamp(cursor.column, 1, width_);
}

void DisplayTeletype::write(std::uint8_t byte) {
    switch (byte) {
    case 7:
        display_.beep();
        break;
    case 8:
        // Only the position moves; the character there stays until overwritten.
        if (column_ > 1)
            --column_;
        break;
    case 10:
        line_feed();
        break;
    case 13:
        column_ = 1;
        break;
    default:
        put(byte);
        break;
    }
}

void DisplayTeletype::write(std::string_view bytes) {
    for (char c : bytes)
        write(static_cast<std::uint8_t>(c));
}

// The character goes in, its cell's colours stay.
void DisplayTeletype::put(std::uint8_t byte) {
    const std::uint8_t attribute = display_.cell(row_, column_).attribute;
    display_.write_cells(row_, column_, &byte, 1, attribute);
    // At width 80, writing column 80 makes this 81 and wraps at once, so column_ is in range for
    // the next cell access.
    if (++column_ > width_)
        carriage_return_line_feed();
}

void DisplayTeletype::carriage_return_line_feed() {
    column_ = 1;
    line_feed();
}

// The blank row that scrolling brings in takes the colours of the cell under
// the cursor, as the PC's teletype does.
void DisplayTeletype::line_feed() {
    if (row_ < window_bottom_) {
        ++row_;
        return;
    }
    // Read before the scroll moves the cells; after a wrap, column_ is already 1.
    const std::uint8_t attribute = display_.cell(row_, column_).attribute;
    display_.scroll_up(window_top_, 1, window_bottom_, width_, attribute);
    // A start below the window is pulled in: with window_bottom_ 24, row 25 becomes 24.
    row_ = window_bottom_;
}
