/*
 * Checks how a typed line becomes stored values, and what the screen shows meanwhile. An input
 * goes through three stages in a fixed order: input_values prompts, reads and repeats until a line
 * fits the descriptor, the store calls hand the held items over one after another, and end_input
 * releases what was held. Keys are queued before input_values is called, including the lines
 * needed after a rejection. Several tests also follow the string space, whose count has to return
 * to the size of the texts still stored.
 */
#include <cmath>
#include <string>
#include <vector>

#include "console/input_values.h"
#include "console/print.h"
#include "console/scan_number.h"
#include "console/string_space.h"
#include "runtime/raise_error.h"
#include "tests/console/editor_fixture.h"

namespace {

constexpr std::uint8_t one_text[] = {2, 0, 0, 3};
constexpr std::uint8_t one_double_no_question[] = {2, 0, 1, 8};
constexpr std::uint8_t two_texts[] = {3, 0, 0, 3, 3};
constexpr std::uint8_t text_no_line_end[] = {2, 0, 2, 3};

const std::string press_enter = "< Press Enter to Continue >";
const std::string enter_a_value = "Enter a Value:";

class Input : public Editor {
  protected:
    Input() { set_position(1, 1); }

    // One input as the main sequence makes it: the prompt, the lines typed
    // (each ended with Enter), the text stored.
    std::string input_text(const std::string& prompt, const std::vector<std::string>& lines,
                           InputDescriptor descriptor = InputDescriptor{one_text}) {
        for (const std::string& l : lines)
            script({typed(l), pressed(enter_key)});
        input_values(prompt, descriptor);
        std::string reply;
        // Length 0 stores the text at its own length; a positive length would cut or pad it to
        // that size.
        store_input_text(reply, 0);
        end_input();
        return reply;
    }
};

}  // namespace

TEST_F(Input, ShowsThePromptWithItsQuestionMarkAndEndsTheLine) {
    EXPECT_EQ(input_text(press_enter, {"yes"}), "yes");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, press_enter + "? yes", 0x07}}));
    EXPECT_EQ(position(), (Position{2, 1}));
    // Left on, the interceptor would turn a later error into an exception instead of a report.
    EXPECT_FALSE(run_state().interceptor);
}

TEST_F(Input, AnEmptyPromptShowsTheQuestionMarkRightBehindTheLine) {
    // Without a line end the cursor stays behind the text, so the question mark of the empty
    // prompt continues the same row.
    print_text("Press < Enter > Please", false);
    EXPECT_EQ(input_text("", {""}), "");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, "Press < Enter > Please? ", 0x07}}));
    EXPECT_EQ(position(), (Position{2, 1}));
}

TEST_F(Input, APromptIsNotMovedToANewRowButWraps) {
    set_position(1, 70);
    EXPECT_EQ(input_text(press_enter, {"x"}), "x");
    // Columns 70 to 80 take 11 of the prompt's 27 characters; the other 16 open row 2.
    EXPECT_TRUE(screen_is(
        display, Cell{' ', 0x07},
        {{1, 70, press_enter.substr(0, 11), 0x07}, {2, 1, press_enter.substr(11) + "? x", 0x07}}));
}

TEST_F(Input, WithoutTheLineEndFlagTheOutputStaysWhereEnterLeftIt) {
    EXPECT_EQ(input_text("", {"abc"}, InputDescriptor{text_no_line_end}), "abc");
    // The question mark, its blank and the three letters fill columns 1 to 5.
    EXPECT_EQ(position(), (Position{1, 6}));
}

TEST_F(Input, ATextEndingInTheLastColumnLeavesOneEmptyRow) {
    set_position(1, 1);
    // The prompt takes 27 columns and the question mark with its blank 2 more, so 51 characters
    // end exactly in column 80. The cursor has then already wrapped to row 2, and the line end
    // moves it on to row 3.
    const std::string typed_text = repeated('x', 80 - 29);
    EXPECT_EQ(input_text(press_enter, {typed_text}), typed_text);
    EXPECT_EQ(position(), (Position{3, 1}));
}

TEST_F(Input, ARejectedLineIsFollowedByAnEmptyRowRedoFromStartAndThePrompt) {
    EXPECT_EQ(input_text(press_enter, {"a,b", "ok"}), "ok");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07},
                          {{1, 1, press_enter + "? a,b", 0x07},
                           {3, 1, "Redo from start", 0x07},
                           {4, 1, press_enter + "? ok", 0x07}}));
    EXPECT_EQ(position(), (Position{5, 1}));
}

