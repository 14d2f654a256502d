/*
 * Takes the ways out of the program one after another inside the test process and compares the
 * exit code, the order of undone changes and the number of screen presents. The fixture pushes two
 * changes whose undo routines log their names in put_back, so that vector shows what was undone
 * and when. The outcome travels in run_state().error, set before the road is taken. A test that
 * needs a second full walk calls reset_end_road first.
 */
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "runtime/end_road.h"
#include "runtime/hook_list.h"
#include "runtime/run_state.h"
#include "tests/support/memory_platform.h"

namespace {

// Shared by the undo lambdas, which are plain function pointers and cannot capture a fixture
// member; the constructor empties it so that no test sees another's log.
std::vector<std::string> put_back;

class EndRoad : public MemoryPlatform {
  protected:
    EndRoad() {
        put_back.clear();
        enter_termination_hooks();
        run_state().stdin_redirected = true;  // no key wait
        push_undo("first", [] { put_back.push_back("first"); });
        push_undo("second", [] { put_back.push_back("second"); });
    }
};

TEST_F(EndRoad, EndsWithTheExitCodeOfItsOutcome) {
    struct Case {
        const char* name;
        MessageId error;
        int exit_code;
    };
    const Case cases[] = {
        {"nothing wrong", 0, 0},
        {"a Break", break_message, 0},
        {"a numbered error", input_past_end_error, 1},
        {"a device error", 70, 1},
        {"an internal error", 0x9007, 1},
        {"a start-up failure", 0x9801, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes this case a first walk again; without it, the road taken by the case before would
        // still count as taken.
        reset_end_road();
        run_state().error = c.error;
        EXPECT_EQ(exit_code_of(take_end_road), c.exit_code);
    }
}

TEST_F(EndRoad, TheNormalEndClearsTheOutcome) {
    run_state().error = input_past_end_error;
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(run_state().error, 0);
}

TEST_F(EndRoad, PutsBackEveryChangeOnceNewestFirst) {
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(put_back, (std::vector<std::string>{"second", "first"}));
    // A second end without a reset finds the stack empty, so the log stays at two names.
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(put_back.size(), 2u);
}

TEST_F(EndRoad, AChangePutBackAheadOfItsTurnIsNotPutBackAgain) {
    // Entry 0 is the oldest change, the one that would normally be undone last. The pointer is
    // copied out first because undo_now removes the entry it came from.
    void (*const first)() = undo_stack().entries[0].put_back;
    undo_now(first);
    EXPECT_EQ(put_back, (std::vector<std::string>{"first"}));
    undo_now(first);  // gone from the stack: nothing
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(put_back, (std::vector<std::string>{"first", "second"}));
}

TEST_F(EndRoad, AWayOutTakenOnTheRoadFinishesTheUndoOnly) {
    // An error raised while a change is put back: the road is not walked again,
    // and what is left is put back once.
    push_undo("failing", [] {
        put_back.push_back("failing");
        run_state().error = device_io_error;
        take_end_road();
    });
    // With the screen in use, a walk presents it once; a count of 1 below shows that the nested
    // take_end_road did not present it again.
    text_screen().used = true;
    EXPECT_EQ(exit_code_of(end_program), 1);
    EXPECT_EQ(put_back, (std::vector<std::string>{"failing", "second", "first"}));
    EXPECT_EQ(display.presents, 1);
}

TEST_F(EndRoad, RestoresTheConsoleOnlyWhenItWasTakenOver) {
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(display.presents, 0);

    reset_end_road();
    text_screen().used = true;
    EXPECT_EQ(exit_code_of(end_program), 0);
    EXPECT_EQ(display.presents, 1);
}

TEST_F(EndRoad, AStartUpFailureLeavesTheConsoleAlone) {
    text_screen().used = true;
    run_state().error = 0x9802;
    EXPECT_EQ(exit_code_of(take_end_road), 1);
    EXPECT_EQ(display.presents, 0);
    EXPECT_EQ(put_back, (std::vector<std::string>{"second", "first"}));
}

TEST_F(EndRoad, TheFatalRoadOnlyPutsBack) {
    text_screen().used = true;
    // Even with the screen marked as used nothing is presented, yet the undo stack still runs
    // newest first.
    EXPECT_EQ(exit_code_of(take_fatal_end_road), 255);
    EXPECT_EQ(display.presents, 0);
    EXPECT_EQ(put_back, (std::vector<std::string>{"second", "first"}));
}

TEST(HookList, RunsItsRoutinesFirstToLastAndSkipsEmptySlots) {
    static std::string ran;
    ran.clear();
    HookList list;
    list.add([] { ran += "a"; });
    list.add(nullptr);
    list.add([] { ran += "b"; });
    list.run();
    // The null routine keeps its slot and is counted; only run passes over it.
    EXPECT_EQ(list.count, 3u);
    EXPECT_EQ(ran, "ab");
}

}  // namespace
