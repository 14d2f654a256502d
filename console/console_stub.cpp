// Placeholders until the console lands; each file that implements a piece
// deletes its part here.
#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/string_space.h"

namespace {
LineEditor editor;
}  // namespace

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
