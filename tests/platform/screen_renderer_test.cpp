// The terminal display's bytes, fed into a real terminal emulator: after any
// sequence of display operations the emulator must show exactly the cells.
#include "platform/posix/screen_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/printers.h"
#include "tests/support/terminal_emulator.h"

namespace {

// The two sizes are independent: 80x25 on 80x24 hides the display's last row, while 40x25 on 60x30
// leaves columns and rows that belong to no cell. Tests also build this with braces, so the order
// of the members matters.
struct Terminal {
    const char* name;
    int width, height;  // the display
    int columns, rows;  // the terminal
    TerminalTraits traits;
};

// These initializers go by position: the glyph form, then truecolor, and bce as the third flag.
// Only bce_synchronized gives a fourth flag; the others take its default. A member inserted in the
// middle would shift the meaning of them all.
constexpr TerminalTraits plain{GlyphTable::Form::utf8, false, false, false};
constexpr TerminalTraits bce{GlyphTable::Form::utf8, false, false, true};
constexpr TerminalTraits truecolor_bce{GlyphTable::Form::utf8, true, false, true};
constexpr TerminalTraits ascii{GlyphTable::Form::ascii, false, false, false};
constexpr TerminalTraits linux_narrow{GlyphTable::Form::utf8_narrow, false, true, true};
constexpr TerminalTraits bce_synchronized{GlyphTable::Form::utf8, false, false, true, true};

// Each entry runs through all 60 seeds of the random test, so one more line here costs 60 more
// sequences of 80 steps.
const Terminal terminals[] = {
    {"80x25, bce", 80, 25, 80, 25, bce},
    {"80x25, bce, synchronized updates", 80, 25, 80, 25, bce_synchronized},
    {"80x25, no bce", 80, 25, 80, 25, plain},
    {"80x25, truecolor", 80, 25, 80, 25, truecolor_bce},
    {"80x25, ascii", 80, 25, 80, 25, ascii},
    {"40x25 on 60x30", 40, 25, 60, 30, bce},
    {"80x25 on 80x24", 80, 25, 80, 24, bce},
    {"80x50, no bce", 80, 50, 80, 50, plain},
    {"80x43 on 100x43, linux", 80, 43, 100, 43, linux_narrow},
};

// The two blank bytes come first because they are blank in every form. After that the ascii form
// replaces every byte, and the narrow form only those cp437_ambiguous names.
char32_t expected_glyph(std::uint8_t byte, GlyphTable::Form form) {
    if (byte == 0x00 || byte == 0xFF)
        return U' ';
    if (form == GlyphTable::Form::ascii ||
        (form == GlyphTable::Form::utf8_narrow && cp437_ambiguous(byte)))
        return static_cast<char32_t>(cp437_ascii_stand_in(byte));
    return cp437_code_point(byte);
}

// Packs the colour as 0xRRGGBB to match the emulator's value: 170, 85, 0 becomes 0xAA5500.
std::uint32_t rgb_of(int number) {
    Rgb c = pc_colour(number);
    return static_cast<std::uint32_t>(c.red) << 16 | c.green << 8 | c.blue;
}

// Every cell of the display that the terminal shows: character, colours,
// blink (on a blank, blink shows nothing and erasing does not keep it).
::testing::AssertionResult shows_every_cell(const ScreenRenderer& screen,
                                            const TerminalEmulator& emulator, const Terminal& t) {
    // Only the part that display and terminal share: for 80x25 on 80x24 that is rows 1 to 24. What
    // lies outside the display is left to the tests that care about it.
    for (int r = 1; r <= std::min(t.height, t.rows); ++r) {
        for (int c = 1; c <= std::min(t.width, t.columns); ++c) {
            Cell want = screen.cell(r, c);
            EmulatedCell got = emulator.cell(r, c);
            char32_t glyph = expected_glyph(want.character, t.traits.glyphs);
            // The low four bits are the foreground, the next three the background, the top one
            // blink: 0x8E is foreground 14 on background 0, blinking.
            int fg = want.attribute & 15, bg = (want.attribute >> 4) & 7;
            // With truecolor the cell must have been set by RGB value; an indexed colour fails
            // even if it would look the same.
            bool colours_ok = t.traits.truecolor ? got.rgb && got.foreground_rgb == rgb_of(fg) &&
                                                       got.background_rgb == rgb_of(bg)
                                                 : got.foreground == ansi_colour_index(fg) &&
                                                       got.background == ansi_colour_index(bg);
            bool blink_ok = glyph == U' ' || got.blink == ((want.attribute & 0x80) != 0);
            if (got.character != glyph || !colours_ok || !blink_ok)
                return ::testing::AssertionFailure()
                       << "cell " << r << "," << c << ": wants byte " << int(want.character)
                       << " attribute " << int(want.attribute) << ", shows U+" << std::hex
                       << std::uint32_t(got.character) << std::dec << " fg " << got.foreground
                       << " bg " << got.background << " blink " << got.blink;
        }
    }
    // The position counts only for a visible cursor; a hidden one may be left wherever the last
    // write ended.
    const CursorState& cursor = screen.cursor();
    if (emulator.cursor_visible() != cursor.visible)
        return ::testing::AssertionFailure() << "cursor visibility " << emulator.cursor_visible();
    if (cursor.visible) {
        // The renderer may hold a position the terminal doesn't have: column 81 of an 80-column
        // display is expected at 80, and row 25 on a 24-row terminal at 24.
        int row = std::clamp(cursor.row, 1, std::min(t.height, t.rows));
        int column = std::clamp(cursor.column, 1, std::min(t.width, t.columns));
        if (emulator.cursor_row() != row || emulator.cursor_column() != column)
            return ::testing::AssertionFailure()
                   << "cursor at " << emulator.cursor_row() << "," << emulator.cursor_column()
                   << ", wanted " << row << "," << column;
    }
    return ::testing::AssertionSuccess();
}

// Display operations as the console issues them, at random: runs of any byte,
// window scrolls, clears, rectangles, cursor moves and shapes.
class RandomConsole {
  public:
    // The screen is held by reference and must outlive this object. A seed repeats its sequence
    // with the same standard library; another library's distribution may draw other numbers.
    RandomConsole(ScreenRenderer& screen, unsigned seed) : screen_(screen), random_(seed) {}

