// The console's text screen: one TextScreen record and the operations that
// draw on it through the platform's display.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/display.h"

// Bits 0-3 foreground, bits 4-6 background, bit 7 blink.
struct TextAttribute {
    std::uint8_t value = 0x07;
    bool operator==(const TextAttribute&) const = default;
};

// A foreground of 16..31 is colour - 16 blinking; a background of 8..15 shows
// as background - 8.
constexpr TextAttribute attribute_for(int foreground, int background) {
    return TextAttribute{static_cast<std::uint8_t>((foreground & 15) + 16 * (background & 7) +
                                                   (foreground >= 16 ? 128 : 0))};
}

struct TextScreen {
    std::uint8_t width = 80;          // columns: 80, or 40
    std::uint8_t height = 25;         // rows: 25, 43 or 50; the last is the label row
    std::uint8_t window_top = 1;      // first row of the text window
    std::uint8_t window_bottom = 24;  // last row of the text window, height - 1
    std::uint8_t row = 1;             // output row
    std::uint8_t column = 1;          // width + 1 once the last column is written: the wrap is owed
    std::uint8_t foreground = 7;      // 0..31; 16 and up blink
    std::uint8_t background = 0;      // 0..15; 8 and up show as background - 8
    TextAttribute attribute{0x07};    // given to every character written and every blank brought in
    bool label_row_on = false;        // the label row shows the key labels
    bool cursor_visible = false;      // the display cursor is shown (only while keys are awaited)
    bool printer_echo = false;        // every byte handled also goes to the printer

    // Start-up and take-over bookkeeping.
    std::uint8_t output_column = 1;  // stands in for column when standard output is redirected
    bool used = false;               // the take-over has happened
    bool mode_switch_scheduled = false;
    bool scroll_scheduled = false;
    DisplayMode start_mode{};    // the display's mode as found at start-up
    CursorState start_cursor{};  // the display's cursor as found at start-up
};

TextScreen& text_screen();
void reset_text_screen();

// Reads the display's mode and cursor at start-up; draws nothing.
void init_screen();
// Whether the take-over has happened: only then has restore_screen work to do.
bool screen_used();
// Gives the display back at the end: start-up mode (if it was switched),
// palette, label row off, cursor shown. Does nothing if the screen was never
// used. The display's own release() is the run-time frame's to call.
void restore_screen();

void clear_screen();
// Each value may be left out; at least one must be given. Refusals raise
// error 5 and change nothing.
void set_color(std::optional<int> foreground, std::optional<int> background);

// Columns already used on the current line: column - 1, or the output column
// counter - 1 while standard output is redirected.
int columns_used();
int screen_width();
// Stores the output position and places the display cursor there.
void set_position(int row, int column);
// Column 1 of the next row, without writing, scrolling or moving the cursor.
void skip_to_next_row();
void toggle_label_row();

// The display cursor at the output position in the given shape, or hidden.
void show_cursor(CursorShape shape);
void hide_cursor();
// The beep: BEL on standard output when it is redirected, the display's otherwise.
void beep();
