// The whole program in-process, on the memory platform: the stop at each
// prompt, the printer echo switched on by its key, and the report that ends a
// run whose input or printer fails.
#include <cerrno>
#include <string>

#include "calculator/main_sequence.h"
#include "calculator/variables.h"
#include "runtime/break_poll.h"
#include "runtime/run_state.h"
#include "runtime/start_program.h"
#include "tests/support/memory_platform.h"
#include "tests/support/screen_check.h"

namespace {

constexpr PcKey alt_p{0, 0x19};
constexpr PcKey ctrl_s{19, 0x1F};
constexpr PcKey letter_q{'q', 0x10};

const std::string hit_any_key = "Hit any key to return to system";

// Builds the address as the error report prints it: segment and offset as four upper-case hex
// digits each, padded with zeros. An offset of 0x1A with place 7 prints as 0021.
std::string address_of_step(int step, int place) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", calculator_code_segment,
                  step_code_offset(step) + place);
    return text;
}

// Where a prompt's input call returns to: steps 9, 14 and 22 read a line.
const std::string title_prompt_address = address_of_step(9, 7);
const std::string value_prompt_address = address_of_step(14, 7);

class WholeRun : public MemoryPlatform {
  protected:
    // Installs the calculator anew for each run, because the table-driven tests clear all records
    // between their cases. Script the keys and set up the host before calling this: it returns
    // after the program has exited, with its exit code.
    int run() {
        install_calculator();
        return exit_code_of(start_program);
    }

    // Cuts the blanks that pad a row to the screen's width, so expected texts must not end in a
    // space. A blank row gives an empty string.
    std::string row(int number) {
        std::string text = display.row_text(number);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Lets the Break poll run in the line editor's wait, as it does whenever
    // the typist pauses.
    void pause_typing() {
        keyboard.act([] {});
    }
};

}  // namespace

TEST_F(WholeRun, TheStopKeyAtEachPromptWritesBreakThereAndWaitsForAKey) {
    struct Case {
        const char* name;
        std::function<void(MemoryKeyboard&)> reach_prompt;
        int row;
        std::string prompt;
    };
    // Each case types just enough to reach its prompt: nothing for the title, one Enter for the
    // value, and Enter, 27, Enter for the last wait. The row is where that prompt stands on the
    // screen.
    const Case cases[] = {
        {"title screen", [](MemoryKeyboard&) {}, 5, "< Press Enter to Continue >? "},
        {"value", [](MemoryKeyboard& k) { k.press_enter(); }, 1, "Enter a Value:"},
        {"second Enter wait",
         [](MemoryKeyboard& k) {
             k.press_enter();
             k.type_text("27");
             k.press_enter();
         },
         3, "Press < Enter > Please? "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_records();
        // Assigning into the fixture's own objects drops the script and output of the case before
        // while their addresses stay the same, so pointers to them remain good.
        keyboard = MemoryKeyboard{};
        host = MemoryHost{};
        c.reach_prompt(keyboard);
        keyboard.type_text("12");  // typed, then the stop: Break stands behind the typing
        keyboard.act(record_stop_event);
        keyboard.act(record_stop_event);  // during the key wait: does not end it
        keyboard.type(ctrl_s);            // nor does the pause key
        keyboard.type(letter_q);
        EXPECT_EQ(run(), 0);
        // An empty script shows that the wait lasted until the q: had the second stop or the pause
        // key ended it, keys would be left over.
        EXPECT_EQ(keyboard.script_left(), 0u);
        EXPECT_EQ(row(c.row), c.prompt + "12*Break*");
        EXPECT_EQ(row(c.row + 1), hit_any_key);
        EXPECT_EQ(host.stdout_bytes, "");
    }
}

// Records a stop the moment the program takes Enter: no key wait follows
// before the line is accepted, so only a poll between steps can take it.
class StopWithEnter : public MemoryKeyboard {
  public:
    // The first Enter leaves the title screen and the second accepts the 27, so the stop is
    // recorded at the second. Testing for exactly 2 keeps a later Enter from recording another
    // stop.
    PcKey take_key() override {
        PcKey key = MemoryKeyboard::take_key();
        if (key.character == 13 && ++enters == 2)
            record_stop_event();
        return key;
    }
    int enters = 0;
};

TEST_F(WholeRun, AStopBetweenStepsIsTakenByThePollBeforeTheNextStep) {
    StopWithEnter stopping;
    // Replaces the fixture's keyboard but keeps its display and host, so the screen can still be
    // read through row().
    install_platform(&display, &stopping, &host);
    stopping.press_enter();
    stopping.type_text("27");
    stopping.press_enter();
    stopping.type(letter_q);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row(1), "Enter a Value:27");
    // Break stands on its own row because the Enter had already ended the input line; a stop taken
    // inside the editor would have followed the 27 on row 1. The result never appears.
    EXPECT_EQ(row(2), "*Break*");
    EXPECT_EQ(row(3), hit_any_key);
    EXPECT_EQ(stopping.script_left(), 0u);
}