TEST_F(Input, MessagesAreWrittenInTheCurrentAttribute) {
    // Colour 12 is the 0x0C expected below. Cells not written to keep 0x07, since the screen was
    // initialised before the change.
    set_color(12, std::nullopt);
    EXPECT_EQ(input_text("", {"\"a\"b", ""}), "");
    EXPECT_TRUE(
        screen_is(display, Cell{' ', 0x07},
                  {{1, 1, "? \"a\"b", 0x0C}, {3, 1, "Redo from start", 0x0C}, {4, 1, "? ", 0x0C}}));
}

// An unquoted text loses its outer blanks, and a quote inside it is an ordinary character. An
// opening quote keeps blanks and commas up to the closing quote or the end of the line; after the
// closing quote only blanks may follow. The text is null where the line is rejected.
struct TextLineCase {
    const char* typed;
    bool accepted;
    const char* text;
};
// clang-format off
constexpr TextLineCase text_line_cases[] = {
    {"abc",          true,  "abc"     },
    {"  abc  ",      true,  "abc"     },
    {"",             true,  ""        },
    {"   ",          true,  ""        },
    {"a b  c",       true,  "a b  c"  },
    {"\" a, b \"",   true,  " a, b "  },
    {"\"",           true,  ""        },
    {"\"abc\"   ",   true,  "abc"     },
    {"\"ab",         true,  "ab"      },
    {"say \"hi\"",   true,  "say \"hi\""},
    {"a,b",          false, nullptr   },
    {",",            false, nullptr   },
    {"\"a\" b",      false, nullptr   },
    {"\"a\",",       false, nullptr   },
};
// clang-format on

TEST_F(Input, AcceptsOrRedoesEachTextLine) {
    for (const TextLineCase& c : text_line_cases) {
        SCOPED_TRACE(c.typed);
        // The fixture is built once for the whole table, so each case has to restore the records,
        // the screen and the cursor itself.
        reset_all_records();
        init_screen();
        set_position(1, 1);
        std::vector<std::string> lines{c.typed};
        // A rejected line makes the input ask again, and without a second line the script would
        // run out.
        if (!c.accepted)
            lines.push_back("next");
        EXPECT_EQ(input_text("", lines), c.accepted ? c.text : "next");
        // The typed line is on row 1 and row 2 stays empty, so a message can only start on row 3.
        // The comparison also fails if an accepted line shows one.
        EXPECT_EQ(display.row_text(3).substr(0, 15) == "Redo from start", !c.accepted);
    }
}

TEST_F(Input, TwoItemsNeedExactlyOneComma) {
    // One item and three items are both refused for two variables. Each refusal moves the prompt
    // down three rows, from 1 to 4 to 7, which leaves the cursor on row 8 at the end.
    script({typed("x"), pressed(enter_key), typed("x,y,z"), pressed(enter_key),
            typed(" x , \" y\" "), pressed(enter_key)});
    input_values("", InputDescriptor{two_texts});
    std::string first, second;
    store_input_text(first, 0);
    store_input_text(second, 0);
    end_input();
    EXPECT_EQ(first, "x");
    EXPECT_EQ(second, " y");
    EXPECT_EQ(display.row_text(3).substr(0, 15), "Redo from start");
    EXPECT_EQ(display.row_text(6).substr(0, 15), "Redo from start");
    EXPECT_EQ(position(), (Position{8, 1}));
}

TEST_F(Input, NothingIsStoredBeforeTheStoreCalls) {
    std::string reply = "old";
    // The old text was assigned directly, so its three characters are claimed by hand; storing the
    // new text gives them back.
    claim_string(reply.size());
    script({typed("a,b"), pressed(enter_key), typed("new"), pressed(enter_key)});
    input_values("", InputDescriptor{one_text});
    EXPECT_EQ(reply, "old");
    // The next line reads the first item, so the test must stop here if there is none.
    ASSERT_EQ(held_input().items.size(), 1u);
    EXPECT_EQ(held_input().items[0].text, "new");
    store_input_text(reply, 0);
    end_input();
    EXPECT_EQ(reply, "new");
    // Only the three characters of "new" remain: the old text and the held copy no longer count.
    EXPECT_EQ(string_space_in_use(), 3u);
    EXPECT_TRUE(held_input().items.empty());
}

