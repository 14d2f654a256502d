// The keyboard handler on the PC's own scan codes (the browser's keyboard):
// presses and releases, the prefixes, the shift state.
#include <functional>
#include <string>
#include <vector>

#include "console/text_screen.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/wait_any_key.h"
#include "tests/support/memory_platform.h"
#include "tests/support/scan_script.h"

namespace {

using namespace pc_keys;
using Batch = std::vector<ScanEvent>;

// Both keys are still down at the end of this batch. Their releases form a batch of their own, so
// a test can deliver them while the pause is already sleeping.
const Batch ctrl_num_lock{ctrl_down, press(0x45)};
const Batch ctrl_num_lock_up{release(0x45), ctrl_up};
const Batch ctrl_break{ctrl_down, break_key, ctrl_up};
const Batch ctrl_scroll_lock{ctrl_down, press(0x46), release(0x46), ctrl_up};
// 0xE0 is a prefix byte, and a release is the press code with bit 7 set: 0x37 | 0x80 = 0xB7.
const Batch ctrl_prtsc{ctrl_down, ScanScript::event({0xE0, 0x37}), ScanScript::event({0xE0, 0xB7}),
                       ctrl_up};
const Batch letter_a{press(0x1E, 'a'), release(0x1E)};

// The poll switched on, the handler in place, on the PC keyboard.
class BreakScanCodes : public MemoryPlatform {
  protected:
    BreakScanCodes() {
        install_platform(&display, &pc_keyboard, &host);
        host.stdout_redirected = true;
        run_state().stdout_redirected = true;
        run_state().break_checking = true;
        poll_break();
    }

    // Keys that came while the program ran: they pass the handler when it looks.
    void came(const Batch& batch) {
        script.arrived_now(batch);
        // The answer is dropped: the call is made for the look itself, so that a pause or stop key
        // has passed the handler before the test polls.
        pc_keyboard.key_waiting();
    }

    // Empties the queue until key_waiting() says no, so a second call returns just what came in
    // between. The pause test also calls it only to throw keys away.
    std::vector<PcKey> typed() {
        std::vector<PcKey> keys;
        while (pc_keyboard.key_waiting())
            keys.push_back(pc_keyboard.take_key());
        return keys;
    }

    // Must stay above pc_keyboard, which is built from it: members are constructed in the order of
    // their declaration.
    ScanScript script;
    PcKeyboard pc_keyboard{script};
};

}  // namespace

