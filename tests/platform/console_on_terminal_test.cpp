// The console drawing through the terminal display's bytes into a real
// terminal emulator: after random console operations, the emulator shows
// exactly the console's cells.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "console/print.h"
#include "console/text_screen.h"
#include "console/write_char.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "platform/posix/screen_renderer.h"
#include "tests/support/memory_platform.h"
#include "tests/support/terminal_emulator.h"

namespace {

// The terminal display's cells and bytes, with the emulator as its terminal.
class EmulatedTerminalDisplay : public Display {
  public:
    // The screen is 80 or 40 columns by 25, 43 or 50 rows, whatever the terminal measures: an 80
    // by 24 terminal gets an 80 by 25 screen, whose last row has no place in the emulator. The
    // set-up bytes go in before anything is drawn, so later output from render builds on them.
    EmulatedTerminalDisplay(int columns, int rows, TerminalTraits traits)
        : screen(columns >= 80 ? 80 : 40, rows == 43 || rows == 50 ? rows : 25, traits, columns,
                 rows),
          emulator(columns, rows) {
        emulator.feed(screen.set_up_bytes());
    }
    DisplayMode mode() override { return DisplayMode{true, screen.width(), screen.height()}; }
    // The size is settled in the constructor, so a mode request changes nothing and mode() keeps
    // reporting the screen's own size.
    void set_mode(DisplayMode) override {}
    CursorState cursor() override { return screen.cursor(); }
    void place_cursor(int row, int column) override { screen.place_cursor(row, column); }
    void show_cursor(CursorShape shape) override { screen.show_cursor(shape); }
    void hide_cursor() override { screen.hide_cursor(); }
    void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                     std::uint8_t attribute) override {
        screen.write_cells(row, column, characters, count, attribute);
    }
    void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) override {
        screen.scroll_up(top, left, bottom, right, attribute);
    }
    void fill(int top, int left, int bottom, int right, std::uint8_t attribute) override {
        screen.fill(top, left, bottom, right, attribute);
    }
    void load_palette() override {}
    void beep() override { screen.beep(); }
    // The drawing calls change only the screen's cells; after set-up, bytes reach the emulator
    // here. A comparison is therefore meaningful only straight after this call.
    void present() override {
        std::string bytes;
        screen.render(bytes);
        emulator.feed(bytes);
    }
    void release() override {}
    Cell cell(int row, int column) override { return screen.cell(row, column); }

    ScreenRenderer screen;
    TerminalEmulator emulator;
};

::testing::AssertionResult shows_the_cells(EmulatedTerminalDisplay& d, int rows) {
    // Rows and columns count from 1. The minimum leaves out screen rows the terminal lacks: a
    // 25-row screen on a 24-row terminal is checked through row 24.
    for (int r = 1; r <= std::min(d.screen.height(), rows); ++r) {
        for (int c = 1; c <= d.screen.width(); ++c) {
            Cell want = d.cell(r, c);
            // Characters 0 and 0xFF both show as blanks, so a space is expected for either.
            EmulatedCell got = d.emulator.cell(r, c);
            char32_t glyph = want.character == 0 || want.character == 0xFF
                                 ? U' '
                                 : cp437_code_point(want.character);
            // The attribute holds the foreground in bits 0 to 3, the background in bits 4 to 6 and
            // blink in bit 7: 0x9E is colour 14 on colour 1, blinking. Blink is not compared on a
            // blank, where there is no glyph to see it on, but both colours still are.
            bool same = got.character == glyph &&
                        got.foreground == ansi_colour_index(want.attribute & 15) &&
                        got.background == ansi_colour_index((want.attribute >> 4) & 7) &&
                        (glyph == U' ' || got.blink == ((want.attribute & 0x80) != 0));
            if (!same)
                return ::testing::AssertionFailure()
                       << "cell " << r << "," << c << " holds " << int(want.character) << "/"
                       << int(want.attribute) << ", shows U+" << std::hex
                       << std::uint32_t(got.character) << std::dec << " " << got.foreground << "/"
                       << got.background << (got.blink ? " blink" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

struct Geometry {
    // The terminal's size, which may differ from the size of the screen drawn on it.
    int columns, rows;
    TerminalTraits traits;
};

TEST(ConsoleOnTerminal, TheEmulatorShowsTheConsolesCells) {
    const Geometry geometries[] = {
        {80, 25, TerminalTraits{GlyphTable::Form::utf8, false, false, true}},
        {80, 25, TerminalTraits{GlyphTable::Form::utf8, false, false, false}},
        {40, 25, TerminalTraits{GlyphTable::Form::utf8, false, false, true}},
        {80, 50, TerminalTraits{GlyphTable::Form::utf8, false, false, true}},
        {80, 24, TerminalTraits{GlyphTable::Form::utf8, false, false, true}},
    };
    for (const Geometry& g : geometries) {
        for (unsigned seed = 1; seed <= 25; ++seed) {
            SCOPED_TRACE(std::to_string(g.columns) + "x" + std::to_string(g.rows) + " seed " +
                         std::to_string(seed));
            reset_all_records();
            EmulatedTerminalDisplay display(g.columns, g.rows, g.traits);
            MemoryKeyboard keyboard;
            MemoryHost host;
            install_platform(&display, &keyboard, &host);
            // Both ends of pick's range are included. The fixed seed lets a failing run be
            // repeated with the same compiler and standard library.
            std::mt19937 random(seed);
            auto pick = [&](int low, int high) {
                return std::uniform_int_distribution<int>(low, high)(random);
            };
            init_screen();
            clear_screen();  // cells never drawn show the terminal's own text: none here
            for (int step = 0; step < 120; ++step) {
                // Texts take three of the ten values and the other operations one each.
                switch (pick(0, 9)) {
                case 0:
                    clear_screen();
                    break;
                case 1:
                    set_color(pick(0, 31), pick(0, 15));
                    break;
                case 2:
                case 3:
                case 4: {  // texts, some longer than a row
                    std::string text(static_cast<std::size_t>(pick(0, 100)), 'x');
                    for (char& ch : text)
                        ch = static_cast<char>(pick(32, 126));
                    print_text(text, pick(0, 1) == 1);
                    break;
                }
                case 5:  // any byte, control codes included
                    write_char(static_cast<std::uint8_t>(pick(0, 255)));
                    break;
                case 6:
                    // A whole number times a power of two gives zero and either sign, with sizes
                    // from about 9.3e-10 to about 1.07e12.
                    print_number(std::ldexp(pick(-1000, 1000), pick(-30, 30)), true);
                    break;
                case 7:
                    toggle_label_row();
                    break;
                case 8:
                    // The limits are read at each step, so the position fits the window as the
                    // earlier operations left it.
                    set_position(pick(1, text_screen().window_bottom), pick(1, screen_width()));
                    break;
                case 9:
                    if (pick(0, 1))
                        show_cursor(pick(0, 1) ? overwrite_cursor : insert_cursor);
                    else
                        hide_cursor();
                    break;
                }
                // About one step in seven presents, so a single render has to cover anything from
                // one operation to a long run of them.
                if (pick(0, 6) == 0) {
                    display.present();
                    ASSERT_TRUE(shows_the_cells(display, g.rows)) << "after step " << step;
                }
            }
            // Covers the operations since the last random present.
            display.present();
            ASSERT_TRUE(shows_the_cells(display, g.rows));
            // The display, keyboard and host are locals of this iteration, so their pointers are
            // withdrawn before they are destroyed.
            install_platform(nullptr, nullptr, nullptr);
        }
    }
    reset_all_records();
}

}  // namespace
