/*
 * Checks where printed items land: an item moves whole to a new row when it would cross the right
 * edge, unless it starts at column 1, where it is written and wraps. Column 81 stands for a full
 * row whose wrap is still owed.
 */
#include <cmath>

#include "console/print.h"
#include "tests/console/screen_fixture.h"

TEST_F(Screen, AnItemThatWouldCrossTheEdgeStartsANewLine) {
    clear_screen();
    // Columns 75 to 80 hold 6 characters, too few for 10, so the item starts row 2 and ends before
    // column 11.
    set_position(1, 75);
    print_text(letters(10), false);
    EXPECT_EQ(position(), Position(2, 11));
    set_position(3, 71);
    print_text(letters(10, 'K'), false);  // ends exactly in the last column
    EXPECT_EQ(position(), Position(3, 81));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{2, 1, letters(10), 0x07}, {3, 71, letters(10, 'K'), 0x07}}));
}

TEST_F(Screen, AnItemAtColumnOneIsWrittenAndWraps) {
    clear_screen();
    print_text(letters(100), false);
    EXPECT_EQ(position(), Position(2, 21));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{1, 1, letters(80), 0x07}, {2, 1, letters(100).substr(80), 0x07}}));
}

TEST_F(Screen, WhileTheWrapIsOwedOnlyAnEmptyItemStaysOnTheRow) {
    clear_screen();
    print_text(letters(80), false);
    print_text("", false);
    EXPECT_EQ(position(), Position(1, 81));
    print_text("x", false);
    EXPECT_EQ(position(), Position(2, 2));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, letters(80), 0x07}, {2, 1, "x", 0x07}}));
}

TEST_F(Screen, TheEmptyTextWithALineEndOnlyEndsTheLine) {
    clear_screen();
    set_position(4, 20);
    print_text("", true);
    EXPECT_EQ(position(), Position(5, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}

TEST_F(Screen, ANumberIsItsPrintedFormAndOneBlankAfterTheFitTest) {
    clear_screen();
    set_color(30, 0);
    print_text("The cube root is ", false);
    // No background is given, so the 0 set before stays and the attribute is 0x0F.
    set_color(15, std::nullopt);
    print_number(std::cbrt(2.0), true);
    EXPECT_EQ(position(), Position(2, 1));
    EXPECT_TRUE(
        screen_is(display, {' ', 0x07},
                  {{1, 1, "The cube root is ", 0x8E}, {1, 18, " 1.259921049894873 ", 0x0F}}));

    // The whole item moves to the next row when it does not fit.
    set_position(3, 70);
    // The number takes 18 characters and a blank, 19 in all, where columns 70 to 80 offer 11.
    print_number(-1.0 / 3.0, false);
    EXPECT_EQ(position(), Position(4, 20));
    EXPECT_EQ(display.row_text(4).substr(0, 19), "-.3333333333333333 ");
}
