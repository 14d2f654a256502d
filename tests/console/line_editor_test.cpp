/*
 * Runs read_line against a scripted keyboard and a display held in memory, then compares the line,
 * the cursor, the beeps and the screen cells with what the strokes should give. A table covers the
 * editing keys, each case ending with the editor still waiting for a key. The separate tests cover
 * what the table leaves out: Enter, the limit of 255 characters, bursts of keys, stops, a hang-up,
 * the waits and the printer copy. The line, the screen and the run state outlive one edit, so a
 * test that loops over cases first puts back what its checks depend on.
 */
#include <string>
#include <vector>

#include "console/write_char.h"
#include "runtime/break_poll.h"
#include "tests/console/editor_fixture.h"

namespace {

// Keys in; the line, the cursor, the insert mode, the beeps and the cells out.
// Each case starts at its position on a blank 80 x 25 screen.
struct EditCase {
    const char* name;
    // Row and column, both counted from 1. Column 81 is allowed and means that the row before is
    // full, so the first character goes to column 1 of the next row.
    Position start;
    // Never ends in Enter or a stop key, so the final state is the one the user would see while
    // the editor waits.
    std::vector<Stroke> strokes;
    std::string line;
    // An index from 0 that may equal the length of the line, when the cursor stands behind the
    // last character.
    int cursor;
    // Also decides which cursor shape the display must show.
    bool insert_mode;
    int beeps;
    // A line that wraps needs one span for each row. Ten characters from column 75 fill columns 75
    // to 80 with six and leave four for the next row, with the cursor in column 5.
    std::vector<Span> cells;  // everything else is blank
    Position shown_at;        // where the display cursor stands
};

// Takes ints because a code such as 255 in a list of char would be a narrowing error where char is
// signed. The cast then keeps the byte.
std::string text_of(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes)
        text += static_cast<char>(b);
    return text;
}

