#include "platform/posix/posix_display.h"

#include <algorithm>

#include "platform/posix/locale_glyphs.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminfo_flag.h"

namespace {

// The secondary device attributes' type number tmux answers with ('T').
constexpr int tmux_type = 84;

struct TerminalFacts {
    int columns = 80;
    int rows = 25;
    TerminalTraits traits;
    bool addressable = true;  // the terminal can place its cursor
};

// TERM=dumb, or an entry without cursor addressing, names a terminal that
// can only write lines. TERM unset or unknown to terminfo: the usual
// xterm-compatible terminal is assumed, as most terminals are one.
bool places_cursor(const std::string& term) {
    if (term == "dumb")
        return false;
    return terminfo_has_string(term, "cup").value_or(true);
}

TerminalFacts read_terminal(const PosixTerminal& terminal) {
    TerminalFacts facts;
    if (!terminal.has_terminal())
        return facts;
    int columns = 0, rows = 0;
    // A terminal that does not tell its size is taken as the PC's.
    if (terminal.window_size(columns, rows) && columns > 0 && rows > 0) {
        facts.columns = columns;
        facts.rows = rows;
    }
    facts.traits.glyphs = glyph_form_for_locale(terminal.utf8());
    facts.traits.truecolor = terminal.truecolor();
    facts.traits.linux_console = terminal.term() == "linux";
    facts.traits.erase_fills = !terminal.dumb() && terminfo_flag(terminal.term(), "bce");
    facts.addressable = places_cursor(terminal.term());
    return facts;
}

}  // namespace

DisplayGeometry display_geometry(int columns, int rows) {
    DisplayGeometry g;
    g.width = columns >= 80 ? 80 : 40;
    g.height = (rows == 25 || rows == 43 || rows == 50) ? rows : 25;
    if (columns < 40) {
        g.usable = false;
        g.reason = "the terminal has " + std::to_string(columns) +
                   " columns; the display needs at least 40";
    } else if (rows < 24) {
        g.usable = false;
        g.reason =
            "the terminal has " + std::to_string(rows) + " rows; the display needs at least 24";
    }
    return g;
}

namespace {

ScreenRenderer make_renderer(const PosixTerminal& terminal, DisplayGeometry& geometry) {
    TerminalFacts facts = read_terminal(terminal);
    geometry = display_geometry(facts.columns, facts.rows);
    if (!facts.addressable) {
        geometry.usable = false;
        geometry.reason = "the terminal (TERM=" + terminal.term() +
                          ") cannot place its cursor; the display needs one that can";
    }
    return ScreenRenderer(geometry.width, geometry.height, facts.traits, facts.columns, facts.rows);
}

}  // namespace

PosixDisplay::PosixDisplay(PosixTerminal& terminal)
    : terminal_(terminal), renderer_(make_renderer(terminal, geometry_)) {
    // Leftover text beside the display would look like part of it.
    renderer_.blank_outside();
}

bool PosixDisplay::usable(std::string& reason) const {
    if (geometry_.usable)
        return true;
    reason = geometry_.reason;
    return false;
}

bool PosixDisplay::headless() const { return !terminal_.has_terminal(); }

void PosixDisplay::add_private_mode(int mode, bool on_while_running, bool terminal_default) {
    renderer_.add_private_mode(mode, on_while_running, terminal_default);
}

void PosixDisplay::add_sequences(std::string_view set_up, std::string_view restore) {
    renderer_.add_sequences(set_up, restore);
}

void PosixDisplay::forget_cursor_and_colours() { renderer_.forget_cursor_and_colours(); }

DisplayMode PosixDisplay::mode() { return DisplayMode{true, geometry_.width, geometry_.height}; }

void PosixDisplay::set_mode(DisplayMode) {
    renderer_.fill(1, 1, geometry_.height, geometry_.width, 0x07);
    renderer_.place_cursor(1, 1);
}

