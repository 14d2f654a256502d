// Placeholders until the console lands; each file that implements a piece
// deletes its part here.
#include "console/format_double.h"
#include "console/scan_number.h"
#include "console/text_screen.h"

namespace {
TextScreen screen;
}  // namespace

TextScreen& text_screen() { return screen; }
void reset_text_screen() { screen = TextScreen{}; }
void init_screen() {}
void restore_screen() {}
void clear_screen() {}
void set_color(std::optional<int>, std::optional<int>) {}
void print_text(std::string_view, bool) {}
void print_number(double, bool) {}
void write_char(std::uint8_t) {}
void write_text(std::string_view) {}
void new_line() {}
void fits_on_line(int) {}
int columns_used() { return screen.column - 1; }
int screen_width() { return screen.width; }
void set_position(int row, int column) {
    screen.row = static_cast<std::uint8_t>(row);
    screen.column = static_cast<std::uint8_t>(column);
}
void skip_to_next_row() {}
void toggle_label_row() {}
void show_cursor(CursorShape) {}
void hide_cursor() {}
void beep() {}

DoubleText format_double(double) { return {}; }
NumberScan scan_number(std::string_view, std::size_t, std::uint8_t) { return {}; }
double decimal_to_double(std::uint64_t, int, bool) { return 0; }