// clang-format off
const std::vector<EditCase> edit_cases = {
    {"typing overwrites nothing at the end", {1, 1}, {typed("abc")},
     "abc", 3, false, 0, {{1, 1, "abc", 0x07}}, {1, 4}},
    {"typing in overwrite mode replaces", {1, 1}, {typed("abc"), pressed(home_key), typed("X")},
     "Xbc", 1, false, 0, {{1, 1, "Xbc", 0x07}}, {1, 2}},
    {"typing in insert mode shifts the rest", {1, 1},
     {typed("abc"), pressed(home_key), pressed(insert_key), typed("XY")},
     "XYabc", 2, true, 0, {{1, 1, "XYabc", 0x07}}, {1, 3}},
    {"insert twice is overwrite again", {1, 1},
     {typed("abc"), pressed(home_key), pressed(insert_key), pressed(insert_key), typed("X")},
     "Xbc", 1, false, 0, {{1, 1, "Xbc", 0x07}}, {1, 2}},
    {"a move switches insert mode off", {1, 1},
     {typed("abc"), pressed(insert_key), pressed(left_key), typed("X")},
     "abX", 3, false, 0, {{1, 1, "abX", 0x07}}, {1, 4}},
    {"backspace, tab, delete and Ctrl-T leave insert mode on", {1, 1},
     {typed("abcd"), pressed(left_key), pressed(insert_key), pressed(backspace_key),
      pressed(delete_key), pressed(ctrl_t), pressed(ctrl_t), pressed(tab_key)},
     "ab      ", 8, true, 0, {{1, 1, "ab", 0x07}}, {1, 9}},
    {"backspace deletes before the cursor", {1, 1},
     {typed("abcd"), pressed(left_key), pressed(left_key), pressed(backspace_key)},
     "acd", 1, false, 0, {{1, 1, "acd", 0x07}}, {1, 2}},
    {"backspace at the start deletes the first character", {1, 1},
     {typed("abc"), pressed(home_key), pressed(backspace_key)},
     "bc", 0, false, 0, {{1, 1, "bc", 0x07}}, {1, 1}},
    {"backspace on an empty line does nothing", {1, 1}, {pressed(backspace_key)},
     "", 0, false, 0, {}, {1, 1}},
    {"delete takes the character under the cursor", {1, 1},
     {typed("abc"), pressed(home_key), pressed(delete_key)},
     "bc", 0, false, 0, {{1, 1, "bc", 0x07}}, {1, 1}},
    {"delete at the end does nothing", {1, 1}, {typed("abc"), pressed(delete_key)},
     "abc", 3, false, 0, {{1, 1, "abc", 0x07}}, {1, 4}},
    {"right arrow at the end appends a blank", {1, 1},
     {typed("ab"), pressed(right_key), pressed(right_key), typed("c")},
     "ab  c", 5, false, 0, {{1, 1, "ab  c", 0x07}}, {1, 6}},
    {"right arrow inside moves over a character", {1, 1},
     {typed("abc"), pressed(home_key), pressed(right_key), typed("X")},
     "aXc", 2, false, 0, {{1, 1, "aXc", 0x07}}, {1, 3}},
    {"left arrow at the start does nothing and does not beep", {1, 1},
     {typed("ab"), pressed(home_key), pressed(left_key)},
     "ab", 0, false, 0, {{1, 1, "ab", 0x07}}, {1, 1}},
    {"home and end", {1, 5},
     {typed("abc"), pressed(home_key), typed("X"), pressed(end_key), typed("Y")},
     "XbcY", 4, false, 0, {{1, 5, "XbcY", 0x07}}, {1, 9}},
    {"word left stops on the first character of each word", {1, 1},
     {typed("one, two  three"), pressed(ctrl_left), typed("X"), pressed(ctrl_left),
      pressed(ctrl_left), typed("Y")},
     "one, Ywo  Xhree", 6, false, 0, {{1, 1, "one, Ywo  Xhree", 0x07}}, {1, 7}},
    {"word left from inside a word goes to its start, then to 0", {1, 1},
     {typed("ab cd"), pressed(left_key), pressed(ctrl_left), pressed(ctrl_left),
      pressed(ctrl_left), typed("X")},
     "Xb cd", 1, false, 0, {{1, 1, "Xb cd", 0x07}}, {1, 2}},
    {"word right stops on the next word, then at the end", {1, 1},
     {typed("one, two"), pressed(home_key), pressed(ctrl_right), typed("X"),
      pressed(ctrl_right), typed("Y")},
     "one, XwoY", 9, false, 0, {{1, 1, "one, XwoY", 0x07}}, {1, 10}},
    {"erase to end blanks the old tail", {1, 1},
     {typed("abcdef"), pressed(left_key), pressed(left_key), pressed(left_key),
      pressed(ctrl_end)},
     "abc", 3, false, 0, {{1, 1, "abc", 0x07}}, {1, 4}},
    {"escape erases the whole line from anywhere", {1, 10},
     {typed("abcdef"), pressed(left_key), pressed(left_key), pressed(escape_key), typed("Z")},
     "Z", 1, false, 0, {{1, 10, "Z", 0x07}}, {1, 11}},
    {"tab goes to the next multiple of 8 of the character count", {1, 5},
     {typed("ab"), pressed(tab_key), typed("c"), pressed(tab_key), typed("d")},
     "ab      c       d", 17, false, 0, {{1, 5, "ab      c       d", 0x07}}, {1, 22}},
    {"tab in overwrite mode overwrites up to 8 characters", {1, 1},
     {typed("abcdefghij"), pressed(home_key), pressed(right_key), pressed(tab_key)},
     "a       ij", 8, false, 0, {{1, 1, "a       ij", 0x07}}, {1, 9}},
    {"tab in insert mode inserts", {1, 1},
     {typed("abc"), pressed(home_key), pressed(insert_key), pressed(tab_key)},
     "        abc", 8, true, 0, {{1, 1, "        abc", 0x07}}, {1, 9}},
    {"control characters show as glyphs; 255 shows too", {1, 1},
     {typed(text_of({1, 4, 15, 16, 17, 19, 22, 26, 255, 127}))},
     text_of({1, 4, 15, 16, 17, 19, 22, 26, 255, 127}), 10, false, 0,
     {{1, 1, text_of({1, 4, 15, 16, 17, 19, 22, 26, 255, 127}), 0x07}}, {1, 11}},
    {"alpha and the identity sign are typed on an enhanced keyboard too", {1, 1},
     {typed("\xE0\xF0")},
     "\xE0\xF0", 2, false, 0, {{1, 1, "\xE0\xF0", 0x07}}, {1, 3}},
    {"keys of the beep class beep once each and change nothing", {1, 1},
     {typed("ab"), pressed(up_key), pressed({7, 0x22}), pressed({12, 0x26}),
      pressed({0, 0x49}), pressed({0, 0x1E})},
     "ab", 2, false, 5, {{1, 1, "ab", 0x07}}, {1, 3}},
    {"a function key, Ctrl-Enter and 253 do nothing", {1, 1},
     {typed("ab"), pressed(f1_key), pressed({10, 0x1C}), pressed({253, 0}), pressed({0, 0x01})},
     "ab", 2, false, 0, {{1, 1, "ab", 0x07}}, {1, 3}},
    {"typing across the right edge wraps to the next row", {1, 75},
     {typed("0123456789")},
     "0123456789", 10, false, 0, {{1, 75, "012345", 0x07}, {2, 1, "6789", 0x07}}, {2, 5}},
    {"moving back across the edge", {1, 75},
     {typed("0123456789"), pressed(home_key), pressed(right_key), typed("X"),
      pressed(end_key), pressed(left_key), pressed(left_key), pressed(left_key),
      pressed(left_key), pressed(left_key), typed("Y")},
     "0X234Y6789", 6, false, 0, {{1, 75, "0X234Y", 0x07}, {2, 1, "6789", 0x07}}, {2, 1}},
    {"a text ending in the last column puts the cursor on the next row", {1, 75},
     {typed("012345")},
     "012345", 6, false, 0, {{1, 75, "012345", 0x07}}, {2, 1}},
    {"typing on the bottom row scrolls, and home still finds the start", {24, 75},
     {typed("0123456789"), pressed(home_key), typed("X")},
     "X123456789", 1, false, 0, {{23, 75, "X12345", 0x07}, {24, 1, "6789", 0x07}}, {23, 76}},
    {"a text ending in the last column of the bottom row scrolls at once", {24, 75},
     {typed("012345")},
     "012345", 6, false, 0, {{23, 75, "012345", 0x07}}, {24, 1}},
    {"a line that starts behind a full row begins on the next one", {1, 81},
     {typed("ab")},
     "ab", 2, false, 0, {{2, 1, "ab", 0x07}}, {2, 3}},
};
// clang-format on

