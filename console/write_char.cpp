// The character writer: the ten control codes that act (has_action names
// them, control_action does what each one does), the line end and the scroll
// of the text window, the owed wrap, echo mode, the redirected standard output
// and the printer echo.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/text_screen.h"
#include "console/text_screen_internal.h"
#include "console/write_char.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/device_errors.h"
#include "runtime/end_road.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

constexpr std::uint8_t bel = 7, tab = 9, line_feed = 10, home = 11, form_feed = 12,
                       carriage_return = 13, erase_line_key = 21, cursor_right = 28,
                       cursor_left = 29, cursor_up = 30, cursor_down = 31, backspace = 8,
                       echo_marker = 255;

Display& display() { return *platform().display; }

// Codes that act rather than show when the line editor is not echoing.
bool has_action(std::uint8_t code) {
    switch (code) {
    case bel:
    case tab:
    case line_feed:
    case home:
    case form_feed:
    case carriage_return:
    case cursor_right:
    case cursor_left:
    case cursor_up:
    case cursor_down:
        return true;
    default:
        return false;
    }
}

// Whether the bytes being written now are part of the editing echo, which
// stays on the display and never reaches the printer.
bool editing_echo() {
    const TextScreen& screen = text_screen();
    return screen.echo_mode && !screen.line_copy;
}

bool printer_takes_output() {
    const TextScreen& screen = text_screen();
    if (!screen.printer_echo)
        return false;
    // A redirected standard output is not the console, so the printer sees
    // only the copy of an accepted line.
    if (run_state().stdout_redirected)
        return screen.line_copy;
    return !editing_echo();
}

// After the screen has its bytes: a missing printer is "Device I/O error",
// any other failure the error of its errno. A printer that takes nothing
// gives way to a pending stop: the Break ends the run, not the wait.
void send_to_printer(std::string_view bytes) {
    if (bytes.empty())
        return;
    Host& host = *platform().host;
    host.watch_for_stop(stop_event_recorded);
    const int failure = host.write_printer(bytes);
    if (failure == Host::no_printer)
        raise_error(device_io_error);
    if (failure == Host::printer_stopped) {
        poll_break();
        raise_error(device_error_for_errno(EAGAIN));  // the stop was not the poll's to take
    }
    if (failure != 0)
        raise_error(device_error_for_errno(failure));
}

// The output bytes a handled byte stands for: the line end as CR LF.
void append_output(std::string& out, std::uint8_t code) {
    if (code == carriage_return || code == line_feed)
        out += "\r\n";
    else
        out += static_cast<char>(code);
}

// ---- The display side ----------------------------------------------------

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

void control_action(std::uint8_t code) {
    TextScreen& screen = text_screen();
    switch (code) {
    case bel:
        beep();
        break;
    case tab:
        // Blanks as ordinary characters, so an owed wrap is taken first.
        do
            put_glyph(' ');
        while ((screen.column - 1) % 8 != 0);
        break;
    case line_feed:
    case carriage_return:
        line_end();
        break;
    case home:
        screen.row = screen.window_top;
        screen.column = 1;
        break;
    case form_feed:
        blank_window();
        draw_label_row();
        screen.row = screen.window_top;
        screen.column = 1;
        break;
    case cursor_right:
        if (screen.column < screen.width) {
            ++screen.column;
        } else if (screen.row < screen.window_bottom) {
            ++screen.row;
            screen.column = 1;
        }
        break;
    case cursor_left:
        if (screen.column > 1) {
            --screen.column;
        } else if (screen.row > screen.window_top && screen.row != screen.height) {
            --screen.row;
            screen.column = screen.width;
        }
        break;
    case cursor_up:
        if (screen.row != screen.window_top && screen.row != screen.height)
            --screen.row;
        break;
    case cursor_down:
        if (screen.row < screen.window_bottom)
            ++screen.row;
        break;
    default:
        break;
    }
}

// Echo mode: everything shows as its glyph but the line end; 255 marks the
// byte after it, which then acts. Appends what the printer would get.
void echo_on_display(std::uint8_t code, std::string& printed) {
    TextScreen& screen = text_screen();
    if (!screen.marked) {
        if (code == echo_marker) {
            screen.marked = true;
        } else if (code == carriage_return) {
            line_end();
            append_output(printed, code);
        } else {
            put_glyph(code);
            printed += static_cast<char>(code);
        }
        return;
    }
    screen.marked = false;
    if (code == echo_marker) {
        put_glyph(code);
    } else if (code == backspace) {
        if (screen.column > 1) {
            --screen.column;
            const std::uint8_t blank = ' ';
            display().write_cells(screen.row, screen.column, &blank, 1, screen.attribute.value);
        }
    } else if (code == bel || (code >= tab && code <= carriage_return) ||
               (code >= cursor_right && code <= cursor_down)) {
        control_action(code);
    } else if (code == erase_line_key) {
        toggle_label_row();
        return;
    } else {
        return;
    }
    append_output(printed, code);
}

