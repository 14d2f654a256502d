// The stop, pause and printer-echo keys arriving together with the keys typed
// before them, on a real pseudo-terminal: the program's own binary, each byte
// string in one write. Ctrl-C there is the terminal's interrupt character, so
// the kernel raises SIGINT while the bytes ahead of it still wait to be read.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/program_on_pty.h"

using namespace std::chrono_literals;

namespace {

const std::string program = std::string(TORVANEX_BINARY_DIR) + "/torvanex";
const std::string hit_any_key = "Hit any key to return to system";
const std::string result_row = "The cube root is  2.999999972060323";
const std::string second_prompt = "Press < Enter > Please?";

// Each case runs a few times: an ordering that only holds when the reader
// happens to win the race shows up as a flaky failure here.
constexpr int runs_per_case = 3;

// Every row of the screen: the given ones from row 1 on, the rest empty.
::testing::AssertionResult shows(const ProgramOnPty& run, const std::vector<std::string>& rows) {
    for (int r = 1; r <= 25; ++r) {
        const std::string want = r <= static_cast<int>(rows.size()) ? rows[r - 1] : "";
        if (run.row(r) != want)
            return ::testing::AssertionFailure()
                   << "row " << r << " is \"" << run.row(r) << "\", expected \"" << want << "\"\n"
                   << run.screen();
    }
    return ::testing::AssertionSuccess();
}

// The typed characters echo in the prompt's colours.
::testing::AssertionResult typed_in_prompt_colours(const ProgramOnPty& run, int first, int last) {
    const EmulatedCell prompt = run.emulator().cell(1, 1);
    for (int c = first; c <= last; ++c) {
        const EmulatedCell cell = run.emulator().cell(1, c);
        if (cell.foreground != prompt.foreground || cell.background != prompt.background)
            return ::testing::AssertionFailure()
                   << "column " << c << " is in " << cell.foreground << "/" << cell.background
                   << ", the prompt in " << prompt.foreground << "/" << prompt.background;
    }
    return ::testing::AssertionSuccess();
}

// A run past the title screen, waiting at "Enter a Value:".
class AtTheValuePrompt {
  public:
    explicit AtTheValuePrompt(const std::vector<std::string>& environment = {})
        : run(program, environment) {
        ready = run.wait_for("< Press Enter to Continue >?");
        run.type("\r");
        ready = ready && run.wait_for("Enter a Value:");
    }
    ProgramOnPty run;
    bool ready = false;
};

// Starts a fresh run for each of runs_per_case, types `bytes` in one write
// at the value prompt, and hands the run to `check`.
template <class Check>
void in_each_run(const std::string& name, const std::string& bytes, Check check,
                 const std::vector<std::string>& environment = {}) {
    for (int i = 0; i < runs_per_case; ++i) {
        SCOPED_TRACE(name + ", run " + std::to_string(i + 1));
        AtTheValuePrompt at(environment);
        ASSERT_TRUE(at.ready) << at.run.screen();
        at.run.type(bytes);
        check(at.run);
    }
}

// The end after a Break: any key ends the key wait, exit code 0. The wait
// drops the keys typed in its first moments.
void ends_after_a_key(ProgramOnPty& run) {
    run.watch(400ms);
    run.type("q");
    EXPECT_EQ(run.wait_for_exit(), 0) << run.screen();
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(KeysTypedAhead, AStopInTheSameWriteAsALineComesAfterTheLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int typed;  // characters on the line
        std::vector<std::string> screen;
    };
    const Case cases[] = {
        // The line is accepted; the poll before the next step takes the stop.
        {"27 Enter Ctrl-C", "27\r\x03", 2, {"Enter a Value:27", "*Break*", hit_any_key}},
        // The 7 waits when the editor looks: it is typed before the stop,
        // which then writes "*Break*" after the text.
        {"2 Ctrl-C 7",
         "2\x03"
         "7",
         2,
         {"Enter a Value:27*Break*", hit_any_key}},
        // The cursor goes to the end of the text first.
        {"123456789 Home Ctrl-C",
         "123456789\x1b[H\x03",
         9,
         {"Enter a Value:123456789*Break*", hit_any_key}},
    };
    for (const Case& c : cases) {
        in_each_run(c.name, c.bytes, [&](ProgramOnPty& run) {
            ASSERT_TRUE(run.wait_for(hit_any_key)) << run.screen();
            EXPECT_TRUE(shows(run, c.screen));
            EXPECT_TRUE(typed_in_prompt_colours(run, 15, 14 + c.typed));
            ends_after_a_key(run);
        });
    }
}

TEST(KeysTypedAhead, CtrlCAfterHomeWritesBreakAfterTheText) {
    AtTheValuePrompt at;
    ASSERT_TRUE(at.ready) << at.run.screen();
    at.run.type("123456789\x1b[H");
    at.run.watch(200ms);
    at.run.type("\x03");
    ASSERT_TRUE(at.run.wait_for(hit_any_key)) << at.run.screen();
    EXPECT_TRUE(shows(at.run, {"Enter a Value:123456789*Break*", hit_any_key}));
    ends_after_a_key(at.run);
}

TEST(KeysTypedAhead, AStopFromOutsideWithNothingTypedStopsAtOnce) {
    AtTheValuePrompt at;
    ASSERT_TRUE(at.ready) << at.run.screen();
    ASSERT_EQ(::kill(at.run.pid(), SIGINT), 0);
    ASSERT_TRUE(at.run.wait_for(hit_any_key)) << at.run.screen();
    EXPECT_TRUE(shows(at.run, {"Enter a Value:*Break*", hit_any_key}));
    ends_after_a_key(at.run);
}

TEST(KeysTypedAhead, APauseInTheSameWriteAsKeysComesAfterThem) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string after_the_pause;
    };
    const Case cases[] = {
        // Taken by the poll before the next step: the line stands, no result yet.
        {"27 Enter Ctrl-S", "27\r\x13", ""},
        // The 7 is typed, and does not end the pause.
        {"2 Ctrl-S 7",
         "2\x13"
         "7",
         "\r"},
    };
    for (const Case& c : cases) {
        in_each_run(c.name, c.bytes, [&](ProgramOnPty& run) {
            ASSERT_TRUE(run.wait_for("Enter a Value:27")) << run.screen();
            run.watch(300ms);
            EXPECT_TRUE(shows(run, {"Enter a Value:27"})) << "while paused";
            EXPECT_TRUE(typed_in_prompt_colours(run, 15, 16));
            run.type("x");  // ends the pause, and is not typed
            run.type(c.after_the_pause);
            ASSERT_TRUE(run.wait_for(second_prompt)) << run.screen();
            EXPECT_TRUE(shows(run, {"Enter a Value:27", result_row, second_prompt}));
            run.type("\r");
            EXPECT_EQ(run.wait_for_exit(), 0) << run.screen();
        });
    }
}