TEST_F(Editor, EditsEachScenario) {
    for (const EditCase& c : edit_cases) {
        SCOPED_TRACE(c.name);
        reset_all_records();
        // The display still shows the text of the case before, and the check below expects blanks
        // outside the case's own spans.
        display.fill(1, 1, 25, 80, 0x07);
        display.beeps = 0;
        init_screen();
        set_position(c.start.first, c.start.second);

        // False means that the script was used up to its end, so no stroke is left over for the
        // next case.
        EXPECT_FALSE(edit(c.strokes));

        const LineEditor& editor = line_editor();
        EXPECT_EQ(line(), c.line);
        // The text is kept with a zero byte behind it. line() goes by the length and would not
        // notice if that byte were lost.
        EXPECT_EQ(editor.text[editor.length], 0);
        EXPECT_EQ(editor.cursor, c.cursor);
        EXPECT_EQ(editor.insert_mode, c.insert_mode);
        EXPECT_EQ(display.beeps, c.beeps);
        // Scrolling shows here too: ten characters from row 24, column 75 do not fit, so the start
        // moves up to row 23 and the rest stands in row 24.
        EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, c.cells));
        EXPECT_EQ(display_cursor(), c.shown_at);
        EXPECT_TRUE(display.cursor().visible);
        // The shape is how the user sees the mode, so it has to follow insert_mode in every case.
        EXPECT_EQ(display.cursor().shape, c.insert_mode ? insert_cursor : overwrite_cursor);
    }
}

