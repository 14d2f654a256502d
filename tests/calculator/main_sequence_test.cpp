/*
 * Plays whole sessions of main_sequence against a scripted keyboard and a display held in memory.
 * Each test queues its keys first, then calls run(), which returns the exit code once the program
 * has ended. Screens that the program later overwrites are copied by actions placed in the key
 * script and checked afterwards; the last screen is read from the live display. One session ends
 * in an error report instead, which is read from the redirected output.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "arithmetic/extended.h"
#include "calculator/main_sequence.h"
#include "calculator/variables.h"
#include "console/string_space.h"
#include "console/text_screen.h"
#include "runtime/run_state.h"
#include "tests/support/memory_platform.h"
#include "tests/support/screen_check.h"

namespace {

// In a text attribute the low four bits are the foreground, the next three the background and the
// top bit the blinking: 0x1F is white (15) on blue (1), 0x8E is yellow (14) with the blink bit
// set.
constexpr std::uint8_t white_on_blue = 0x1F, white = 0x0F, light_red = 0x0C, blinking_yellow = 0x8E,
                       cyan = 0x03, magenta = 0x05;

// The titles are padded to the full 80 columns, because the blue background has to reach the right
// edge; a missing blank would leave a cell in another attribute.
const std::string title_1 =
    "                This Program will Figure Out A Cube Root!                       ";
const std::string title_2 =
    "        Written in Amber Logic 4.5 -- Front Header Done by Tobias Wrenley       ";
const std::string title_3 =
    "This Program was Not Written by Tobias Wrenley! This was done by the AL Corp    ";

class MainSequence : public MemoryPlatform {
  protected:
    MainSequence() {
        install_calculator();
        clear_calculator_variables();
        set_string_space(60000);
        run_state().break_checking = true;
        init_screen();
    }

    // Takes a copy of the display when the program next waits for a key.
    void snapshot_at_wait(std::vector<Cell>& into) {
        // The action runs later, inside run(), and holds the vector by reference, so the vector
        // must outlive the run. The 2000 cells are stored row by row.
        keyboard.act([this, &into] {
            into.clear();
            for (int r = 1; r <= 25; ++r)
                for (int c = 1; c <= 80; ++c)
                    into.push_back(display.cell(r, c));
        });
    }

    // Puts a snapshot back on a display of its own, for the checker.
    static MemoryDisplay shown(const std::vector<Cell>& cells) {
        MemoryDisplay copy(80, 25);
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) {
                // Rows and columns count from 1, the vector from 0: row 2, column 1 is element 80.
                // The snapshot must therefore be complete, all 25 rows of 80 cells.
                const Cell& cell = cells[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
                copy.write_cells(r, c, &cell.character, 1, cell.attribute);
            }
        return copy;
    }

    int run() {
        return exit_code_of([] { main_sequence(); });
    }
};

// Row 12 changes colour in the middle: the magenta part is 35 characters long with its trailing
// blank, so the white part starts in column 36.
const std::vector<Span> closing_screen = {
    {1, 1, "Call the KelpiNOX BBS System at", cyan},
    {2, 1, "Node 1 - (555) 555-0142 - 9600 V32/V42BIS", cyan},
    {3, 1, "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS", cyan},
    {5, 1, "I would like to say thankz to the Amber Logic Corporation for their wonderful", white},
    {6, 1, "programming language!", white},
    {12, 1, "Bye now...Please Come Back Soon to ", magenta},
    {12, 36, "Quistellan!", white},
};

}  // namespace

// The three Enters leave the title, end the typed value and leave the result. Each snapshot is
// queued before the Enter that would replace its screen.
TEST_F(MainSequence, DrawsTheThreeScreensForTwentySeven) {
    std::vector<Cell> title, result;
    snapshot_at_wait(title);
    keyboard.press_enter();
    keyboard.type_text("27");
    keyboard.press_enter();
    snapshot_at_wait(result);
    keyboard.press_enter();

    EXPECT_EQ(run(), 0);

    MemoryDisplay title_display = shown(title);
    EXPECT_TRUE(screen_is(title_display, Cell{' ', 0x07},
                          {{1, 1, title_1, white_on_blue},
                           {2, 1, title_2, white_on_blue},
                           {3, 1, title_3, white_on_blue},
                           {5, 1, "< Press Enter to Continue >? ", white}}));
    MemoryDisplay result_display = shown(result);
    // The label fills 17 columns, so the number starts in column 18 with the blank that stands in
    // place of a minus sign.
    EXPECT_TRUE(screen_is(result_display, Cell{' ', white},
                          {{1, 1, "Enter a Value:27", light_red},
                           {2, 1, "The cube root is ", blinking_yellow},
                           {2, 18, " 2.999999972060323 ", white},
                           {3, 1, "Press < Enter > Please? ", white}}));
    EXPECT_TRUE(screen_is(display, Cell{' ', white}, closing_screen));
    EXPECT_EQ(text_screen().row, 13);
    EXPECT_EQ(text_screen().column, 1);
    EXPECT_EQ(calculator_variables().entered_value, 27);
}

TEST_F(MainSequence, RedoesAWrongValueAndTakesAnEmptyLineAsZero) {
    std::vector<Cell> result;
    keyboard.press_enter();
    keyboard.type_text("abc");
    keyboard.press_enter();
    keyboard.press_enter();  // the empty line at the second try: 0
    snapshot_at_wait(result);
    keyboard.press_enter();

    EXPECT_EQ(run(), 0);

    MemoryDisplay result_display = shown(result);
    // The rejected line costs three rows: an empty one, the message and the new prompt. The result
    // therefore stands on row 5 instead of row 2.
    EXPECT_TRUE(screen_is(result_display, Cell{' ', white},
                          {{1, 1, "Enter a Value:abc", light_red},
                           {3, 1, "Redo from start", light_red},
                           {4, 1, "Enter a Value:", light_red},
                           {5, 1, "The cube root is ", blinking_yellow},
                           {5, 18, " 0 ", white},
                           {6, 1, "Press < Enter > Please? ", white}}));
    EXPECT_TRUE(screen_is(display, Cell{' ', white}, closing_screen));
}

TEST_F(MainSequence, WrapsALongTypedLineAndMovesTheLaterRowsDown) {
    // 14 prompt columns + 70 typed characters: the line wraps after column 80.
    const std::string typed = "1" + std::string(69, ' ');
    std::vector<Cell> result;
    keyboard.press_enter();
    keyboard.type_text(typed);
    keyboard.press_enter();
    snapshot_at_wait(result);
    keyboard.press_enter();

    EXPECT_EQ(run(), 0);

    MemoryDisplay result_display = shown(result);
    // After the 14 columns of the prompt, 66 characters fit on row 1 and the last four blanks fall
    // on row 2, visible only by their colour. The blanks do not alter the value, which is still 1.
    EXPECT_TRUE(screen_is(result_display, Cell{' ', white},
                          {{1, 1, "Enter a Value:" + typed.substr(0, 66), light_red},
                           {2, 1, typed.substr(66), light_red},
                           {3, 1, "The cube root is ", blinking_yellow},
                           {3, 18, " .9999999403953552 ", white},
                           {4, 1, "Press < Enter > Please? ", white}}));
}

TEST_F(MainSequence, ReportsAFloatingPointMarkOfTheSearchAsItsError) {
    host.stdout_redirected = true;  // the report alone, no key wait
    run_state().stdout_redirected = true;
    keyboard.press_enter();
    keyboard.type_text("27");
    // An invalid operation while the value is typed: the mark stays until the
    // search's arithmetic is checked.
    keyboard.act([] { ext_sub(ext_from_double(INFINITY), ext_from_double(INFINITY)); });
    keyboard.press_enter();

    EXPECT_EQ(run(), 1);

    const std::string report = "\r\nOverflow in line 1 of module TORVANEX at address 1A2F:";
    const std::size_t at = host.stdout_bytes.find(report);
    // This has to stop the test: without a match, the position computed from it below would mean
    // nothing.
    ASSERT_NE(at, std::string::npos) << host.stdout_bytes;
    char offset[16];
    std::snprintf(offset, sizeof offset, "%04X", step_code_offset(16) + 18);
    // Comparing everything up to the end of the output also proves that nothing follows the
    // report.
    EXPECT_EQ(host.stdout_bytes.substr(at + report.size()), std::string(offset) + "\r\n");
}