    // Both ends are included, so pick(0, 3) has four outcomes.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::uint8_t attribute() {
        // Mostly the few attributes a program uses, sometimes any.
        static constexpr std::uint8_t common[] = {0x07, 0x1F, 0x0F, 0x8E, 0x0C, 0x03, 0x05};
        // Three times in four. The 6 is the last index of the seven entries above and must change
        // with them.
        if (pick(0, 3) > 0)
            return common[pick(0, 6)];
        return static_cast<std::uint8_t>(pick(0, 255));
    }

    void step() {
        int w = screen_.width(), h = screen_.height();
        // The repeated cases are weights: of twelve equal draws four write text and two scroll the
        // window, while each other operation gets one.
        switch (pick(0, 11)) {
        case 0:
        case 1:
        case 2:
        case 3: {  // a run of text
            int row = pick(1, h), column = pick(1, w);
            // Keeps the run within its row: from column 78 of 80 it is one to three cells long.
            int count = pick(1, w - column + 1);
            std::vector<std::uint8_t> text(static_cast<std::size_t>(count));
            // One run in three takes any byte, so control codes and both blank bytes get into the
            // cells as well.
            bool printable = pick(0, 2) > 0;
            for (auto& b : text)
                b = static_cast<std::uint8_t>(printable ? pick(32, 126) : pick(0, 255));
            screen_.write_cells(row, column, text.data(), text.size(), attribute());
            break;
        }
        case 4:
        case 5:  // the window scrolls, once or several times
            // Down to row h - 1 only: the last row is the label row and stays put. Each scroll
            // draws its own attribute, so the new lines may differ in colour.
            for (int n = pick(1, 3); n > 0; --n)
                screen_.scroll_up(1, 1, h - 1, w, attribute());
            break;
        case 6: {  // a rectangle scrolls
            // The second edge is picked from the first one on, so a rectangle is never empty,
            // though it may be a single cell.
            int top = pick(1, h), bottom = pick(top, h);
            int left = pick(1, w), right = pick(left, w);
            screen_.scroll_up(top, left, bottom, right, attribute());
            break;
        }
        case 7:  // the screen is cleared
            // Two fills with separately drawn attributes, so the label row can end up in another
            // colour than the window above it.
            screen_.fill(1, 1, h - 1, w, attribute());
            screen_.fill(h, 1, h, w, attribute());
            break;
        case 8: {  // a rectangle is blanked
            int top = pick(1, h), bottom = pick(top, h);
            int left = pick(1, w), right = pick(left, w);
            screen_.fill(top, left, bottom, right, attribute());
            break;
        }
        case 9:
            // One column past the edge is included on purpose: the renderer has to bring it back
            // onto the screen.
            screen_.place_cursor(pick(1, h), pick(1, w + 1));
            break;
        case 10:
            if (pick(0, 1))
                screen_.show_cursor(pick(0, 1) ? overwrite_cursor : insert_cursor);
            else
                screen_.hide_cursor();
            break;
        case 11:
            // A beep changes no cell, so the comparison after it shows whether its output disturbs
            // the picture or the cursor.
            screen_.beep();
            break;
        }
    }

