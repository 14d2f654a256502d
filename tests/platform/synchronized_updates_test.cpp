// The program's own binary on a pseudo-terminal that answers the start-up
// question about synchronized updates (DECRQM 2026) yes or no: the updates
// are bracketed only after a yes, and the screens are the same either way.
#include <chrono>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/program_on_pty.h"

using namespace std::chrono_literals;

namespace {

const std::string program = std::string(TORVANEX_BINARY_DIR) + "/torvanex";

std::size_t count(std::string_view bytes, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = bytes.find(part); at != std::string_view::npos;
         at = bytes.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(SynchronizedUpdates, BracketEveryUpdateOnlyWhereTheTerminalSaysItHasThem) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "the terminal says yes" : "the terminal says no");
        ProgramOnPty run(program);
        if (yes)
            run.answer_synchronized_updates();
        ASSERT_TRUE(run.wait_for("< Press Enter to Continue >?")) << run.screen();
        run.type("\r");
        ASSERT_TRUE(run.wait_for("Enter a Value:")) << run.screen();
        run.type("27\r");
        ASSERT_TRUE(run.wait_for("The cube root is  2.999999972060323")) << run.screen();
        run.type("\r");
        EXPECT_EQ(run.wait_for_exit(), 0);
        EXPECT_EQ(run.row(12), "Bye now...Please Come Back Soon to Quistellan!");
        const std::string& bytes = run.received();
        EXPECT_EQ(count(bytes, "\x1b[?2026$p"), 1u);  // asked once, with the other queries
        const std::size_t opened = count(bytes, "\x1b[?2026h");
        EXPECT_EQ(opened, count(bytes, "\x1b[?2026l"));
        // The title screen, the value prompt, the result, the closing screen.
        EXPECT_EQ(opened >= 4, yes) << opened;
        EXPECT_EQ(opened == 0, !yes) << opened;
    }
}
