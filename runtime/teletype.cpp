#include "runtime/teletype.h"

#include <algorithm>
#include <cstdint>

#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/run_state.h"

namespace {

class Teletype {
  public:
    Teletype(Display& display, const TextScreen& screen)
        : display_(display), screen_(screen), width_(screen.width) {
        CursorState cursor = display.cursor();
        row_ = std::clamp(cursor.row, 1, static_cast<int>(screen.height));
        column_ = std::clamp(cursor.column, 1, width_);
        // A full row written by the console owes its wrap to the next
        // character; text written here is that character.
        if (screen.column > width_ && row_ == screen.row && cursor.column >= width_)
            carriage_return_line_feed();
    }

    void write(std::uint8_t byte) {
        switch (byte) {
        case 7:
            display_.beep();
            break;
        case 8:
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

    void finish() { display_.place_cursor(row_, column_); }

  private:
    // The character goes in, its cell's colours stay.
    void put(std::uint8_t byte) {
        std::uint8_t attribute = display_.cell(row_, column_).attribute;
        display_.write_cells(row_, column_, &byte, 1, attribute);
        if (++column_ > width_)
            carriage_return_line_feed();
    }

    void carriage_return_line_feed() {
        column_ = 1;
        line_feed();
    }

    // The blank row that scrolling brings in takes the colours of the cell
    // under the cursor, as the PC's teletype does.
    void line_feed() {
        int bottom = screen_.window_bottom;
        if (row_ < bottom) {
            ++row_;
            return;
        }
        std::uint8_t attribute = display_.cell(row_, column_).attribute;
        display_.scroll_up(screen_.window_top, 1, bottom, width_, attribute);
        row_ = bottom;
    }

    Display& display_;
    const TextScreen& screen_;
    int width_;
    int row_ = 1;
    int column_ = 1;
};

}  // namespace

void teletype_line_end() {
    teletype_write("\r\n");
    skip_to_next_row();
    const TextScreen& screen = text_screen();
    Display* display = platform().display;
    if (run_state().stdout_redirected || !screen.used || display == nullptr)
        return;
    const int cursor_row = display->cursor().row;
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
    Teletype teletype(*devices.display, screen);
    for (char c : bytes)
        teletype.write(static_cast<std::uint8_t>(c));
    teletype.finish();
}