  private:
    ScreenRenderer& screen_;
    std::mt19937 random_;
};

TEST(ScreenRenderer, TheEmulatorShowsTheCellsAfterRandomOperations) {
    for (const Terminal& t : terminals) {
        SCOPED_TRACE(t.name);
        for (unsigned seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            ScreenRenderer screen(t.width, t.height, t.traits, t.columns, t.rows);
            TerminalEmulator emulator(t.columns, t.rows);
            RandomConsole console(screen, seed);
            emulator.feed(screen.set_up_bytes());
            // Draws every cell once. Cells never drawn keep what the terminal had, and the
            // comparison below, which looks at all of them, wouldn't hold for those.
            screen.fill(1, 1, t.height, t.width, 0x07);  // the program's first clear
            screen.hide_cursor();
            for (int step = 0; step < 80; ++step) {
                console.step();
                // Renders after about one step in six, so that several operations pile up and have
                // to be merged into one update.
                if (console.pick(0, 5) != 0)
                    continue;
                if (console.pick(0, 15) == 0) {
                    // Stopped and continued: restored, set up again, repainted.
                    emulator.feed(screen.restore_bytes());
                    // After the restore the terminal no longer shows what was last sent. Without
                    // this the next render would send only the differences from a picture that is
                    // gone.
                    screen.forget_terminal();
                    emulator.feed(screen.set_up_bytes());
                }
                std::string bytes;
                screen.render(bytes);
                emulator.feed(bytes);
                ASSERT_TRUE(shows_every_cell(screen, emulator, t)) << "after step " << step;
            }
        }
    }
}

TEST(ScreenRenderer, NoCellByteReachesTheTerminalAsAControlCode) {
    for (const TerminalTraits& traits : {bce, ascii}) {
        ScreenRenderer screen(80, 25, traits, 80, 25);
        std::uint8_t all[256];
        for (int b = 0; b < 256; ++b)
            all[b] = static_cast<std::uint8_t>(b);
        screen.fill(1, 1, 25, 80, 0x07);
        screen.hide_cursor();
        // Four rows of 64 bytes: byte 0x80, for instance, is the first cell of row 3.
        for (int row = 0; row < 4; ++row)
            screen.write_cells(row + 1, 1, all + 64 * row, 64, 0x07);
        std::string bytes;
        screen.render(bytes);
        // Only the renderer's own ESC sequences, and the CR, LF and BS of its
        // cursor moves: no other C0 byte, no DEL.
        for (unsigned char b : bytes) {
            // DEL lies above 0x20 and would pass this test, so the assertion excludes it
            // separately.
            bool allowed = b >= 0x20 || b == 0x1B || b == '\r' || b == '\n' || b == '\b';
            ASSERT_TRUE(allowed && b != 0x7F) << "byte " << int(b);
        }
        // And valid UTF-8 without a C1 control (0x80-0x9F as code points).
        for (std::size_t i = 0; i < bytes.size();) {
            auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                ++i;
                continue;
            }
            // Any byte from 0x80 up is a failure in the ascii form, before any decoding.
            ASSERT_TRUE(traits.glyphs != GlyphTable::Form::ascii);
            // Three bytes are enough: the characters of code page 437 all lie below U+10000.
            int length = b >= 0xE0 ? 3 : 2;
            // Below 0xC2 a byte is either a continuation without a lead or the lead of an overlong
            // form.
            ASSERT_GE(b, 0xC2);
            // The lead byte gives its low bits and each further byte adds six: E2 96 88 goes from
            // 0x2 through 0x96 to 0x2588.
            char32_t cp = length == 2 ? (b & 0x1F) : (b & 0x0F);
            for (int k = 1; k < length; ++k)
                cp = cp << 6 | (bytes[i + k] & 0x3F);
            ASSERT_FALSE(cp >= 0x80 && cp <= 0x9F);
            i += static_cast<std::size_t>(length);
        }
        TerminalEmulator emulator(80, 25);
        // Bytes that pass the checks above must still draw the right picture, so the same output
        // goes to the emulator.
        emulator.feed(screen.set_up_bytes() + bytes);
        EXPECT_TRUE(shows_every_cell(screen, emulator, {"all bytes", 80, 25, 80, 25, traits}));
    }
}

