// Control strings pasted at the value prompt, long and split across writes,
// on a real pseudo-terminal with the program's own binary: nothing of them
// is typed or taken as a key (ESC P is also Alt-P, the printer echo, which
// with no printer would end the run), and the line holds what was typed
// around them.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/program_on_pty.h"

namespace {

const std::string program = std::string(TORVANEX_BINARY_DIR) + "/torvanex";

// The string in three writes, cut inside its introducer and its terminator.
void paste_in_pieces(ProgramOnPty& run, const std::string& bytes) {
    run.type(bytes.substr(0, 1));
    run.type(bytes.substr(1, bytes.size() - 2));
    run.type(bytes.substr(bytes.size() - 1));
}

TEST(HostilePaste, LongControlStringsSplitAcrossWritesAreNeitherTypedNorKeys) {
    ProgramOnPty run(program);
    ASSERT_TRUE(run.wait_for("< Press Enter to Continue >?")) << run.screen();
    run.type("\r");
    ASSERT_TRUE(run.wait_for("Enter a Value:")) << run.screen();
    run.type("2");
    paste_in_pieces(run, "\x1bP" + std::string(2000, 'B') + "\x1b\\");
    run.type("7");
    paste_in_pieces(run, "\x1b]52;c;" + std::string(5000, 'A') + "\a");
    run.type("\r");
    ASSERT_TRUE(run.wait_for("Press < Enter > Please?")) << run.screen();
    EXPECT_EQ(run.row(1), "Enter a Value:27");
    EXPECT_EQ(run.row(2), "The cube root is  2.999999972060323");
    run.type("\r");
    EXPECT_EQ(run.wait_for_exit(), 0) << run.screen();
}

}  // namespace
