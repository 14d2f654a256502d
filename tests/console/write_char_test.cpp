/*
 * Checks how written characters, line ends and control codes move the output position and change
 * the cells. Tests on EveryGeometry run once for each listed display size, the others on the
 * fixture's own display. They begin with clear_screen, which homes the position and blanks the
 * cells, so the expected spans name only what was written since. A full row leaves the position
 * one column past its end, 81 on 80 columns, and the next character takes the owed wrap. The last
 * group switches line_echo() on, where control codes become glyphs unless a byte 255 marks them.
 */
#include "console/line_editor.h"
#include "console/print.h"
#include "console/write_char.h"
#include "tests/console/screen_fixture.h"

namespace {

struct Geometry {
    int columns;
    int rows;
};
// The second and third sizes each change one dimension of the first, so a failure points to the
// width or to the height.
constexpr Geometry geometries[] = {{80, 25}, {40, 25}, {80, 50}};

class EveryGeometry : public Screen, public ::testing::WithParamInterface<Geometry> {
  protected:
    // Screen's constructor has already initialised the default display; start_on replaces that
    // with the parameter's size and initialises again.
    EveryGeometry() { start_on(GetParam().columns, GetParam().rows); }
    int width() const { return GetParam().columns; }
    // The window's bottom row; the label row lies directly below it.
    int bottom() const { return GetParam().rows - 1; }
};

INSTANTIATE_TEST_SUITE_P(Displays, EveryGeometry, ::testing::ValuesIn(geometries),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence forms such as 80x25.
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows);
                         });

}  // namespace

// A full row owes a wrap, and the line end after it uses up that wrap instead of adding a row.
// Three full lines therefore end on row 4, not row 7. An empty line owes nothing and moves down
// one row.
TEST_P(EveryGeometry, AFullRowAndItsLineEndLeaveNoEmptyRow) {
    clear_screen();
    print_text(letters(width()), true);
    print_text(letters(width(), 'B'), true);
    print_text(letters(width(), 'C'), true);
    EXPECT_EQ(position(), Position(4, 1));
    print_text("", true);
    EXPECT_EQ(position(), Position(5, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, letters(width()), 0x07},
                           {2, 1, letters(width(), 'B'), 0x07},
                           {3, 1, letters(width(), 'C'), 0x07}}));
}

TEST_P(EveryGeometry, OneCharacterMoreThanTheRowWrapsOntoTheNextRow) {
    clear_screen();
    // The first width() letters fill row 1; the extra one takes the wrap, lands on row 2, column
    // 1, and leaves the position on column 2.
    print_text(letters(width() + 1), false);
    EXPECT_EQ(position(), Position(2, 2));
    EXPECT_TRUE(screen_is(
        display, {' ', 0x07},
        {{1, 1, letters(width()), 0x07}, {2, 1, letters(width() + 1).substr(width()), 0x07}}));
}

TEST_P(EveryGeometry, ALineEndOnTheWindowBottomScrollsTheWindowOnly) {
    clear_screen();
    toggle_label_row();  // the label row holds something that must not move
    // Each row gets its own text, from "bx" on row 1, with the letters starting over at 'a' on row
    // 26. The bottom row is printed without a line end, so that nothing scrolls before new_line
    // below.
    for (int row = 1; row <= bottom(); ++row)
        print_text(std::string(1, static_cast<char>('a' + row % 26)) + "x", row < bottom());
    // Changed only now, so that the row blanked by the scroll, in 0x1F, stands out from the rows
    // moved up in 0x07.
    set_color(15, 1);
    new_line();
    EXPECT_EQ(position(), Position(bottom(), 1));
    std::vector<Span> expected;
    // Each row shows the text of the row below it: "cx" on row 1.
    for (int row = 1; row < bottom(); ++row)
        expected.push_back(
            {row, 1, std::string(1, static_cast<char>('a' + (row + 1) % 26)) + "x", 0x07});
    expected.push_back({bottom(), 1, blanks(width()), 0x1F});
    std::string labels;
    // Cutting to eight characters keeps the fields even: "1" gets seven blanks, "10" gets six.
    for (int field = 1; field <= width() / 8; ++field)
        labels += (std::to_string(field) + "        ").substr(0, 8);
    expected.push_back({bottom() + 1, 1, labels, 0x07});
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, expected));
}