TEST(ScreenRenderer, SendsTheFullSgrStateOfEachAttribute) {
    struct Case {
        std::uint8_t attribute;
        TerminalTraits traits;
        const char* sgr;
    };
    // clang-format off
    const Case cases[] = {
        {0x07, bce, "\x1b[0;37;40m"},            // light grey on black: not the default colours
        {0x1F, bce, "\x1b[0;97;44m"},            // white on blue: PC blue is ANSI 4
        {0x8E, bce, "\x1b[0;5;93;40m"},          // blinking yellow: bright as 9x, never bold
        {0x0C, bce, "\x1b[0;91;40m"},            // light red: PC 12 is bright ANSI 1
        {0x06, bce, "\x1b[0;33;40m"},            // brown is ANSI 3
        {0x06, truecolor_bce, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},  // and exactly AA5500
    };
    // clang-format on
    for (const Case& c : cases) {
        // An integer, because a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.attribute));
        ScreenRenderer screen(80, 25, c.traits, 80, 25);
        std::uint8_t x = 'x';
        screen.write_cells(3, 3, &x, 1, c.attribute);
        std::string bytes;
        screen.render(bytes);
        // The x must follow the sequence directly. Each expected sequence starts with 0, a reset,
        // so the colours don't depend on what was sent before.
        EXPECT_NE(bytes.find(std::string(c.sgr) + "x"), std::string::npos) << bytes;
    }
}

TEST(ScreenRenderer, AnUnchangedScreenSendsNothing) {
    for (const bool synchronized : {true, false}) {
        SCOPED_TRACE(synchronized ? "synchronized updates" : "no synchronized updates");
        ScreenRenderer screen(80, 25, synchronized ? bce_synchronized : bce, 80, 25);
        std::string bytes;
        EXPECT_FALSE(screen.render(bytes));  // never drawn: the terminal keeps its text
        screen.fill(1, 1, 25, 80, 0x1F);
        EXPECT_TRUE(screen.render(bytes));
        // One update, bracketed only where the terminal has the mode.
        EXPECT_EQ(bytes.starts_with("\x1b[?2026h"), synchronized) << bytes;
        EXPECT_EQ(bytes.ends_with("\x1b[?2026l"), synchronized) << bytes;
        // Without the mode, the number must appear nowhere in the bytes, not just be missing at
        // the two ends.
        EXPECT_EQ(bytes.find("2026", 1) != std::string::npos, synchronized) << bytes;
        // A stop in the middle of an update would leave the terminal holding its output back, so
        // the restore ends the update before anything else.
        EXPECT_EQ(screen.restore_bytes().starts_with("\x1b[?2026l"), synchronized);
        std::string again;
        // The same fill again leaves each cell as it was: render must report false and add
        // nothing, not even an empty pair of brackets.
        screen.fill(1, 1, 25, 80, 0x1F);
        EXPECT_FALSE(screen.render(again));
        EXPECT_EQ(again, "");
    }
}

