// Placeholders until the console lands; each file that implements a piece
// deletes its part here.
#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/string_space.h"
#include "console/text_screen.h"

namespace {
TextScreen screen;
LineEditor editor;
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


LineEditor& line_editor() { return editor; }
void reset_line_editor() { editor = LineEditor{}; }
void read_line() {}
void input_values(std::string_view, InputDescriptor) {}
void store_input_double(double&) {}
void store_input_text(std::string&, int) {}
void end_input() {}

void set_string_space(std::size_t) {}
std::size_t string_space_size() { return 0; }
std::size_t string_space_in_use() { return 0; }
void claim_string(std::size_t) {}
void release_string(std::size_t) {}
void reset_string_space() {}
