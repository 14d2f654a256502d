#include "console/display_writer.h"

#include <algorithm>

#include "console/codes.h"
#include "console/line_editor.h"
#include "console/printer_echo.h"
#include "console/text_screen.h"
#include "console/text_screen_internal.h"
#include "platform/platform.h"

namespace {

Display& display() { return *platform().display; }

// Codes that act rather than show when the line editor is not echoing.
bool has_action(std::uint8_t code) {
    switch (static_cast<ControlCode>(code)) {
    case ControlCode::bell:
    case ControlCode::tab:
    case ControlCode::line_feed:
    case ControlCode::home:
    case ControlCode::form_feed:
    case ControlCode::carriage_return:
    case ControlCode::cursor_right:
    case ControlCode::cursor_left:
    case ControlCode::cursor_up:
    case ControlCode::cursor_down:
        return true;
    default:
        return false;
    }
}

void scroll_window() {
    TextScreen& screen = text_screen();
    display().scroll_up(screen.window_top, 1, screen.window_bottom, screen.width,
                        screen.attribute.value);
}

void line_end() {
    TextScreen& screen = text_screen();
    screen.column = 1;
    if (screen.row == screen.height) {
        screen.row = screen.window_bottom;
        scroll_window();
    } else if (screen.row >= screen.window_bottom) {
        scroll_window();
    } else {
        ++screen.row;
    }
}

// Ordinary characters into the cells, at most one write per row they touch.
// The last column leaves the wrap owed: only a following character takes it.
void put_glyphs(const std::uint8_t* characters, std::size_t count) {
    TextScreen& screen = text_screen();
    while (count > 0) {
        if (screen.column > screen.width)
            line_end();
        const std::size_t room = static_cast<std::size_t>(screen.width - screen.column + 1);
        const std::size_t run = std::min(room, count);
        display().write_cells(screen.row, screen.column, characters, run, screen.attribute.value);
        screen.column = static_cast<std::uint8_t>(screen.column + run);
        characters += run;
        count -= run;
    }
}

void put_glyph(std::uint8_t code) { put_glyphs(&code, 1); }

void control_action(ControlCode code) {
    TextScreen& screen = text_screen();
    switch (code) {
    case ControlCode::bell:
        beep();
        break;
    case ControlCode::tab:
        // Blanks as ordinary characters, so an owed wrap is taken first.
        do
            put_glyph(' ');
        while ((screen.column - 1) % 8 != 0);
        break;
    case ControlCode::line_feed:
    case ControlCode::carriage_return:
        line_end();
        break;
    case ControlCode::home:
        screen.row = screen.window_top;
        screen.column = 1;
        break;
    case ControlCode::form_feed:
        blank_window();
        draw_label_row();
        screen.row = screen.window_top;
        screen.column = 1;
        break;
    case ControlCode::cursor_right:
        if (screen.column < screen.width) {
            ++screen.column;
        } else if (screen.row < screen.window_bottom) {
            ++screen.row;
            screen.column = 1;
        }
        break;
    case ControlCode::cursor_left:
        if (screen.column > 1) {
            --screen.column;
        } else if (screen.row > screen.window_top && screen.row != screen.height) {
            --screen.row;
            screen.column = screen.width;
        }
        break;
    case ControlCode::cursor_up:
        if (screen.row != screen.window_top && screen.row != screen.height)
            --screen.row;
        break;
    case ControlCode::cursor_down:
        if (screen.row < screen.window_bottom)
            ++screen.row;
        break;
    default:
        break;
    }
}

// A marked byte of the echo: the marker itself shows, a backspace rubs out
// the cell to the left, the codes that act outside echo mode act, the key
// labels switch; any other byte writes nothing. Appends what the printer
// would get.
void marked_byte(std::uint8_t code, std::string& printed) {
    TextScreen& screen = text_screen();
    switch (static_cast<ControlCode>(code)) {
    case ControlCode::echo_marker:
        put_glyph(code);
        break;
    case ControlCode::backspace:
        if (screen.column > 1) {
            --screen.column;
            const std::uint8_t blank = ' ';
            display().write_cells(screen.row, screen.column, &blank, 1, screen.attribute.value);
        }
        break;
    case ControlCode::key_labels:
        toggle_label_row();
        return;
    default:
        if (!has_action(code))
            return;
        control_action(static_cast<ControlCode>(code));
        break;
    }
    append_device_bytes(printed, code);
}

// Echo mode: everything shows as its glyph but the line end; the marker
// marks the byte after it, which then acts. Appends what the printer would get.
void echo_byte(std::uint8_t code, std::string& printed) {
    LineEcho& echo = line_echo();
    if (echo.marked) {
        echo.marked = false;
        marked_byte(code, printed);
    } else if (code == byte_of(ControlCode::echo_marker)) {
        echo.marked = true;
    } else if (code == byte_of(ControlCode::carriage_return)) {
        line_end();
        append_device_bytes(printed, code);
    } else {
        put_glyph(code);
        printed += static_cast<char>(code);
    }
}

void byte_on_display(std::uint8_t code, std::string& printed) {
    if (line_echo().on) {
        echo_byte(code, printed);
        return;
    }
    line_echo().marked = false;  // a mark does not outlive the echo
    if (has_action(code))
        control_action(static_cast<ControlCode>(code));
    else
        put_glyph(code);
    append_device_bytes(printed, code);
}

}  // namespace

void display_byte(std::uint8_t code, std::string& printed) {
    take_over_screen();
    byte_on_display(code, printed);
    follow_output_position();
}

void display_text(std::string_view text) {
    if (text.empty())
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t count = text.size();
    take_over_screen();
    // Runs of ordinary characters go into the cells as whole row pieces; the
    // rest takes the byte-by-byte road.
    const bool echoing = line_echo().on;
    const auto ordinary = [echoing](std::uint8_t code) {
        return echoing ? code != byte_of(ControlCode::carriage_return) &&
                             code != byte_of(ControlCode::echo_marker)
                       : !has_action(code);
    };
    std::string not_printed;  // the printer takes nothing here (see the header)
    std::size_t i = 0;
    while (i < count) {
        if (ordinary(bytes[i]) && !(echoing && line_echo().marked)) {
            std::size_t end = i + 1;
            while (end < count && ordinary(bytes[end]))
                ++end;
            put_glyphs(bytes + i, end - i);
            i = end;
        } else {
            byte_on_display(bytes[i], not_printed);
            ++i;
        }
    }
    follow_output_position();
}