TEST_P(EveryGeometry, AnEightyCharacterTitleLineTakesTheRowsItNeeds) {
    clear_screen();
    set_color(15, 1);
    print_text(letters(80), true);
    // One row on 80 columns, two on 40. Since 80 is a multiple of both widths, the last row is
    // full and its line end adds no empty row.
    const int rows_used = 80 / width();
    EXPECT_EQ(position(), Position(rows_used + 1, 1));
    std::vector<Span> expected;
    for (int row = 1; row <= rows_used; ++row)
        expected.push_back({row, 1, letters(80).substr((row - 1) * width(), width()), 0x1F});
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, expected));
}

TEST_F(Screen, TheWrapIsOwedUntilTheNextCharacter) {
    clear_screen();
    set_position(3, 80);
    write_char('X');
    // Column 81 records the owed wrap. Moving to row 4 at once would leave an empty row if a line
    // end came next.
    EXPECT_EQ(position(), Position(3, 81));
    EXPECT_EQ(columns_used(), 80);
    // The cursor waits on the last column while the wrap is owed.
    EXPECT_EQ(display_cursor(), Position(3, 80));
    write_char('Y');
    EXPECT_EQ(position(), Position(4, 2));
    EXPECT_EQ(display_cursor(), Position(4, 2));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{3, 80, "X", 0x07}, {4, 1, "Y", 0x07}}));
}

TEST_F(Screen, TheDisplayCursorFollowsAndIsHiddenAfterEveryWrite) {
    clear_screen();
    // Shown on purpose, so that the hiding by write_char can be seen.
    show_cursor(overwrite_cursor);
    EXPECT_TRUE(display.cursor().visible);
    write_char('A');
    EXPECT_FALSE(display.cursor().visible);
    EXPECT_FALSE(text_screen().cursor_visible);
    EXPECT_EQ(display_cursor(), Position(1, 2));
    // An owed wrap has no cell to show the cursor in, so it is clamped to column 80 while the
    // position keeps 81.
    set_position(1, 81);
    show_cursor(insert_cursor);
    EXPECT_EQ(display_cursor(), Position(1, 80));
    EXPECT_EQ(display.cursor().shape, insert_cursor);
    hide_cursor();
    EXPECT_FALSE(display.cursor().visible);
}

TEST_F(Screen, ALineEndFromTheLabelRowScrollsAndReturnsToTheWindowBottom) {
    clear_screen();
    write_text("top");
    // Row 25 is outside the window. The line end scrolls rows 1 to 24 and continues on row 24, so
    // "top" on row 1 is lost.
    set_position(25, 5);
    new_line();
    EXPECT_EQ(position(), Position(24, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));  // "top" scrolled away
}

TEST_F(Screen, ATextThatFitsTheRowGoesIntoTheCellsAsOneRun) {
    clear_screen();
    set_position(2, 11);
    // Read after the clear and the move, so that only the print is counted.
    const int before = display.write_calls;
    // Columns 11 to 80 are exactly 70 cells: the longest text that still fits, leaving the wrap
    // owed.
    print_text(letters(70), false);
    EXPECT_EQ(display.write_calls - before, 1);
    EXPECT_EQ(position(), Position(2, 81));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{2, 11, letters(70), 0x07}}));
}

// ---- The control codes ----------------------------------------------------