TEST(KeysTypedAhead, ThePrinterEchoInTheSameWriteAsALineStartsAfterTheLine) {
    char folder[] = "/tmp/torvanex-printer-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string printer = std::string(folder) + "/printer.txt";
    const std::string b = "\r\n";
    const auto check = [&](ProgramOnPty& run) {
        ASSERT_TRUE(run.wait_for(second_prompt)) << run.screen();
        EXPECT_TRUE(shows(run, {"Enter a Value:27", result_row, second_prompt}));
        run.type("\r");
        EXPECT_EQ(run.wait_for_exit(), 0) << run.screen();
        // Everything from the result on; not the line accepted before the echo.
        EXPECT_EQ(file_text(printer),
                  "The cube root is  2.999999972060323 " + b + "Press < Enter > Please? " + b +
                      "Call the KelpiNOX BBS System at" + b +
                      "Node 1 - (555) 555-0142 - 9600 V32/V42BIS" + b +
                      "Node 2 - (555) SOON!!!! - 14.4k V32BIS/V42BIS" + b + b +
                      "I would like to say thankz to the Amber Logic Corporation for their "
                      "wonderful" +
                      b + "programming language!" + b + b + b + b + b + b +
                      "Bye now...Please Come Back Soon to Quistellan!" + b);
        std::remove(printer.c_str());
    };
    in_each_run("27 Enter Alt-P", "27\r\x1bp", check, {"TORVANEX_PRINTER=" + printer});
    std::remove(printer.c_str());
    ::rmdir(folder);
}