void write_on_display(std::uint8_t code, std::string& printed) {
    if (text_screen().echo_mode) {
        echo_on_display(code, printed);
        return;
    }
    text_screen().marked = false;  // a mark does not outlive the echo
    if (has_action(code))
        control_action(code);
    else
        put_glyph(code);
    append_output(printed, code);
}

// ---- The redirected side -------------------------------------------------

// The counter stops at its top rather than wrap round: a line that long
// fits nothing more either way.
void count_output_column(int columns) {
    TextScreen& screen = text_screen();
    screen.output_column = static_cast<std::uint8_t>(std::min(columns, 255));
}

// Appends the bytes standard output gets for one byte; counts its columns.
// The byte 0 is neither written nor counted; nothing else acts.
void to_standard_output(std::uint8_t code, std::string& out) {
    TextScreen& screen = text_screen();
    if (screen.echo_mode) {
        // The copy of an accepted line: its 255 markers are not part of it.
        if (!screen.marked && code == echo_marker) {
            screen.marked = true;
            return;
        }
        screen.marked = false;
    }
    if (code == 0)
        return;
    append_output(out, code);
    if (code == carriage_return || code == line_feed || code == home || code == form_feed)
        count_output_column(1);
    else if (code == tab)
        count_output_column((screen.output_column - 1) / 8 * 8 + 9);
    else
        count_output_column(screen.output_column + 1);
}

// The transcript cannot be written: the run ends. A reader that went away
// ends it quietly, as a filter ends; any other failure is reported as the
// device error it is. That report goes to standard output too, which most
// likely takes it no better, so its reason goes to standard error as well.
[[noreturn]] void standard_output_failed(int error) {
    if (error == EPIPE)
        end_on_lost_reader();
    const MessageId id = device_error_for_errno(error);
    const char* text = find_message(static_cast<MessageId>(0x1000 | id));
    std::string reason = "torvanex: standard output: ";
    reason += text ? text : "Device I/O error";
    reason += " (";
    reason += std::strerror(error);
    reason += ")\n";
    platform().host->write_stderr(reason);
    raise_error(id);
}

bool goes_to_standard_output() { return run_state().stdout_redirected && !editing_echo(); }

}  // namespace

void write_standard_output(std::string_view bytes) {
    if (const int failure = platform().host->write_stdout(bytes); failure != 0)
        standard_output_failed(failure);
}

void write_char(std::uint8_t code) {
    std::string bytes;
    if (goes_to_standard_output()) {
        to_standard_output(code, bytes);
        if (!bytes.empty())
            write_standard_output(bytes);
    } else {
        take_over_screen();
        write_on_display(code, bytes);
        follow_output_position();
    }
    if (printer_takes_output())
        send_to_printer(bytes);
}

void write_text(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t count = text.size();
    if (printer_takes_output()) {
        // The printer is tried after each byte is on the screen: a failure
        // leaves the rest of the text unwritten, as it would byte by byte.
        for (std::size_t i = 0; i < count; ++i)
            write_char(bytes[i]);
        return;
    }
    if (goes_to_standard_output()) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i)
            to_standard_output(bytes[i], out);
        if (!out.empty())
            write_standard_output(out);
        return;
    }
    if (count == 0)
        return;
    take_over_screen();
    // Runs of ordinary characters go into the cells as whole row pieces; the
    // rest takes the byte-by-byte road.
    const bool echoing = text_screen().echo_mode;
    const auto ordinary = [echoing](std::uint8_t code) {
        return echoing ? code != carriage_return && code != echo_marker : !has_action(code);
    };
    std::string not_printed;  // the printer takes nothing here (see above)
    std::size_t i = 0;
    while (i < count) {
        if (ordinary(bytes[i]) && !(echoing && text_screen().marked)) {
            std::size_t end = i + 1;
            while (end < count && ordinary(bytes[end]))
                ++end;
            put_glyphs(bytes + i, end - i);
            i = end;
        } else {
            write_on_display(bytes[i], not_printed);
            ++i;
        }
    }
    follow_output_position();
}

void new_line() { write_char(carriage_return); }