struct ControlCase {
    const char* rule;
    // Row and column, where column 81 means that the wrap is owed.
    Position from;
    std::uint8_t code;
    Position to;
};
// clang-format off
constexpr ControlCase control_cases[] = {
    {"home",                               {12, 40}, 11, {1, 1}},
    {"right",                              {5, 10},  28, {5, 11}},
    {"right from the last column",         {5, 80},  28, {6, 1}},
    {"right while the wrap is owed",       {5, 81},  28, {6, 1}},
    {"right at the window bottom's end",   {24, 80}, 28, {24, 80}},
    {"right at the label row's end",       {25, 80}, 28, {25, 80}},
    {"right along the label row",          {25, 3},  28, {25, 4}},
    {"left",                               {5, 10},  29, {5, 9}},
    {"left from column 1",                 {5, 1},   29, {4, 80}},
    {"left from the window top's column 1", {1, 1},  29, {1, 1}},
    {"left from the label row's column 1", {25, 1},  29, {25, 1}},
    {"left while the wrap is owed",        {5, 81},  29, {5, 80}},
    {"up",                                 {5, 10},  30, {4, 10}},
    {"up on the window top",               {1, 10},  30, {1, 10}},
    {"up on the label row",                {25, 10}, 30, {25, 10}},
    {"down",                               {5, 10},  31, {6, 10}},
    {"down on the window bottom",          {24, 10}, 31, {24, 10}},
    {"down on the label row",              {25, 10}, 31, {25, 10}},
    {"carriage return",                    {5, 10},  13, {6, 1}},
    {"line feed",                          {5, 10},  10, {6, 1}},
    {"bel leaves the position",            {5, 10},  7,  {5, 10}},
};
// clang-format on

TEST_F(Screen, CursorMovingCodesMoveTheOutputPositionAndWriteNothing) {
    // Moving right from column 80 and from an owed wrap both end on the next row's column 1, while
    // moving left from 81 gives the wrap up and stands on 80. At the end of the window or of the
    // label row the position stays instead of scrolling.
    for (const ControlCase& c : control_cases) {
        SCOPED_TRACE(c.rule);
        clear_screen();
        set_position(c.from.first, c.from.second);
        write_char(c.code);
        EXPECT_EQ(position(), c.to);
        EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
    }
}

TEST_F(Screen, BelSoundsTheDisplaysBeep) {
    clear_screen();
    write_char(7);
    EXPECT_EQ(display.beeps, 1);
    // The bell goes to the display alone; no byte 7 may reach standard output.
    EXPECT_EQ(host.stdout_bytes, "");
}

TEST_F(Screen, TabWritesAtLeastOneBlankUpToTheNextStop) {
    clear_screen();
    // Coloured, so that blanks written by the tab differ from cells it skipped, which stay 0x07.
    set_color(15, 1);
    write_text("ab\t|");  // blanks in columns 3..8
    set_position(2, 9);
    write_text("\t|");  // at a stop: a whole tab's width
    set_position(3, 80);
    write_text("\t|");  // the last column: one blank, then the wrap is owed
    EXPECT_EQ(position(), Position(4, 2));
    // The wrap leads to row 6 first, so row 5 stays empty: eight blanks, the bar in column 9, then
    // column 10.
    set_position(5, 81);
    write_text("\t|");  // an owed wrap is taken before the blanks
    EXPECT_EQ(position(), Position(6, 10));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, "ab      |", 0x1F},
                           {2, 9, "        |", 0x1F},
                           {3, 80, " ", 0x1F},
                           {4, 1, "|", 0x1F},
                           {6, 1, "        |", 0x1F}}));
}

TEST_F(Screen, FormFeedBlanksTheWindowRedrawsTheLabelRowAndGoesHome) {
    clear_screen();
    toggle_label_row();
    print_text("text", true);
    // 14 on 4 gives 0x4E. The labels were drawn in 0x07 before, so finding them in 0x4E shows that
    // they were drawn again.
    set_color(14, 4);
    write_char(12);
    EXPECT_EQ(position(), Position(1, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x4E},
                          {{25, 1,
                            "1       2       3       4       5       6       7       8    "
                            "   9       10      ",
                            0x4E}}));
}

