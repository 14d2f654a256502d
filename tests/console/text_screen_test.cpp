/*
 * Checks the text screen's colours, clearing, label row, start-up and end, comparing both the
 * state kept in text_screen() and the cells, cursor and call counters of an in-memory display.
 * Tests on Screen begin with init_screen already run; those on MemoryPlatform first give the
 * display a mode or start cursor and then call init_screen themselves. That order matters, because
 * init_screen only records the geometry and schedules work. The first use carries the work out and
 * takes the display over, and restore_screen hands it back.
 */
#include "console/print.h"
#include "console/write_char.h"
#include "tests/console/screen_fixture.h"

// ---- Colours ----------------------------------------------------------------

struct ColorCase {
    // An empty optional stands for a value left out of the call, which differs from passing 0.
    std::optional<int> foreground;
    std::optional<int> background;
    std::uint8_t attribute;  // after this call and the ones before it
};
// clang-format off
constexpr ColorCase color_cases[] = {
    {15, 1, 0x1F},             // white on blue
    {15, std::nullopt, 0x1F},  // a value left out keeps the current one
    {15, 0, 0x0F},
    {30, 0, 0x8E},             // 16 and up blink
    {12, 0, 0x0C},
    {3, 0, 0x03},
    {5, 0, 0x05},
    {std::nullopt, 9, 0x15},   // a background of 8 and up shows as background - 8
    {31, 15, 0xFF},
};
// clang-format on

TEST_F(Screen, TheAttributeFollowsTheCurrentColours) {
    // The cases run in order on one screen without a reset, so moving one changes the results
    // after it. {nullopt, 9} follows {5, 0}: foreground 5 stays and 9 - 8 = 1 goes into the high
    // digit, giving 0x15. For {30, 0}, 30 - 16 = 14 gives the low digit E and blinking adds 0x80,
    // giving 0x8E.
    for (const ColorCase& c : color_cases) {
        // The -1 only labels a missing value in the trace; set_color receives the optional itself.
        SCOPED_TRACE(testing::Message()
                     << c.foreground.value_or(-1) << "/" << c.background.value_or(-1));
        set_color(c.foreground, c.background);
        EXPECT_EQ(text_screen().attribute.value, c.attribute);
    }
}

// Colours 14 on 1 make 0x1E. The three cells of "old" must still hold 0x07 afterwards, so
// set_color may not repaint what is already there.
TEST_F(Screen, NewColoursApplyOnlyToWhatIsWrittenLater) {
    clear_screen();
    write_text("old");
    set_color(14, 1);
    write_text("new");
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "old", 0x07}, {1, 4, "new", 0x1E}}));
}

struct RefusedColors {
    const char* rule;
    std::optional<int> foreground;
    std::optional<int> background;
};
// 256 and 65537 become 0 and 1 when cut to eight bits, so these cases fail if the range is checked
// after narrowing. The pair {2, 16} has one good value, which must not be taken over alone.
constexpr RefusedColors refused_colors[] = {
    {"foreground above 31", 32, std::nullopt},
    {"background above 15", std::nullopt, 16},
    {"background above 15 with a good foreground", 2, 16},
    {"neither value given", std::nullopt, std::nullopt},
    {"a negative foreground", -1, 0},
    {"a negative background", 2, -1},
    {"above 255", 256, std::nullopt},
    {"far above 255", std::nullopt, 65536 + 1},
};

TEST_F(Screen, RefusedColoursRaiseIllegalFunctionCallAndChangeNothing) {
    // Colours other than the start values 7 and 0, so that a reset to the defaults would show as
    // well as a half-applied pair.
    set_color(14, 1);
    for (const RefusedColors& c : refused_colors) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(error_raised_by([&] { set_color(c.foreground, c.background); }),
                  illegal_function_call);
        EXPECT_EQ(text_screen().foreground, 14);
        EXPECT_EQ(text_screen().background, 1);
        EXPECT_EQ(text_screen().attribute.value, 0x1E);
    }
}

// With no interceptor set, the error takes the run-time's own report and end. The key has to be
// queued beforehand because that road waits for one.
TEST_F(Screen, ARefusedColourWithoutInterceptorEndsWithItsError) {
    keyboard.press_enter();  // for the key wait after the report
    exit_code_of([] { set_color(32, std::nullopt); });
    EXPECT_EQ(run_state().error, illegal_function_call);
    EXPECT_EQ(text_screen().foreground, 7);
}

// ---- Clearing and the label row -------------------------------------------