TEST_F(Editor, EnterReturnsTheLineAndLeavesTheCursorHidden) {
    set_position(3, 1);
    // True means that read_line returned, which only Enter brings about.
    EXPECT_TRUE(edit({typed("27"), pressed(enter_key)}));
    EXPECT_EQ(line(), "27");
    EXPECT_FALSE(display.cursor().visible);
    EXPECT_FALSE(line_echo().on);
    // Two characters from column 1 leave the output position in column 3 of the same row; Enter
    // itself starts no new row.
    EXPECT_EQ(position(), (Position{3, 3}));
    EXPECT_EQ(keyboard.script_left(), 0u);
}

TEST_F(Editor, EnterLeavesTheOutputPositionWhereTheCursorWas) {
    // Enter in the first row of a text spanning two rows: the next output goes
    // into that text's second row.
    set_position(1, 75);
    // Home takes the cursor back to row 1, column 75, and Enter is pressed there. Insert shows
    // that Enter ends that mode as well.
    EXPECT_TRUE(
        edit({typed("0123456789"), pressed(home_key), pressed(insert_key), pressed(enter_key)}));
    EXPECT_EQ(line(), "0123456789");
    // The editor's cursor goes to the end of the text, index 10, while the output position below
    // stays at the first character.
    EXPECT_EQ(line_editor().cursor, 10);
    EXPECT_FALSE(line_editor().insert_mode);
    EXPECT_EQ(position(), (Position{1, 75}));
    // One row down from row 1 is row 2, where "6789" stands.
    new_line();
    EXPECT_EQ(position(), (Position{2, 1}));
}

TEST_F(Editor, EachLineStartsEmptyAndInOverwriteMode) {
    // Leaves both a text and a switched-on insert mode behind for the second edit to start from.
    EXPECT_TRUE(edit({typed("abc"), pressed(insert_key), pressed(enter_key)}));
    // Enter does not move to a new row, so without this the second line would begin right behind
    // "abc".
    new_line();
    EXPECT_TRUE(edit({typed("X"), pressed(enter_key)}));
    EXPECT_EQ(line(), "X");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, "abc", 0x07}, {2, 1, "X", 0x07}}));
}

TEST_F(Editor, CtrlTTogglesTheLabelRow) {
    EXPECT_FALSE(edit({typed("ab"), pressed(ctrl_t)}));
    EXPECT_TRUE(text_screen().label_row_on);
    std::string labels;
    // Ten fields of 8 columns make up the 80 of the row. Each holds its number and blanks, 7 after
    // "1" and 6 after "10", as the keys have no text here.
    for (int field = 1; field <= 10; ++field) {
        std::string number = std::to_string(field);
        labels += number + blanks(8 - static_cast<int>(number.size()));
    }
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, "ab", 0x07}, {25, 1, labels, 0x07}}));
    // Drawing row 25 must not carry the cursor along: it is still behind "ab".
    EXPECT_EQ(display_cursor(), (Position{1, 3}));
}

TEST_F(Editor, TypingPast255BeepsAndOverwriteStillWorksAtAFullLine) {
    // The 256th character beeps; overwriting at a full line still works, but
    // inserting there beeps too.
    EXPECT_FALSE(edit({typed(repeated('a', 255)), typed("b"), pressed(home_key), typed("XY"),
                       pressed(insert_key), typed("Z")}));
    // "XY" replaced the first two of the 255 characters, which leaves 253 and an unchanged length.
    // Neither "b" nor "Z" got in.
    EXPECT_EQ(line(), "XY" + repeated('a', 253));
    EXPECT_EQ(line_editor().cursor, 2);
    // One beep for the "b" typed at the end and one for the "Z" in insert mode.
    EXPECT_EQ(display.beeps, 2);
}

TEST_F(Editor, RightArrowFillsTheLineUpTo255) {
    std::vector<Stroke> strokes{typed(repeated('a', 250))};
    // The first five presses append blanks and bring the length from 250 to 255. The last two find
    // the line full and beep.
    for (int i = 0; i < 7; ++i)
        strokes.push_back(pressed(right_key));
    EXPECT_FALSE(edit(strokes));
    EXPECT_EQ(line(), repeated('a', 250) + blanks(5));
    EXPECT_EQ(display.beeps, 2);
}