TEST(ScreenRenderer, LeavesUndrawnCellsAndBlanksOutsideTheDisplayOnce) {
    ScreenRenderer screen(40, 25, bce, 60, 30);
    TerminalEmulator emulator(60, 30);
    // The shell's leftover text, everywhere.
    std::string leftover;
    // Fills all 60 columns of each of the 30 rows, so a z that remains proves the renderer left
    // that cell alone.
    for (int r = 1; r <= 30; ++r)
        leftover += "\x1b[" + std::to_string(r) + ";1H" + std::string(60, 'z');
    emulator.feed(leftover);
    std::uint8_t text[] = {'h', 'i'};
    screen.write_cells(2, 5, text, 2, 0x1F);
    screen.blank_outside();
    std::string bytes = screen.set_up_bytes();
    screen.render(bytes);
    emulator.feed(bytes);
    EXPECT_EQ(emulator.cell(2, 5).character, U'h');
    EXPECT_EQ(emulator.cell(2, 6).character, U'i');
    EXPECT_EQ(emulator.cell(2, 4).character, U'z');  // never drawn: still the shell's
    EXPECT_EQ(emulator.cell(25, 40).character, U'z');
    for (int r = 1; r <= 30; ++r) {
        // Column 41 is the first one right of the 40-column display and 60 the terminal's last;
        // row 26, checked after the loop, is the first one below it.
        EXPECT_EQ(emulator.cell(r, 41).character, U' ') << r;
        EXPECT_EQ(emulator.cell(r, 60).character, U' ') << r;
        EXPECT_EQ(emulator.cell(r, 60).background, -1) << r;  // in the terminal's own colours
    }
    EXPECT_EQ(emulator.cell(26, 1).character, U' ');
    std::string again;
    // The request to blank the outside is used up by the first render; otherwise it would be sent
    // with each update.
    EXPECT_FALSE(screen.render(again));
}

TEST(ScreenRenderer, SendsAWindowScrollAsAScrollOfTheRegion) {
    for (const TerminalTraits& traits : {bce, plain}) {
        ScreenRenderer screen(80, 25, traits, 80, 25);
        TerminalEmulator emulator(80, 25);
        screen.hide_cursor();
        // Each row has its own number and is filled up with dots, so no row can pass for its
        // neighbour and a redraw would be expensive.
        for (int r = 1; r <= 25; ++r) {
            std::string line = "line " + std::to_string(r);
            line.resize(80, '.');
            screen.write_cells(r, 1, reinterpret_cast<const std::uint8_t*>(line.data()), 80, 0x0F);
        }
        std::string bytes = screen.set_up_bytes();
        screen.render(bytes);
        emulator.feed(bytes);
        screen.scroll_up(1, 1, 24, 80, 0x0F);
        // Both scrolls happen before the render, which therefore has to send a move by two lines.
        screen.scroll_up(1, 1, 24, 80, 0x0F);
        std::string scroll;
        screen.render(scroll);
        emulator.feed(scroll);
        // The scrolling region is rows 1 to 24, which keeps row 25 out of the movement.
        EXPECT_NE(scroll.find("\x1b[1;24r"), std::string::npos);
        // Two new blank lines at most, not the 24 rows again.
        EXPECT_LT(scroll.size(), 220u) << scroll.size();
        EXPECT_TRUE(shows_every_cell(screen, emulator, {"scroll", 80, 25, 80, 25, traits}));
        EXPECT_EQ(emulator.cell(25, 6).character, U'2');  // the label row stays
        // The region has to be reset on the way out, or the shell would go on scrolling within 24
        // rows.
        EXPECT_NE(screen.restore_bytes().find("\x1b[r"), std::string::npos);
    }
}

TEST(ScreenRenderer, DrawsInPlaceWhatAScrollWouldOnlyMoveBack) {
    // Rows that repeat every three, as "Redo from start" leaves them: a
    // scroll by three brings back what the rows show already.
    const std::string lines[3] = {"Enter a Value:abc", "", "Redo from start"};
    // Clears the row first, since the text covers only its own length; the empty line is nothing
    // but this clear.
    auto draw = [](ScreenRenderer& screen, int row, const std::string& text) {
        screen.fill(row, 1, row, 80, 0x0F);
        screen.write_cells(row, 1, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                           0x0F);
    };
    for (const TerminalTraits& traits : {bce, plain}) {
        ScreenRenderer screen(80, 25, traits, 80, 25);
        TerminalEmulator emulator(80, 25);
        screen.hide_cursor();
        screen.fill(1, 1, 25, 80, 0x0F);
        for (int r = 1; r <= 24; ++r)
            draw(screen, r, lines[(r - 1) % 3]);
        std::string bytes = screen.set_up_bytes();
        screen.render(bytes);
        emulator.feed(bytes);
        // Rows 4 to 24 move up to 1 to 21 and look the same there, because the pattern repeats
        // every three rows. Only the three new rows at the bottom remain to be drawn.
        for (int i = 0; i < 3; ++i)
            screen.scroll_up(1, 1, 24, 80, 0x0F);
        // Fourteen characters are "Enter a Value:" without its "abc", so in the end the screen
        // differs from the one sent in just three cells, columns 15 to 17 of row 22.
        draw(screen, 22, lines[0].substr(0, 14));  // the row 24 had before, cut short
        draw(screen, 23, lines[1]);
        draw(screen, 24, lines[2]);
        std::string update;
        screen.render(update);
        emulator.feed(update);
        // A region scroll would be correct too, but it would move 24 rows and then draw the bottom
        // three again; the picture alone couldn't tell the two apart, so the bytes are checked.
        EXPECT_EQ(update.find("\x1b[1;24r"), std::string::npos) << "a scroll: " << update;
        EXPECT_LT(update.size(), 40u) << update;
        EXPECT_TRUE(shows_every_cell(screen, emulator, {"repeat", 80, 25, 80, 25, traits}));
    }
}

