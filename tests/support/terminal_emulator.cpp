/*
 * Wraps a libvterm terminal for the tests. Bytes fed in pass through its parser, which calls back
 * into the functions here; they record cursor state, bells and scrolled lines in the
 * TerminalEmulator passed as the user pointer. Cells and cursor position are instead read from
 * libvterm when asked for, and shifted from its 0-based positions to 1-based ones.
 */
#include "tests/support/terminal_emulator.h"

#include <vterm.h>

namespace {

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* e = static_cast<TerminalEmulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE)
        e->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE)
        e->cursor_shape_ = value->number;
    return 1;
}

int on_bell(void* user) {
    ++static_cast<TerminalEmulator*>(user)->bells_;
    return 1;
}

int on_pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<TerminalEmulator*>(user)->pushed_lines_;
    return 1;
}

// The entries are matched by position, so their order must stay that of the struct in vterm.h.
const VTermScreenCallbacks callbacks = {
    nullptr, nullptr, nullptr, on_settermprop, on_bell, nullptr, on_pushline, nullptr,
};

// Gives -1 for the default colour, the palette index for an indexed one and -2 for a 24-bit one.
// The default is tested first, because libvterm marks it with a flag on top of an indexed or RGB
// colour.
int colour_index(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx;
    return -2;
}

// Red 0x12, green 0x34 and blue 0x56 give 0x123456.
std::uint32_t colour_rgb(const VTermColor& c) {
    return static_cast<std::uint32_t>(c.rgb.red) << 16 |
           static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
}

}  // namespace

TerminalEmulator::TerminalEmulator(int columns, int rows) {
    // libvterm takes rows before columns, the reverse of this class.
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    state_ = vterm_obtain_state(vt_);
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Without this libvterm keeps no alternate screen buffer for programs that switch to one.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator() { vterm_free(vt_); }

void TerminalEmulator::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void TerminalEmulator::resize(int columns, int rows) { vterm_set_size(vt_, rows, columns); }

EmulatedCell TerminalEmulator::cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    EmulatedCell out;
    out.character = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
    out.foreground = colour_index(c.fg, true);
    out.background = colour_index(c.bg, false);
    out.rgb = out.foreground == -2 || out.background == -2;
    // This looks at the colour's type alone, so a default colour that libvterm holds as RGB fills
    // the field as well, without setting rgb.
    if (VTERM_COLOR_IS_RGB(&c.fg))
        out.foreground_rgb = colour_rgb(c.fg);
    if (VTERM_COLOR_IS_RGB(&c.bg))
        out.background_rgb = colour_rgb(c.bg);
    out.blink = c.attrs.blink;
    return out;
}

int TerminalEmulator::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return pos.row + 1;
}

int TerminalEmulator::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(state_, &pos);
    return pos.col + 1;
}