TEST_F(Editor, TypedAheadCharactersAreEnteredInGroupsOf16) {
    // 240 characters, then a burst of 20: its first 16 would pass 255, so that
    // group is refused whole with one beep; the last 4 go in.
    EXPECT_FALSE(edit({pasted(repeated('a', 240)), pasted("ABCDEFGHIJKLMNOPQRST")}));
    // The first paste is 15 full groups of 16 and fits. Then 240 + 16 = 256 is one too many, while
    // 240 + 4 = 244 is not.
    EXPECT_EQ(line(), repeated('a', 240) + "QRST");
    EXPECT_EQ(display.beeps, 1);
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07},
                          {{1, 1, repeated('a', 80), 0x07},
                           {2, 1, repeated('a', 80), 0x07},
                           {3, 1, repeated('a', 80), 0x07},
                           {4, 1, "QRST", 0x07}}));
}

TEST_F(Editor, AGroupIsEnteredWithOneRedraw) {
    // 16 characters inserted before a 10-character text: one redraw rewrites
    // the 26 characters once, where one redraw per character would write the
    // tail 16 times over.
    script({typed("0123456789"), pressed(home_key), pressed(insert_key)});
    // Zeroes the count from inside the script, after the strokes that build the text, so that it
    // covers the paste alone.
    keyboard.act([this] { display.write_calls = 0; });
    script({pasted("ABCDEFGHIJKLMNOP")});
    // Adds no strokes; it runs the script laid out above.
    EXPECT_FALSE(edit({}));
    EXPECT_EQ(line(), "ABCDEFGHIJKLMNOP0123456789");
    // The bound is the 16 new characters plus the 10 that they push along.
    EXPECT_LE(display.write_calls, 26);
}

TEST_F(Editor, TabThatWouldPass255BeepsAndChangesNothing) {
    // The next multiple of 8 after 250 is 256, one more than the line can hold. The tab is refused
    // whole rather than cut to 5 blanks.
    EXPECT_FALSE(edit({typed(repeated('a', 250)), pressed(tab_key)}));
    EXPECT_EQ(line(), repeated('a', 250));
    EXPECT_EQ(display.beeps, 1);
}

TEST_F(Editor, StopKeysMoveToTheEndAndStop) {
    for (PcKey stop : {ctrl_c, ctrl_break}) {
        SCOPED_TRACE(stop.character);
        reset_all_records();
        // The keys behind the first stop must not reach the editor when the second one is tried.
        keyboard = MemoryKeyboard{};
        init_screen();
        set_position(1, 1);
        // A key after the stop, for the end road's wait.
        script({typed("abcd"), pressed(home_key), pressed(insert_key), pressed(stop), typed("x")});
        EXPECT_EQ(exit_code_of([] { read_line(); }), 0);
        // Home had put the cursor at 0, so 4 shows that the stop moved it.
        EXPECT_EQ(line_editor().cursor, 4);
        EXPECT_FALSE(line_editor().insert_mode);
        // Here the output position moves to the end as well, whereas Enter leaves it where the
        // cursor was.
        EXPECT_EQ(position(), (Position{1, 5}));
    }
}