TEST(ScreenRenderer, RepaintsWhatFitsAfterEachResize) {
    ScreenRenderer screen(80, 25, bce, 80, 25);
    TerminalEmulator emulator(80, 25);
    RandomConsole console(screen, 99);
    emulator.feed(screen.set_up_bytes());
    screen.fill(1, 1, 25, 80, 0x1F);
    screen.hide_cursor();
    struct Size {
        int columns, rows;
    };
    // Smaller both ways, larger both ways, one row short, and finally the display's own size; each
    // step starts from what the one before left.
    for (Size size : {Size{60, 20}, Size{100, 30}, Size{80, 24}, Size{80, 25}}) {
        SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
        for (int step = 0; step < 40; ++step)
            console.step();
        // Brings the terminal up to date at the old size first, so that the render after the
        // resize has only the resize to answer for.
        std::string bytes;
        screen.render(bytes);
        emulator.feed(bytes);
        emulator.resize(size.columns, size.rows);  // and the terminal keeps what it likes
        // The renderer isn't told of this text, so it can't find it by comparing cells: the new
        // size alone must make it repaint. Column 85 exists only on the terminal of 100 columns.
        emulator.feed("\x1b[3;1Hstray text the terminal reflowed\x1b[2;85Hbeside");
        screen.set_terminal_size(size.columns, size.rows);
        // render appends to the string, so without this the old update would be fed a second time.
        bytes.clear();
        screen.render(bytes);
        emulator.feed(bytes);
        const Terminal shown{"resized", 80, 25, size.columns, size.rows, bce};
        ASSERT_TRUE(shows_every_cell(screen, emulator, shown));
        // Only the 100x30 terminal has cells outside the 80x25 display; there the stray text must
        // have been blanked.
        for (int r = 1; r <= size.rows; ++r)
            for (int c = 1; c <= size.columns; ++c)
                if (r > 25 || c > 80) {
                    ASSERT_EQ(emulator.cell(r, c).character, U' ') << r << "," << c;
                }
    }
}

TEST(ScreenRenderer, ShapesTheCursorPerTerminal) {
    struct Case {
        TerminalTraits traits;
        CursorShape shape;
        int user_style;  // what the terminal answered; -1: nothing
        const char* bytes;
        const char* restore;
    };
    // clang-format off
    const Case cases[] = {
        {bce, overwrite_cursor, -1, "\x1b[3 q", "\x1b[0 q"},          // underline
        {bce, insert_cursor, -1, "\x1b[1 q", "\x1b[0 q"},             // no half block: block
        {bce, overwrite_cursor, 6, "\x1b[3 q", "\x1b[6 q"},           // the user's steady bar
        {bce, insert_cursor, 2, "\x1b[1 q", "\x1b[2 q"},              // the user's steady block
        {linux_narrow, overwrite_cursor, -1, "\x1b[?2c", "\x1b[?0c"}, // the console's underline
        {linux_narrow, insert_cursor, -1, "\x1b[?4c", "\x1b[?0c"},    // its lower half
    };
    // clang-format on
    for (const Case& c : cases) {
        ScreenRenderer screen(80, 25, c.traits, 80, 25);
        // With -1 the setter isn't called, and the restore then falls back to style 0, the
        // terminal's own default.
        if (c.user_style >= 0)
            screen.set_user_cursor_style(c.user_style);
        // Before any shape was sent there is nothing to put back, so a program that never shows
        // its cursor leaves the user's alone.
        EXPECT_EQ(screen.restore_bytes().find(c.restore), std::string::npos);  // never changed
        screen.place_cursor(5, 30);
        screen.show_cursor(c.shape);
        std::string bytes;
        screen.render(bytes);
        EXPECT_NE(bytes.find(std::string(c.bytes)), std::string::npos);
        EXPECT_NE(bytes.find("\x1b[5;30H"), std::string::npos);
        // Showing the cursor has changed what the restore must contain, and the flag tells the
        // caller to fetch those bytes again.
        EXPECT_TRUE(screen.take_restore_changed());
        EXPECT_NE(screen.restore_bytes().find(c.restore), std::string::npos);
        std::string same;
        screen.show_cursor(c.shape);
        EXPECT_FALSE(screen.render(same));  // the same shape is not sent twice
    }
}