TEST_F(Screen, ClearScreenBlanksEveryRowInTheCurrentAttribute) {
    // Both attributes are below 0x80, so they split cleanly into a foreground of 0 to 15 and a
    // background of 0 to 7: 0x1F becomes 15 and 1.
    for (std::uint8_t attribute : {std::uint8_t{0x1F}, std::uint8_t{0x0F}}) {
        SCOPED_TRACE(attribute);
        set_color(attribute & 15, attribute >> 4);
        print_text("some text", true);
        // Away from the top left corner, so that the move home is visible.
        set_position(10, 40);
        clear_screen();
        EXPECT_EQ(position(), Position(1, 1));
        EXPECT_EQ(display_cursor(), Position(1, 1));
        EXPECT_FALSE(display.cursor().visible);
        // With no spans listed, every cell has to be a blank in this attribute, the last row
        // included.
        EXPECT_TRUE(screen_is(display, {' ', attribute}, {}));
    }
}

TEST_F(Screen, TheLabelRowShowsOneNumberedFieldPerEightColumns) {
    clear_screen();
    set_position(7, 9);
    // 0 on 7 gives 0x70, which tells the label row apart from the 0x07 cells around it.
    set_color(0, 7);
    toggle_label_row();
    EXPECT_TRUE(text_screen().label_row_on);
    EXPECT_EQ(position(), Position(7, 9));
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{25, 1,
                            "1       2       3       4       5       6       7       8  "
                            "     9       10      ",
                            0x70}}));
    // Switching the row off blanks it in the current attribute, so the colours go back to 7 on 0
    // first; otherwise row 25 would stay 0x70.
    set_color(7, 0);
    toggle_label_row();
    EXPECT_FALSE(text_screen().label_row_on);
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}

// 40 / 8 = 5 fields; the sixth would no longer fit.
TEST_F(Screen, FortyColumnsHoldFiveLabelFields) {
    start_on(40, 25);
    clear_screen();
    toggle_label_row();
    EXPECT_TRUE(screen_is(display, {' ', 0x07},
                          {{25, 1, "1       2       3       4       5       ", 0x07}}));
}

TEST_F(Screen, TheLabelRowOfFiftyRowsIsRowFifty) {
    start_on(80, 50);
    clear_screen();
    toggle_label_row();
    EXPECT_EQ(display.row_text(50).substr(0, 10), "1       2 ");
    // Row 49 is the window's bottom row and must stay untouched by the labels.
    EXPECT_EQ(display.row_text(49), blanks(80));
}

// ---- Geometry, start-up and the take-over ---------------------------------

struct StartCase {
    const char* rule;
    // The mode the display reports; width and height below are what the screen should work with,
    // which differ when a switch is scheduled.
    DisplayMode mode;
    int width;
    int height;
    bool switch_scheduled;
};
constexpr StartCase start_cases[] = {
    {"80 x 25 text", {true, 80, 25}, 80, 25, false},
    {"40 x 25 text", {true, 40, 25}, 40, 25, false},
    {"80 x 43 text", {true, 80, 43}, 80, 43, false},
    {"80 x 50 text", {true, 80, 50}, 80, 50, false},
    {"a height of 30", {true, 80, 30}, 80, 25, true},
    {"132 columns", {true, 132, 25}, 80, 25, true},
    {"not a text mode", {false, 80, 25}, 80, 25, true},
    {"40 columns of a mode that is not text", {false, 40, 25}, 80, 25, true},
};

TEST_F(MemoryPlatform, InitScreenTakesTheGeometryFromTheDisplay) {
    for (const StartCase& c : start_cases) {
        SCOPED_TRACE(c.rule);
        display.set_device_mode(c.mode);
        // Not row 1, column 1, so that a position taken from the display differs from the one a
        // scheduled switch starts with.
        display.set_start_cursor(CursorState{5, 7});
        // The loop reuses one display, so writes are compared with the count just before
        // init_screen.
        const int writes = display.write_calls;
        init_screen();
        const TextScreen& screen = text_screen();
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
        EXPECT_EQ(screen.window_top, 1);
        // The last row is kept out of the window for the labels: 25 rows give a window of 1 to 24.
        EXPECT_EQ(screen.window_bottom, c.height - 1);
        EXPECT_EQ(screen.mode_switch_scheduled, c.switch_scheduled);
        EXPECT_EQ(screen.row, c.switch_scheduled ? 1 : 5);
        EXPECT_EQ(screen.column, c.switch_scheduled ? 1 : 7);
        EXPECT_EQ(screen.attribute.value, 0x07);
        EXPECT_FALSE(screen.label_row_on);
        EXPECT_FALSE(screen.used);
        // It reads and writes nothing.
        EXPECT_EQ(display.write_calls, writes);
        EXPECT_EQ(display.mode_sets, 0);
        EXPECT_EQ(display.palette_loads, 0);
    }
}