CursorState PosixDisplay::cursor() {
    if (!start_read_) {
        start_read_ = true;
        CursorState start;
        // The user's shape goes back through the restore bytes, not the console.
        start.shape_valid = false;
        if (terminal_.has_terminal() && terminal_.reads_keys() && !terminal_.dumb() && query_) {
            // The answer must not echo, and must arrive before a line is complete.
            terminal_.take();
            const TerminalAnswers answers = query_();
            if (answers.position) {
                start.row = std::clamp(answers.position->first, 1, geometry_.height);
                start.column = std::clamp(answers.position->second, 1, geometry_.width);
            }
            // tmux paints erased cells in the current background and knows
            // ECH, whatever its terminfo entry says.
            if (answers.type == tmux_type)
                renderer_.set_erase_fills(true);
            if (answers.cursor_style >= 0)
                renderer_.set_user_cursor_style(answers.cursor_style);
            // Brackets around each update only where the terminal says it
            // holds them: elsewhere they are bytes for nothing.
            if (answers.synchronized_updates == 1 || answers.synchronized_updates == 2)
                renderer_.set_synchronized_updates(true);
        }
        renderer_.set_cursor(start);
    }
    return renderer_.cursor();
}

void PosixDisplay::place_cursor(int row, int column) { renderer_.place_cursor(row, column); }
void PosixDisplay::show_cursor(CursorShape shape) { renderer_.show_cursor(shape); }
void PosixDisplay::hide_cursor() { renderer_.hide_cursor(); }

void PosixDisplay::write_cells(int row, int column, const std::uint8_t* characters,
                               std::size_t count, std::uint8_t attribute) {
    renderer_.write_cells(row, column, characters, count, attribute);
}

void PosixDisplay::scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) {
    renderer_.scroll_up(top, left, bottom, right, attribute);
}

void PosixDisplay::fill(int top, int left, int bottom, int right, std::uint8_t attribute) {
    renderer_.fill(top, left, bottom, right, attribute);
}

void PosixDisplay::beep() { renderer_.beep(); }

Cell PosixDisplay::cell(int row, int column) { return renderer_.cell(row, column); }

void PosixDisplay::take_back_after_stop() {
    // The stop handler gave the terminal back to the shell, restore bytes and
    // all: everything the terminal was set to is gone.
    if (!terminal_.continued.exchange(false))
        return;
    terminal_.take();  // the keys are read in raw mode again, drawn or not
    if (!taken_over_)
        return;
    renderer_.forget_terminal();
    taken_over_ = false;  // the set-up goes out again
}

void PosixDisplay::follow_resize() {
    if (!terminal_.resized.exchange(false))
        return;
    int columns = 0, rows = 0;
    if (terminal_.window_size(columns, rows) && columns > 0 && rows > 0)
        renderer_.set_terminal_size(columns, rows);
    else
        renderer_.forget_terminal();
}

void PosixDisplay::publish_restore_bytes() {
    terminal_.set_restore_bytes(renderer_.restore_bytes());
}

void PosixDisplay::present() {
    if (released_ || !terminal_.has_terminal())
        return;
    take_back_after_stop();
    follow_resize();
    std::string update;
    if (!renderer_.render(update))
        return;  // nothing to show: the terminal stays untouched
    std::string out;
    if (!taken_over_) {
        terminal_.take();
        out = renderer_.set_up_bytes();
        taken_over_ = true;
    }
    // In place before the bytes that need undoing go out.
    if (renderer_.take_restore_changed())
        publish_restore_bytes();
    out += update;
    terminal_.write_all(out);
}

void PosixDisplay::release() {
    if (released_)
        return;
    released_ = true;
    if (!terminal_.has_terminal())
        return;
    take_back_after_stop();
    follow_resize();
    std::string update;
    bool drew = renderer_.render(update, true);
    if (drew || taken_over_) {
        std::string out;
        if (!taken_over_) {  // drawn but never shown, or stopped and continued since
            terminal_.take();
            out = renderer_.set_up_bytes();
            taken_over_ = true;
        }
        out += update;
        out += renderer_.restore_bytes(false);  // the last update is complete
        terminal_.write_all(out);
        terminal_.set_restore_bytes("");  // sent just now
    }
    terminal_.give_back();
}