TEST_F(Input, ATextThatDoesNotFitTheStringSpaceIsItsMessageAndARedo) {
    // "abc" needs 3 and is refused, while "ab" fills the space exactly. Storing it therefore
    // cannot require room for a second copy beside the held one.
    set_string_space(2);
    EXPECT_EQ(input_text(press_enter, {"abc", "ab"}), "ab");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07},
                          {{1, 1, press_enter + "? abc", 0x07},
                           {3, 1, "Out of string space", 0x07},
                           {4, 1, "Redo from start", 0x07},
                           {5, 1, press_enter + "? ab", 0x07}}));
    EXPECT_EQ(string_space_in_use(), 2u);
    EXPECT_FALSE(run_state().interceptor);
}

TEST_F(Input, OutsideTheConversionOutOfStringSpaceIsReported) {
    set_string_space(2);
    // With no input under way the same error is not answered by a redo but ends the program with
    // exit code 1.
    EXPECT_EQ(exit_code_of([] { claim_string(3); }), 1);
    EXPECT_EQ(run_state().error, out_of_string_space_error);
}

TEST_F(Input, ReleasedTextsGiveTheirRoomBack) {
    // Room for the variable's text and one held copy: no more, were the old
    // texts not given back.
    set_string_space(10);
    std::string reply;
    // The second round needs 5 for the stored text and 3 for the held one, the third 3 and 5: 8
    // each time. If nothing were released, the third would need 13.
    for (const char* line : {"abcde", "xyz", "12345"}) {
        script({typed(line), pressed(enter_key)});
        input_values("", InputDescriptor{one_text});
        store_input_text(reply, 0);
        end_input();
        EXPECT_EQ(reply, line);
        EXPECT_EQ(string_space_in_use(), reply.size());
    }
}

TEST_F(Input, AnEmptyLineAtTheValuePromptIsZero) {
    // Starting from -1 shows that the empty line really stores a zero.
    double value = -1;
    script({pressed(enter_key)});
    input_values(enter_a_value, InputDescriptor{one_double_no_question});
    store_input_double(value);
    end_input();
    EXPECT_EQ(value, 0);
    // A negative zero would pass the comparison above, so the sign is checked separately.
    EXPECT_FALSE(std::signbit(value));
}

TEST_F(Input, BadNumbersShowTheirLayoutsAndChangeNothing) {
    double value = -1;
    script({typed("abc"), pressed(enter_key), typed("1E999"), pressed(enter_key), typed("1.5%"),
            pressed(enter_key), typed("27"), pressed(enter_key)});
    input_values(enter_a_value, InputDescriptor{one_double_no_question});
    // Three lines were refused and 27 accepted by now, yet the variable changes only with the
    // store call.
    EXPECT_EQ(value, -1);
    store_input_double(value);
    end_input();
    EXPECT_EQ(value, 27);
    // A line that is no number costs three rows, while overflow and type mismatch put their own
    // message first and cost four. The prompts therefore stand on rows 1, 4, 8 and 12.
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07},
                          {{1, 1, enter_a_value + "abc", 0x07},
                           {3, 1, "Redo from start", 0x07},
                           {4, 1, enter_a_value + "1E999", 0x07},
                           {6, 1, "Overflow", 0x07},
                           {7, 1, "Redo from start", 0x07},
                           {8, 1, enter_a_value + "1.5%", 0x07},
                           {10, 1, "Type mismatch", 0x07},
                           {11, 1, "Redo from start", 0x07},
                           {12, 1, enter_a_value + "27", 0x07}}));
    EXPECT_FALSE(run_state().interceptor);
}

TEST_F(Input, AFixedLengthTextIsCutOrPaddedAndTakesNoStringSpace) {
    // Both lines are queued at once; the first input takes only its own and leaves the second for
    // the next.
    script({typed("abcdef"), pressed(enter_key), typed("ab"), pressed(enter_key)});
    std::string fixed;
    input_values("", InputDescriptor{one_text});
    store_input_text(fixed, 4);
    end_input();
    EXPECT_EQ(fixed, "abcd");
    input_values("", InputDescriptor{one_text});
    store_input_text(fixed, 4);
    end_input();
    EXPECT_EQ(fixed, "ab  ");
    EXPECT_EQ(string_space_in_use(), 0u);
}
