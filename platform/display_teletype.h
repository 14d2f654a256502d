// Bytes written into a display's cells as the PC's teletype writes them: at
// the display cursor, each character keeping its cell's attribute, CR to
// column 1, LF one row down, scrolling the window from its last row (the new
// row taking the colours of the cell under the cursor), an immediate wrap
// after the last column, BS one column back, BEL the beep.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/display.h"

class DisplayTeletype {
  public:
    // Scrolls rows window_top .. window_bottom; starts at the display cursor.
    DisplayTeletype(Display& display, int window_top, int window_bottom);

    void write(std::uint8_t byte);
    void write(std::string_view bytes);
    void carriage_return_line_feed();
    int row() const { return row_; }
    // Leaves the display cursor where the text ends.
    void finish() { display_.place_cursor(row_, column_); }

  private:
    void put(std::uint8_t byte);
    void line_feed();

    Display& display_;
    int window_top_;
    int window_bottom_;
    int width_;
    int row_ = 1;
    int column_ = 1;
};