TEST_F(BreakScanCodes, ThePauseHoldsUntilAKeyButNotTheReleaseOfTheKeyThatStartedIt) {
    struct Case {
        const char* name;
        Batch start;
        std::vector<Batch> while_paused;  // each comes while the pause sleeps
        // For Pause with two letter_a batches the first letter ends the pause and 1 is left. With
        // release(0x1E) and then letter_a, 1 is left as well: the release of a key pressed before
        // the pause ends it, while the releases in ctrl_num_lock_up do not.
        std::size_t batches_left;         // the pause ended before these
    };
    // clang-format off
    const Case cases[] = {
        {"Pause, then a letter", {pause_key}, {letter_a, letter_a}, 1},
        {"Ctrl-Num Lock, its releases, then a letter",
         ctrl_num_lock, {ctrl_num_lock_up, letter_a, letter_a}, 1},
        {"Pause again does nothing; a letter ends it", {pause_key}, {{pause_key}, letter_a}, 0},
        {"Shift, Ctrl, Alt, Insert and the lock keys, pressed and let go, then Enter",
         {pause_key},
         {{press(0x2A), release(0x2A)}, {press(0x36), release(0x36)}, {ctrl_down, ctrl_up},
          {press(0x38), release(0x38)}, {ScanScript::event({0xE0, 0x38}), ScanScript::event({0xE0, 0xB8})},
          {ScanScript::event({0xE0, 0x52}), ScanScript::event({0xE0, 0xD2})},
          {press(0x52, '0'), release(0x52)}, {press(0x3A), release(0x3A)},
          {press(0x45), release(0x45)}, {press(0x46), release(0x46)}, {press(0x1C)}}, 0},
        {"the release of a key held from before", {pause_key}, {{release(0x1E)}, letter_a}, 1},
        {"Ctrl-Break ends it without stopping", ctrl_num_lock, {ctrl_num_lock_up, ctrl_break}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        came(c.start);
        for (const Batch& batch : c.while_paused)
            script.after_sleep(batch);
        poll_break();  // returns once the pause has ended
        EXPECT_FALSE(run_state().paused);
        EXPECT_EQ(script.batches_left(), c.batches_left);
        EXPECT_TRUE(typed().empty()) << "a key typed while paused was delivered";
        // Each sleep lets a remaining batch arrive, so the next case does not begin with this
        // one's leftovers; typed() then discards their keys.
        while (script.batches_left() > 0)
            script.sleep(false);
        typed();
    }
}

// On the PC the poll ends the pause before a second key comes: keys that
// arrive together (a paste) lose only the first.
TEST_F(BreakScanCodes, KeysThatArriveWithTheKeyThatEndsThePauseAreTyped) {
    const Batch grey_left{ScanScript::event({0xE0, 0x4B}), ScanScript::event({0xE0, 0xCB})};
    const Batch digits{press(0x04, '3'), release(0x04),    press(0x05, '4'),
                       release(0x05),    press(0x06, '5'), release(0x06)};
    Batch grey_then_a = grey_left;
    grey_then_a.insert(grey_then_a.end(), letter_a.begin(), letter_a.end());
    const std::pair<Batch, std::vector<PcKey>> cases[] = {
        {digits, {{'4', 0x05}, {'5', 0x06}}},
        {grey_then_a, {{'a', 0x1E}}},
    };
    // The first key of the batch ends the pause and is lost, the rest is typed: of 3, 4, 5 the 4
    // and 5 remain. The grey key's 0xE0 and 0x4B count as one key, so the a after it survives.
    for (const auto& [batch, keys] : cases) {
        came({pause_key});
        script.after_sleep(batch);
        poll_break();
        EXPECT_FALSE(run_state().paused);
        EXPECT_EQ(typed(), keys);
    }
}

TEST_F(BreakScanCodes, ACharacterThePcCannotShowIsRefusedWithTheBeep) {
    came({press(0x12, ScanEvent::foreign), release(0x12), press(0x1A, ScanEvent::silent),
          release(0x1A)});
    EXPECT_TRUE(typed().empty());
    EXPECT_EQ(display.beeps, 1) << "the foreign character beeps, the dead key does not";
}

TEST_F(BreakScanCodes, CtrlBreakAndCtrlScrollLockStopAndLeaveTheEmptyWord) {
    for (const Batch& stop : {ctrl_break, ctrl_scroll_lock}) {
        // Each round ends the run through poll_break, so the end has to be reset before the next.
        // The output is cleared too, or the second search would find the first round's "*Break*".
        reset_end_road();
        host.stdout_bytes.clear();
        came(stop);
        // The line editor would find the empty word first: its own stop.
        EXPECT_EQ(typed(), (std::vector<PcKey>{{0, 0}}));
        // The empty word has already been taken by typed(), and the poll still stops: the stop
        // does not depend on the word staying in the queue.
        EXPECT_EQ(exit_code_of(poll_break), 0);
        EXPECT_EQ(run_state().error, break_message);
        EXPECT_NE(host.stdout_bytes.find("*Break*"), std::string::npos);
    }
}

TEST_F(BreakScanCodes, WithAltTheStopAndPauseKeysAreSwallowedWithoutAnEvent) {
    const ScanEvent alt_down = press(0x38);
    const ScanEvent alt_up = release(0x38);
    came({ctrl_down, alt_down, break_key, press(0x46), press(0x45), alt_up, ctrl_up});
    EXPECT_TRUE(typed().empty());
    poll_break();  // neither stops nor pauses: a pause would wait for a key
    EXPECT_FALSE(run_state().paused);
}

TEST_F(BreakScanCodes, WhilePausedTheStopKeyOnlyEndsThePauseAndASecondOneStops) {
    came({pause_key});
    script.after_sleep(ctrl_break);
    poll_break();
    EXPECT_FALSE(run_state().paused);
    came(ctrl_break);
    EXPECT_EQ(exit_code_of(poll_break), 0);
    EXPECT_EQ(run_state().error, break_message);
}

TEST_F(BreakScanCodes, CtrlPrtScSwitchesThePrinterEchoAndPassesItsKeyOn) {
    came(ctrl_prtsc);
    EXPECT_EQ(typed(), (std::vector<PcKey>{{0, 0x72}}));
    poll_break();
    EXPECT_TRUE(text_screen().printer_echo);
    came(ctrl_prtsc);
    poll_break();
    EXPECT_FALSE(text_screen().printer_echo);
}

TEST_F(BreakScanCodes, TheFinalKeyWaitIsNotEndedByTheStopOrPauseKeys) {
    host.stdout_redirected = false;
    run_state().stdout_redirected = false;
    // Five batches are queued. The three stop and pause batches pass without ending the wait, the
    // first letter ends it, and the second letter is the 1 that must be left.
    script.after_sleep(ctrl_break);
    script.after_sleep({pause_key});
    script.after_sleep(ctrl_scroll_lock);
    script.after_sleep(letter_a);
    script.after_sleep(letter_a);
    wait_any_key();
    EXPECT_EQ(script.batches_left(), 1u) << "the wait did not end with the letter";
    EXPECT_EQ(host.stdout_bytes, "\r\nHit any key to return to system\r\n");
}

TEST_F(BreakScanCodes, CtrlCIsAKeyNotAStop) {
    came({ctrl_down, press(0x2E, 'c'), release(0x2E), ctrl_up});
    // Ctrl turns the c into character 3 and keeps scan code 0x2E; the poll afterwards finds
    // nothing to stop for.
    EXPECT_EQ(typed(), (std::vector<PcKey>{{3, 0x2E}}));
    poll_break();
    EXPECT_EQ(run_state().error, 0);
}