TEST_F(WholeRun, AStopThatOvertakesTheLinesKeysIsTakenAfterTheLine) {
    // The stop is recorded while the keys typed before it are still on their
    // way: the line is accepted and the poll before the next step stops.
    keyboard.press_enter();
    // Scripted ahead of the paste, so the stop is already on record when the first character of
    // the line arrives.
    keyboard.act(record_stop_event);
    keyboard.paste("27\r");
    keyboard.type(letter_q);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(screen_is(
        display, Cell{' ', 0x0F},
        {{1, 1, "Enter a Value:27", 0x0C}, {2, 1, "*Break*", 0x0F}, {3, 1, hit_any_key, 0x0F}}));
    // Shows that the line was not just echoed: its value was stored before the stop took effect.
    EXPECT_EQ(calculator_variables().entered_value, 27.0);
}

TEST_F(WholeRun, APauseReadTogetherWithKeysIsTakenAfterThem) {
    struct Case {
        const char* name;
        std::vector<PcKey> burst;
        std::string after_the_pause;  // typed once the pause has ended
    };
    // Joins the three parts into one burst in the order given: "2", Ctrl-S and "7" become three
    // keys that arrive together, with the pause key in the middle.
    auto keys = [](std::string_view before, PcKey event, std::string_view after) {
        std::vector<PcKey> all = pc_keys_for_text(before);
        all.push_back(event);
        for (PcKey key : pc_keys_for_text(after))
            all.push_back(key);
        return all;
    };
    const Case cases[] = {
        // Taken between steps: the line was accepted, the result not yet written.
        {"27 Enter Ctrl-S", keys("27\r", ctrl_s, ""), ""},
        // Taken at the editor's next wait, once the 7 is typed: it does not end the pause.
        {"2 Ctrl-S 7", keys("2", ctrl_s, "7"), "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_records();
        keyboard = MemoryKeyboard{};
        host = MemoryHost{};
        // The display is renewed as well, since rows are compared in the middle of the run and
        // must not hold text from the case before.
        display = MemoryDisplay{80, 25};
        bool paused = false;
        std::string rows_while_paused;
        keyboard.press_enter();
        keyboard.burst(c.burst);
        // Runs while the program is held in the pause. It stores what it sees for the checks after
        // the run, when the pause is over and the screen has changed.
        keyboard.act([&] {
            paused = run_state().paused;
            rows_while_paused = row(1) + "|" + row(2);
        });
        keyboard.type(letter_q);  // ends the pause, not typed
        // In the first case the line has already been accepted, so this types nothing and the
        // Enter below answers the last prompt. In the second case it supplies the Enter that the
        // value still lacks.
        keyboard.type_text(c.after_the_pause);
        keyboard.press_enter();
        EXPECT_EQ(run(), 0);
        EXPECT_TRUE(paused);
        EXPECT_EQ(rows_while_paused, "Enter a Value:27|");
        EXPECT_EQ(calculator_variables().entered_value, 27.0);
        EXPECT_EQ(keyboard.script_left(), 0u);
    }
}

TEST_F(WholeRun, ThePrinterEchoReadTogetherWithALineStartsAfterIt) {
    keyboard.press_enter();
    std::vector<PcKey> burst = pc_keys_for_text("27\r");
    burst.push_back(alt_p);
    keyboard.burst(burst);
    keyboard.press_enter();
    EXPECT_EQ(run(), 0);
    // The 38 characters are the 36 of the result line, its trailing space included, and the line
    // end. Starting there proves that the 27, accepted before the echo came on, was not printed.
    EXPECT_EQ(host.printer_bytes.substr(0, 38), "The cube root is  2.999999972060323 \r\n");
}

TEST_F(WholeRun, ThePauseKeyHoldsTheTypingAndTheKeyThatEndsItIsNotTyped) {
    keyboard.press_enter();
    keyboard.type_text("2");
    keyboard.type(ctrl_s);
    pause_typing();
    keyboard.type_text("x");  // ends the pause, swallowed
    keyboard.type_text("7");
    keyboard.press_enter();
    keyboard.press_enter();
    EXPECT_EQ(run(), 0);
    // Had the x been typed, or the 7 swallowed along with it, the value would not be 27.
    EXPECT_EQ(calculator_variables().entered_value, 27.0);
    EXPECT_EQ(keyboard.script_left(), 0u);
}

TEST_F(WholeRun, AltPEchoesTheAcceptedLineAndAllLaterOutputToThePrinter) {
    keyboard.press_enter();
    keyboard.type(alt_p);
    pause_typing();
    keyboard.type_text("27");
    keyboard.press_enter();
    keyboard.press_enter();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(display.beeps, 1) << "the key reached the editor as Ctrl-PrtSc";
    const std::string b = "\r\n";
    // The value prompt is absent because it was on the screen before the echo came on; the printer
    // starts with the typed line. The empty answer to the last prompt adds just its line end.
    EXPECT_EQ(host.printer_bytes,
              "27" + b + "The cube root is  2.999999972060323 " + b + "Press < Enter > Please? " +
                  b + "Call the KelpiNOX BBS System at" + b +
                  "Node 1 - (555) 555-0142 - 9600 V32/V42BIS" + b +
                  "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS" + b + b +
                  "I would like to say thankz to the Amber Logic Corporation for their wonderful" +
                  b + "programming language!" + b + b + b + b + b + b +
                  "Bye now...Please Come Back Soon to Quistellan!" + b);
}

TEST_F(WholeRun, APressedTwiceAltPSwitchesTheEchoOffAgain) {
    keyboard.press_enter();
    keyboard.type(alt_p);
    pause_typing();
    keyboard.type_text("27");
    keyboard.press_enter();
    // Pressed while the last prompt is waiting, so that prompt is the last text printed: neither
    // the line end of its answer nor the closing screen follows.
    keyboard.type(alt_p);
    pause_typing();
    keyboard.press_enter();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.printer_bytes,
              "27\r\nThe cube root is  2.999999972060323 \r\nPress < Enter > Please? ");
}

