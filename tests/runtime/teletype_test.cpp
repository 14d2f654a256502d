/*
 * These tests check where the run time's own texts land: in the display's cells, or on standard
 * output when that is redirected or nothing has been drawn. Two places are followed throughout,
 * the display's cursor, which the teletype moves, and position(), where the console prints next. A
 * plain teletype write leaves position() alone, while an error report and the key wait bring it
 * below their text. Most tests print something first, write through the teletype, and compare the
 * whole screen with the expected spans.
 */
#include "runtime/teletype.h"

#include "calculator/main_sequence.h"
#include "console/print.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/error_report.h"
#include "runtime/message_table.h"
#include "runtime/wait_any_key.h"
#include "tests/console/screen_fixture.h"

namespace {

// Standard output is the terminal: the run time's texts go into the cells.
class Teletype : public Screen {
  protected:
    Teletype() {
        run_state().break_checking = true;
        poll_break();  // the keyboard handler is in place, as after the first step
    }

    // Gives the display's cursor in the type of position(), so that the two can be compared with
    // the same expected value.
    Position display_cursor_now() {
        CursorState cursor = display.cursor();
        return {cursor.row, cursor.column};
    }
};

const std::string hit_any_key = "Hit any key to return to system";

std::string report_line(std::uint16_t offset) {
    char address[16];
    std::snprintf(address, sizeof address, "%04X:%04X", calculator_code_segment, offset);
    return std::string("Input past end of file in line 1 of module TORVANEX at address ") + address;
}

}  // namespace

TEST_F(Teletype, PutsTheReportIntoTheCellsBelowTheOutputPositionInTheirColours) {
    set_color(15, 1);
    clear_screen();
    print_text("Enter a Value:", false);
    const std::uint16_t offset = step_code_offset(14) + 7;
    write_error_report(input_past_end_error, calculator_module(),
                       {calculator_code_segment, offset});
    // The report starts with a line end, which leaves the prompt's row, and closes with another:
    // text in row 2, cursor in row 3. The key wait does the same from there, so row 3 stays blank,
    // its text is in row 4 and the cursor ends in row 5.
    EXPECT_EQ(display_cursor_now(), Position(3, 1));
    EXPECT_EQ(position(), Position(3, 1));
    keyboard.type({'q', 0x10});
    wait_any_key();
    // Colour 15 on 1 is the attribute 1 * 16 + 15 = 0x1F; the texts take it over from the screen.
    EXPECT_TRUE(screen_is(display, {' ', 0x1F},
                          {{1, 1, "Enter a Value:", 0x1F},
                           {2, 1, report_line(offset), 0x1F},
                           {4, 1, hit_any_key, 0x1F}}));
    EXPECT_EQ(display_cursor_now(), Position(5, 1));
    EXPECT_EQ(position(), Position(5, 1));
    EXPECT_EQ(host.stdout_bytes, "");
    EXPECT_GE(display.presents, 1) << "the terminal was not brought up to date before the wait";
}

TEST_F(Teletype, WritesBreakAtTheOutputPositionAndTheKeyWaitOnTheNextRow) {
    clear_screen();
    print_text("abc", false);
    keyboard.type({'q', 0x10});
    EXPECT_EQ(exit_code_of([] {
                  record_stop_event();
                  poll_break();
              }),
              0);
    wait_any_key();  // what the end road does next
    EXPECT_TRUE(
        screen_is(display, {' ', 0x07}, {{1, 1, "abc*Break*", 0x07}, {2, 1, hit_any_key, 0x07}}));
    EXPECT_EQ(display_cursor_now(), Position(3, 1));
}

TEST_F(Teletype, StartsOnTheNextRowWhenTheConsoleOwesAWrap) {
    clear_screen();
    print_text(letters(80), false);
    // Column 81 stands for a wrap that is owed: the row is full, but the console has not moved on
    // yet.
    EXPECT_EQ(position(), Position(1, 81));
    write_message(break_message);
    EXPECT_TRUE(
        screen_is(display, {' ', 0x07}, {{1, 1, letters(80), 0x07}, {2, 1, "*Break*", 0x07}}));
    EXPECT_EQ(display_cursor_now(), Position(2, 8));
    teletype_write("\r\n");
    EXPECT_EQ(display_cursor_now(), Position(3, 1)) << "the owed wrap was taken twice";
}