TEST(ScreenRenderer, LeavesTheCursorBelowTheLastTextOnEveryWayOut) {
    struct Case {
        const char* name;
        int text_row;  // the lowest row with text; 0: none
        bool mid_update;
        int cursor_row;  // where the restore leaves it, at column 1
        int scrolled;    // lines the restore scrolls off the top
        int rows = 25;   // the terminal's, after a resize where not 25
    };
    // The expected row is the one below the lowest text, so text on row 3 gives 4 and no text
    // gives 1. With text on the terminal's last row there is no row below, so the restore scrolls
    // one line to make it.
    const Case cases[] = {
        {"text on row 3, the cursor left on row 10", 3, false, 4, 0},
        {"text on the text window's last row", 24, false, 25, 0},
        // The display's last row is the label row: the restore blanks it, and
        // it counts as no text; nothing scrolls away.
        {"labels on the label row", 25, false, 1, 0},
        {"a signal in the middle of an update", 12, true, 13, 0},
        {"blanks only", 0, false, 1, 0},
        {"text on the last row of a terminal resized to 20 rows", 20, false, 20, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRenderer screen(80, 25, bce, 80, 25);
        TerminalEmulator emulator(80, 25);
        // Coloured blanks over the whole display: they must not count as text, whatever their
        // background.
        screen.fill(1, 1, 25, 80, 0x1F);
        const std::uint8_t text[] = "*Break*";
        // Seven cells, without the string's terminating zero. The row 0 of the blank case writes
        // nothing.
        if (c.text_row)
            screen.write_cells(c.text_row, 1, text, 7, 0x1F);
        // Away from every expected place, so the cursor can't end up right by having been left
        // where it was.
        screen.place_cursor(10, 40);
        screen.show_cursor(overwrite_cursor);
        std::string bytes = screen.set_up_bytes();
        screen.render(bytes);
        if (c.rows != 25) {  // the last text's row stays; the terminal's last row moves
            emulator.feed(bytes);
            bytes.clear();
            // Takes the flag the first render raised, so the check further down sees whether the
            // resize raised it again.
            screen.take_restore_changed();
            emulator.resize(80, c.rows);
            screen.set_terminal_size(80, c.rows);
            screen.render(bytes);
        }
        // Half the bytes stand for output cut off by a signal, perhaps inside an escape sequence;
        // the restore must work from there, and is told so by its argument.
        if (c.mid_update)
            bytes.resize(bytes.size() / 2);
        EXPECT_TRUE(screen.take_restore_changed());
        bytes += screen.restore_bytes(c.mid_update);
        emulator.feed(bytes);
        EXPECT_EQ(emulator.cursor_row(), c.cursor_row);
        EXPECT_EQ(emulator.cursor_column(), 1);
        // Text scrolled off the top is lost from the screen, so this must be 0 except where the
        // last row was taken.
        EXPECT_EQ(emulator.lines_scrolled_off(), c.scrolled);
        // After a cut the text may not have been sent yet. Otherwise it has moved up by the
        // scrolled lines, from row 20 to 19 in the resized case, and on the label row it is
        // blanked.
        if (c.text_row && !c.mid_update) {
            EXPECT_EQ(emulator.cell(c.text_row - c.scrolled, 1).character,
                      c.text_row == 25 ? U' ' : U'*');
        }
    }
}

}  // namespace