TEST_F(WholeRun, AFailingPrinterEndsTheRunWithTheReportOfItsError) {
    struct Case {
        bool has_printer;
        DeviceError error;
        std::string message;
    };
    // A missing printer is reported as a device error even though no error is set on the host; the
    // other two cases have a printer that fails with the given error.
    const Case cases[] = {
        {false, DeviceError::none, "Device I/O error"},
        {true, DeviceError::permission, "Permission denied"},
        {true, DeviceError::disk_full, "Disk full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        reset_all_records();
        keyboard = MemoryKeyboard{};
        host = MemoryHost{};
        host.has_printer = c.has_printer;
        host.printer_error = c.error;
        keyboard.press_enter();
        keyboard.type(alt_p);
        pause_typing();
        keyboard.type_text("27");
        keyboard.press_enter();
        keyboard.type(letter_q);
        EXPECT_EQ(run(), 1);
        EXPECT_EQ(row(1), "Enter a Value:27");
        // The echo of the accepted 27 is the first thing sent to the printer, so the failure is
        // reported at the address of the value prompt, not at that of the result.
        EXPECT_EQ(row(2),
                  c.message + " in line 1 of module TORVANEX at address " + value_prompt_address);
        EXPECT_EQ(row(3), "");
        EXPECT_EQ(row(4), hit_any_key);
        EXPECT_EQ(host.printer_bytes, "");
    }
}

TEST_F(WholeRun, RedirectedInputEndingEarlyIsReportedWithItsLine) {
    struct Case {
        const char* input;
        std::string report;
    };
    // Empty input fails at the title prompt, before any line number is known. A lone CR or LF
    // answers the title, so the end is met at the value prompt; the 2 without a line end does not
    // count as an entered line.
    const Case cases[] = {
        {"", "\r\nInput past end of file in line No line number in module TORVANEX at address " +
                 title_prompt_address + "\r\n"},
        {"\r", "\r\nInput past end of file in line 1 of module TORVANEX at address " +
                   value_prompt_address + "\r\n"},
        {"\n2", "\r\nInput past end of file in line 1 of module TORVANEX at address " +
                    value_prompt_address + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
        reset_all_records();
        keyboard = MemoryKeyboard{};
        host = MemoryHost{};
        host.stdin_redirected = true;
        host.stdout_redirected = true;
        host.stdin_bytes = c.input;
        EXPECT_EQ(run(), 1);
        // Stops here when the output is shorter than the report, since the subtraction below would
        // wrap around. Comparing the tail leaves the screens written earlier out of the check.
        ASSERT_GE(host.stdout_bytes.size(), c.report.size());
        EXPECT_EQ(host.stdout_bytes.substr(host.stdout_bytes.size() - c.report.size()), c.report);
        // With the streams redirected there is no typist to wait for, so the run ends without the
        // key prompt.
        EXPECT_EQ(host.stdout_bytes.find("Hit any key"), std::string::npos);
    }
}