TEST_F(Teletype, AReportLongerThanItsRowLeavesTheOutputPositionBelowAllOfIt) {
    // Standard input ended at the title screen's prompt: 85 characters.
    const std::string report =
        "Input past end of file in line No line number in module TORVANEX at address 1A2F:0137";
    clear_screen();
    print_text("< Press Enter to Continue >? ", false);
    write_error_report(
        input_past_end_error, calculator_module(),
        {calculator_code_segment, static_cast<std::uint16_t>(step_code_offset(9) + 7)});
    // 80 of the 85 characters fill row 2 and five go to row 3, so the closing line end leads to
    // row 4. Counting the report as one row would give row 3.
    EXPECT_EQ(display_cursor_now(), Position(4, 1));
    EXPECT_EQ(position(), Position(4, 1)) << "the next output would overwrite the report's tail";
    keyboard.type({'q', 0x10});
    wait_any_key();
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, "< Press Enter to Continue >? ", 0x07},
                           {2, 1, report.substr(0, 80), 0x07},
                           {3, 1, report.substr(80), 0x07},
                           {5, 1, hit_any_key, 0x07}}));
    EXPECT_EQ(display_cursor_now(), Position(6, 1));
    EXPECT_EQ(position(), Position(6, 1));
}

TEST_F(Teletype, ScrollsTheTextWindowAndLeavesTheLabelRowAlone) {
    clear_screen();
    const std::uint8_t label[] = {'L', 'A', 'B', 'E', 'L'};
    display.write_cells(25, 1, label, 5, 0x70);
    // Rows 1 to 23 get the letters b to x, and the line end after x leaves the output position in
    // row 24, the last row of the text window.
    for (int row = 1; row < 24; ++row)
        print_text(std::string(1, static_cast<char>('a' + row)), true);
    set_color(14, 4);
    print_text("last", false);  // row 24, in yellow on red
    teletype_write("\r\nX\r\n");
    // As on the PC, the blank row that comes in takes the colours of the cell
    // under the cursor, and the characters keep their cells' colours.
    std::vector<Span> expected;
    // Two line ends in row 24 scroll twice: b and c are gone, d is in row 1 and x in row 21, and
    // "last" has moved from row 24 to row 22.
    for (int row = 1; row < 22; ++row)
        expected.push_back({row, 1, std::string(1, static_cast<char>('a' + row + 2)), 0x07});
    expected.push_back({22, 1, "last", 0x4E});
    // The blanks are written out because they are yellow on red; left out, they would be expected
    // in the default 0x07.
    expected.push_back({23, 1, "X" + blanks(79), 0x4E});
    expected.push_back({24, 1, blanks(80), 0x4E});
    expected.push_back({25, 1, "LABEL", 0x70});
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, expected));
    EXPECT_EQ(display_cursor_now(), Position(24, 1));
    // The cursor is in column 1 already, so no further row is skipped and nothing scrolls; only
    // the output position follows the cursor.
    skip_to_next_row();
    EXPECT_EQ(position(), Position(24, 1));
}

TEST_F(Teletype, WrapsAtOnceAfterTheLastColumnAndActsOnBellAndBackspace) {
    clear_screen();
    set_position(5, 79);
    teletype_write("ab");
    // The b fills column 80 and the cursor is in row 6 at once. Unlike the console, the teletype
    // never owes a wrap.
    EXPECT_EQ(display_cursor_now(), Position(6, 1));
    // The backspace only moves the cursor, and the d then replaces the c in column 1. The bell
    // sounds and takes no cell.
    teletype_write("c\bd\a");
    EXPECT_EQ(display.beeps, 1);
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{5, 79, "ab", 0x07}, {6, 1, "d", 0x07}}));
    EXPECT_EQ(position(), Position(5, 79)) << "the teletype moved the output position";
}

TEST_F(Teletype, GoesToStandardOutputWhenItIsRedirectedOrTheDisplayIsUntouched) {
    write_message(break_message);  // nothing drawn yet
    EXPECT_EQ(host.stdout_bytes, "*Break*");
    clear_screen();
    run_state().stdout_redirected = true;
    // The bytes add up over the test, so the first message has to go before the second is
    // compared.
    host.stdout_bytes.clear();
    teletype_write("\r\nabc\r\n");
    EXPECT_EQ(host.stdout_bytes, "\r\nabc\r\n");
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}