TEST_F(Editor, AStopRecordedDuringTheWaitActsAsCtrlCAfterTheKeysThatWait) {
    // The stop signal may overtake the keys typed before it: they reach the
    // buffer after it was recorded, and are still handled first.
    struct Case {
        const char* name;
        std::vector<Stroke> before;  // typed before the stop is recorded
        std::string after;           // arriving with it, before the editor looks
        std::string line;
        int cursor;
    };
    // The last two rows differ by where the late keys land. At the end of "ab" the "cd" is
    // appended and gives "abcd"; after Home it overwrites and gives "cd". In both the cursor ends
    // behind the text.
    const Case cases[] = {
        {"at the end of the text", {typed("ab")}, "", "ab", 2},
        {"after Home: the cursor goes to the end first",
         {typed("abcd"), pressed(home_key)},
         "",
         "abcd",
         4},
        {"in insert mode, which it ends",
         {typed("ab"), pressed(home_key), pressed(insert_key)},
         "",
         "ab",
         2},
        {"with keys still on their way", {typed("ab")}, "cd", "abcd", 4},
        {"with keys still on their way after Home",
         {typed("ab"), pressed(home_key)},
         "cd",
         "cd",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_records();
        keyboard = MemoryKeyboard{};
        // The whole screen is compared at the end, so the message of the case before must not
        // remain.
        use_display(80, 25);
        init_screen();
        set_position(1, 1);
        // Has to follow the reset of the records above, and is therefore set again for each case.
        run_state().break_checking = true;
        script(c.before);
        // Runs while the editor sleeps in its wait, as a signal would arrive there.
        keyboard.act([] { record_stop_event(); });
        // No pause is scripted between the stop and these keys, so the editor finds both at once
        // when it wakes.
        if (!c.after.empty())
            keyboard.paste(c.after);
        EXPECT_EQ(exit_code_of([] { read_line(); }), 0);
        EXPECT_EQ(run_state().error, break_message);
        EXPECT_EQ(line(), c.line);
        EXPECT_EQ(line_editor().cursor, c.cursor);
        EXPECT_FALSE(line_editor().insert_mode);
        // The message stands directly behind the text. Without the move to the end it would
        // overwrite the line after Home.
        EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, c.line + "*Break*", 0x07}}));
    }
}

TEST_F(Editor, ATerminalThatHangsUpEndsTheInputAfterTheKeysTypedBefore) {
    // No SIGHUP may come to end the program (ignored, or no controlling
    // terminal): the end of the keys is the end of standard input.
    set_position(1, 1);
    script({typed("abc"), pressed(home_key)});
    // Arrives together with the hang-up, with no pause between them. The cursor is at 0 in
    // overwrite mode, so "x" replaces the "a".
    keyboard.paste("x");
    keyboard.hang_up();
    // The end of the input counts as an error and gives exit code 1, where a stop gives 0.
    EXPECT_EQ(exit_code_of([] { read_line(); }), 1);
    EXPECT_EQ(run_state().error, input_past_end_error);
    EXPECT_EQ(line(), "xbc");
    // Typing the "x" left the cursor at 1; the end of the input moves it behind the 3 characters.
    EXPECT_EQ(line_editor().cursor, 3);
    // The message is 22 characters long and begins on the row below the line. The rest of that row
    // is not compared.
    EXPECT_EQ(display.row_text(2).substr(0, 22), "Input past end of file");
    EXPECT_FALSE(line_echo().on);
}

TEST_F(Editor, TheWaitSleepsAndBringsTheDisplayUpToDate) {
    // Each pause of the user is one sleep in the keyboard's wait, with the
    // display brought up to date before it.
    display.presents = 0;
    EXPECT_TRUE(edit({typed("ab"), pressed(enter_key)}));
    // Three keys typed one by one, "a", "b" and Enter, make three pauses. A higher count would
    // mean that the editor woke without a key.
    EXPECT_EQ(keyboard.waits, 3);
    EXPECT_EQ(display.presents, 3);
}

}  // namespace

// The copy of the accepted line that Enter writes out once more is the line
// and nothing else, where the line ends in the last column too: the wrap the
// cursor takes there is the display's.
TEST_F(Editor, ThePrinterCopyIsTheAcceptedLineAlone) {
    // From column 79 the two characters fill columns 79 and 80, so the line ends in the last
    // column. From 1 and 75 it ends inside the row.
    for (const int start_column : {1, 75, 79}) {
        SCOPED_TRACE(start_column);
        // The printer bytes add up over the runs, so each start column needs an empty record.
        host.printer_bytes.clear();
        text_screen().printer_echo = true;
        set_position(1, start_column);
        ASSERT_TRUE(edit({typed("ab"), pressed(enter_key)}));
        // An exact match: a line break sent for the wrap, or a second copy of the text, would fail
        // here.
        EXPECT_EQ(host.printer_bytes, "ab");
    }
}