TEST_F(Screen, OtherCodesBelowThirtyTwoShowAsGlyphs) {
    clear_screen();
    // Built from a list of characters because a plain string literal would end at the zero byte.
    // Without echo mode 255 is an ordinary glyph and marks nothing.
    const std::string glyphs = {'\x00', '\x01', '\x08', '\x15', '\x1B', '\x7F', '\xFF'};
    write_text(glyphs);
    // The same codes again one by one, since write_text and write_char must agree; the second set
    // follows the first on row 1.
    for (char code : glyphs)
        write_char(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, glyphs + glyphs, 0x07}}));
}

TEST_F(Screen, SkipToNextRowMovesTheOutputPositionOnly) {
    clear_screen();
    set_position(5, 30);
    skip_to_next_row();
    EXPECT_EQ(position(), Position(6, 1));
    // The display cursor stays behind on the old place until something else moves it.
    EXPECT_EQ(display_cursor(), Position(5, 30));
    // On the window bottom only the column changes, with no scroll; from the label row the
    // position goes back to row 24.
    set_position(24, 30);
    skip_to_next_row();
    EXPECT_EQ(position(), Position(24, 1));
    set_position(25, 30);
    skip_to_next_row();
    EXPECT_EQ(position(), Position(24, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}

// ---- Echo mode ------------------------------------------------------------

TEST_F(Screen, EchoModeShowsControlCodesAsGlyphsButTheLineEnd) {
    clear_screen();
    line_echo().on = true;
    write_text("a\x07\x09\x0A\x0B\x0C\x1C\x1D\x1E\x1F\x08z");
    EXPECT_EQ(display.beeps, 0);
    // Twelve bytes, twelve cells: tab, line feed and the cursor moves each take one column like a
    // letter.
    EXPECT_EQ(position(), Position(1, 13));
    write_char(13);
    EXPECT_EQ(position(), Position(2, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, "a\x07\x09\x0A\x0B\x0C\x1C\x1D\x1E\x1F\x08z", 0x07}}));
}

TEST_F(Screen, EchoModeMarkedBytesAct) {
    clear_screen();
    line_echo().on = true;
    // The position goes from 4 to 3 with the backspace, to 4 with the glyph of 255, stays there
    // for the marked 0x41, and reaches 2 after two moves left.
    write_text("abc");
    write_text("\xFF\x08");  // a marked backspace blanks the cell to the left
    EXPECT_EQ(position(), Position(1, 3));
    write_text("\xFF\xFF");  // a marked 255 is its glyph
    write_text("\xFF\x41");  // any other marked byte writes nothing
    EXPECT_EQ(position(), Position(1, 4));
    write_text("\xFF\x1D\xFF\x1D");  // marked moves act as in the table
    EXPECT_EQ(position(), Position(1, 2));
    set_position(3, 3);
    write_text("\xFF\x09");
    EXPECT_EQ(position(), Position(3, 9));
    write_text("\xFF\x07");
    EXPECT_EQ(display.beeps, 1);
    write_text("\xFF\x15");  // a marked 21 switches the labels
    EXPECT_TRUE(text_screen().label_row_on);
    set_position(2, 1);
    // The mark and its byte may come in separate calls, so the mark has to be remembered between
    // them.
    write_char(255);
    write_char(8);  // at column 1 a marked backspace does nothing
    EXPECT_EQ(position(), Position(2, 1));
    write_char(255);
    write_char(11);
    EXPECT_EQ(position(), Position(1, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, "ab\xFF", 0x07},
                           {25, 1,
                            "1       2       3       4       5       6       7       8  "
                            "     9       10      ",
                            0x07}}));
}

TEST_F(Screen, EchoModeMarkedBackspaceTakesBackTheLastColumn) {
    clear_screen();
    line_echo().on = true;
    set_position(7, 79);
    write_text("yz");
    EXPECT_EQ(position(), Position(7, 81));
    // The position goes from 81 to 80 and the "z" there is blanked. The owed wrap is dropped with
    // it, so the next character would go into column 80 again.
    write_text("\xFF\x08");
    EXPECT_EQ(position(), Position(7, 80));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{7, 79, "y", 0x07}}));
}
