/*
 * Brings the console window up to date with the cells MemoryDisplay holds. The constructor settles
 * the size and records why a window cannot be used; from then on present() does the drawing. It
 * compares each cell, as shown_cell() turns it out, with the copy in shown_ and writes only rows
 * that differ. blink_timeout() and blink_tick() work as a pair around the keyboard's wait: the
 * first says how long to sleep, the second flips the phase and presents again.
 */
#include "platform/windows/windows_display.h"

#include <algorithm>

#include "platform/windows/windows_glyphs.h"

namespace {

constexpr std::uint8_t blink_bit = 0x80;
// The VGA's blink: each phase lasts 16 frames at 70 Hz.
constexpr ULONGLONG blink_phase_ms = 229;

// Without a console: the PC's own 80 by 25.
DisplayMode geometry(const WindowsConsole& console) {
    DisplayMode mode;
    if (!console.has_output())
        return mode;
    const int columns = console.window_columns();
    const int rows = console.window_rows();
    // A window of 132 by 43 gives 80 by 43, and one of 60 by 30 gives 40 by 25. A window too small
    // still gets a size here; the constructor then marks it unusable.
    mode.columns = columns >= 80 ? 80 : 40;
    mode.rows = (rows == 43 || rows == 50) ? rows : 25;
    return mode;
}

// The share of the cell a cursor of these scan lines fills from below, in
// per cent, as the console takes it (1 to 100).
DWORD cursor_size(CursorShape shape) {
    const int lines = std::clamp(shape.end_line - shape.start_line + 1, 1, 8);
    return static_cast<DWORD>(std::max(lines * 100 / 8, 1));
}

}  // namespace

WindowsDisplay::WindowsDisplay(WindowsConsole& console)
    : MemoryDisplay(geometry(console).columns, geometry(console).rows), console_(console),
      window_columns_(console.window_columns()), window_rows_(console.window_rows()) {
    // Without a console the window counts as 0 by 0, which the checks below would take for a
    // window too small; unusable_ stays empty instead.
    if (!console.has_output())
        return;
    if (window_columns_ < 40)
        unusable_ = "the console window has " + std::to_string(window_columns_) +
                    " columns; the display needs at least 40";
    else if (window_rows_ < 24)
        unusable_ = "the console window has " + std::to_string(window_rows_) +
                    " rows; the display needs at least 24";
}

bool WindowsDisplay::usable(std::string& reason) const {
    if (unusable_.empty())
        return true;
    reason = unusable_;
    return false;
}

// The requested mode is ignored and the present one handed back, so the size stays the one shown_
// was laid out for at the first present().
void WindowsDisplay::set_mode(DisplayMode) { MemoryDisplay::set_mode(mode()); }

void WindowsDisplay::load_palette() {
    MemoryDisplay::load_palette();
    console_.load_pc_palette();
}

void WindowsDisplay::beep() {
    if (console_.has_output()) {
        DWORD written = 0;
        WriteConsoleW(console_.output(), L"\a", 1, &written, nullptr);
    }
}

CHAR_INFO WindowsDisplay::shown_cell(Cell cell) const {
    CHAR_INFO shown{};
    shown.Char.UnicodeChar = console_glyph(cell.character);
    // Attribute 0x9E blinks: it is shown as 0x1E, and in the off phase as 0x11, the foreground
    // taking the background's colour 1.
    WORD attribute = cell.attribute & ~blink_bit;
    if ((cell.attribute & blink_bit) && blink_off_)
        attribute = (attribute & 0xF0) | ((attribute >> 4) & 0x07);
    shown.Attributes = attribute;
    return shown;
}