TEST_F(MemoryPlatform, ACursorOnTheLastRowMakesRoomByScrollingAtFirstUse) {
    for (int row = 1; row <= 25; ++row) {
        const std::string text = "line " + std::to_string(row);
        // Written straight to the display, so the screen does not count as used yet.
        display.write_cells(row, 1, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            0x1E);
    }
    display.set_start_cursor(CursorState{25, 8});
    init_screen();
    // The start cursor stood on row 25, the label row. The position becomes row 24, and the scroll
    // that frees that row is only scheduled.
    EXPECT_EQ(text_screen().row, 24);
    EXPECT_EQ(text_screen().column, 8);
    EXPECT_TRUE(text_screen().scroll_scheduled);
    EXPECT_EQ(display.row_text(1).substr(0, 6), "line 1");  // nothing yet

    set_color(15, 1);  // the first use, though it draws nothing itself
    std::vector<Span> expected;
    for (int row = 1; row <= 23; ++row)
        expected.push_back({row, 1, "line " + std::to_string(row + 1), 0x1E});
    expected.push_back({25, 1, "line 25", 0x1E});  // the label row never moves
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, expected));
    EXPECT_EQ(display.palette_loads, 1);
    EXPECT_TRUE(screen_used());

    write_text("x");
    expected.push_back({24, 8, "x", 0x1F});
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, expected));
    EXPECT_EQ(display.palette_loads, 1);  // once only
}

TEST_F(MemoryPlatform, ADisplayNotInTextModeIsSwitchedAtFirstUse) {
    // Twenty rows and no text mode: the switch is scheduled here and made by write_char before it
    // writes the cell.
    display.set_device_mode(DisplayMode{false, 80, 20});
    init_screen();
    EXPECT_EQ(display.mode_sets, 0);
    write_char('A');
    EXPECT_EQ(display.mode_sets, 1);
    EXPECT_EQ(display.mode(), (DisplayMode{true, 80, 25}));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "A", 0x07}}));

    // The end sets the start-up mode again, which blanks the display.
    toggle_label_row();
    restore_screen();
    EXPECT_FALSE(text_screen().label_row_on);
    EXPECT_EQ(display.mode_sets, 2);
    EXPECT_EQ(display.mode(), (DisplayMode{false, 80, 20}));
    EXPECT_EQ(text_screen().row, 1);
    EXPECT_EQ(text_screen().column, 1);
}

TEST_F(Screen, TheTakeOverHidesTheCursorAndHappensOnce) {
    EXPECT_FALSE(screen_used());
    EXPECT_TRUE(display.cursor().visible);
    clear_screen();
    clear_screen();
    EXPECT_TRUE(screen_used());
    EXPECT_FALSE(display.cursor().visible);
    // Two clears but one palette load: the second call finds the screen already in use.
    EXPECT_EQ(display.palette_loads, 1);
    EXPECT_EQ(display.mode_sets, 0);
}

// ---- The end -----------------------------------------------------------------

TEST_F(MemoryPlatform, RestoreScreenKeepsTheCellsAndShowsTheCursorAsItWas) {
    display.set_start_cursor(CursorState{3, 1, CursorShape{0, 7}, true, true});
    init_screen();
    clear_screen();
    print_text("kept", false);
    // Still in force when restore_screen removes the labels, which is why row 25 ends as blanks in
    // 0x70.
    set_color(0, 7);
    toggle_label_row();
    restore_screen();
    EXPECT_EQ(display.mode_sets, 0);
    // One load at the first use and one at the end.
    EXPECT_EQ(display.palette_loads, 2);
    EXPECT_FALSE(text_screen().label_row_on);
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "kept", 0x07}, {25, 1, blanks(80), 0x70}}));
    const CursorState cursor = display.cursor();
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.shape, (CursorShape{0, 7}));
    EXPECT_EQ(cursor.row, 1);
    // Just after the four characters of "kept", not at the start cursor's row 3.
    EXPECT_EQ(cursor.column, 5);
}

TEST_F(MemoryPlatform, RestoreScreenGivesAnUnderlineWhenTheStartShapeWasNotValid) {
    display.set_start_cursor(CursorState{1, 1, CursorShape{0x20, 0}, false, false});
    init_screen();
    // Eighty letters fill the row and leave the output position on column 81, which no display
    // cell has.
    print_text(letters(80), false);
    restore_screen();
    EXPECT_TRUE(display.cursor().visible);
    EXPECT_EQ(display.cursor().shape, overwrite_cursor);
    EXPECT_EQ(display.cursor().row, 1);
    EXPECT_EQ(display.cursor().column, 80);  // the owed wrap stands on the last column
}

// Without a first use there is nothing to undo, so restore_screen must return without touching the
// display.
TEST_F(Screen, RestoreScreenLeavesAnUnusedDisplayAlone) {
    restore_screen();
    EXPECT_EQ(display.palette_loads, 0);
    EXPECT_EQ(display.write_calls, 0);
    EXPECT_EQ(display.releases, 0);
}