void WindowsDisplay::present() {
    if (!console_.has_output() || !unusable_.empty())
        return;
    console_.take_output();
    const DisplayMode shape = mode();
    const int columns = shape.columns;
    const int rows = std::min(shape.rows, window_rows_);
    const COORD origin = console_.window_origin();
    if (!drawn_once_) {
        // The window outside the display is blanked once.
        const DWORD area = static_cast<DWORD>(window_columns_);
        // Row by row, because a fill runs on along the buffer's rows and the buffer may be wider
        // than the window.
        for (int row = 0; row < window_rows_; ++row) {
            DWORD done = 0;
            const COORD at{origin.X, static_cast<SHORT>(origin.Y + row)};
            FillConsoleOutputCharacterW(console_.output(), L' ', area, at, &done);
            FillConsoleOutputAttribute(console_.output(), 0x07, area, at, &done);
        }
        // The copy starts as the blanks just filled in, so rows of plain blanks in attribute 0x07
        // need no write.
        shown_.assign(static_cast<std::size_t>(columns * rows), CHAR_INFO{});
        for (CHAR_INFO& c : shown_) {
            c.Char.UnicodeChar = L' ';
            c.Attributes = 0x07;
        }
        drawn_once_ = true;
    }
    std::vector<CHAR_INFO> line(static_cast<std::size_t>(columns));
    bool blinking = false;
    int last_text_row = 0;
    for (int row = 1; row <= rows; ++row) {
        bool changed = false;
        for (int column = 1; column <= columns; ++column) {
            const Cell c = cell(row, column);
            blinking = blinking || (c.attribute & blink_bit) != 0;
            if (c.character != ' ' && c.character != 0 && c.character != 0xFF)
                last_text_row = row;
            line[column - 1] = shown_cell(c);
            CHAR_INFO& before = shown_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
            if (before.Char.UnicodeChar != line[column - 1].Char.UnicodeChar ||
                before.Attributes != line[column - 1].Attributes) {
                before = line[column - 1];
                changed = true;
            }
        }
        if (!changed)
            continue;
        // Both corners are inclusive, hence the - 1: 80 columns from X 0 end at 79.
        SMALL_RECT region{origin.X, static_cast<SHORT>(origin.Y + row - 1),
                          static_cast<SHORT>(origin.X + columns - 1),
                          static_cast<SHORT>(origin.Y + row - 1)};
        WriteConsoleOutputW(console_.output(), line.data(), {static_cast<SHORT>(columns), 1},
                            {0, 0}, &region);
    }
    // The timer starts only when blinking begins. Restarting it at each update would let frequent
    // updates put off the next phase again and again.
    if (blinking && !blinking_)
        next_blink_ = GetTickCount64() + blink_phase_ms;
    blinking_ = blinking;
    // Rows count from 1, so adding the last text row gives the row below it: with the origin at
    // 100 and text down to row 5 (buffer row 104), the cursor ends at 105. With no text it is the
    // window's top row.
    console_.set_end_cursor_row(origin.Y + last_text_row);

    const CursorState now = cursor();
    if (!cursor_shown_once_ || now.visible != shown_cursor_.visible ||
        now.shape != shown_cursor_.shape) {
        CONSOLE_CURSOR_INFO info{cursor_size(now.shape), now.visible ? TRUE : FALSE};
        SetConsoleCursorInfo(console_.output(), &info);
    }
    if (!cursor_shown_once_ || now.row != shown_cursor_.row || now.column != shown_cursor_.column) {
        // The cursor may stand on a row the window does not show: row 25 in a window of 24 goes to
        // row 24.
        const int row = std::clamp(now.row, 1, rows);
        const int column = std::clamp(now.column, 1, columns);
        SetConsoleCursorPosition(console_.output(), {static_cast<SHORT>(origin.X + column - 1),
                                                     static_cast<SHORT>(origin.Y + row - 1)});
    }
    shown_cursor_ = now;
    cursor_shown_once_ = true;
}

DWORD WindowsDisplay::blink_timeout() const {
    if (!blinking_)
        return INFINITE;
    const ULONGLONG now = GetTickCount64();
    // The difference is at most one phase, so it fits a DWORD; a phase already due gives 0 and the
    // wait returns at once.
    return now >= next_blink_ ? 0 : static_cast<DWORD>(next_blink_ - now);
}

void WindowsDisplay::blink_tick() {
    if (!blinking_ || GetTickCount64() < next_blink_)
        return;
    blink_off_ = !blink_off_;
    // Counted from now and not from the missed deadline, so a late tick flips the phase once
    // instead of catching up.
    next_blink_ = GetTickCount64() + blink_phase_ms;
    present();
}

void WindowsDisplay::release() {
    // The last screen as it is meant, blinking cells shown.
    blink_off_ = false;
    // Before give_back(), since present() takes the output and sets the row where the cursor is to
    // end.
    present();
    console_.give_back();
}
