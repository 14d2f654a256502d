#include "runtime/break_poll.h"

#include <functional>
#include <optional>
#include <string>

#include "console/text_screen.h"
#include "runtime/end_road.h"
#include "runtime/wait_any_key.h"
#include "tests/support/memory_platform.h"

namespace {

constexpr PcKey letter_a{'a', 0x1E};
constexpr PcKey letter_z{'z', 0x2C};
constexpr PcKey enter{13, 0x1C};
constexpr PcKey ctrl_c{3, 0x2E};
constexpr PcKey ctrl_s{19, 0x1F};  // the pause key
constexpr PcKey alt_p{0, 0x19};    // the printer-echo key
constexpr PcKey ctrl_prtsc{0, 0x72};
constexpr PcKey insert{0xE0, 0x52};
constexpr PcKey keypad_insert{0, 0x52};
constexpr PcKey keypad_0{'0', 0x52};
constexpr PcKey f1{0, 0x3B};
constexpr PcKey escape{27, 0x01};

// The poll is switched on, and its first call has put the handler in place.
class BreakPoll : public MemoryPlatform {
  protected:
    BreakPoll() {
        host.stdout_redirected = true;
        run_state().stdout_redirected = true;
        run_state().break_checking = true;
        poll_break();
    }

    // Lets the next scripted key arrive through the handler.
    std::optional<PcKey> arrive() {
        if (!keyboard.key_waiting())
            return std::nullopt;
        return keyboard.take_key();
    }
};

}  // namespace

TEST_F(BreakPoll, PassesOrSwallowsEachKeyWhileRunning) {
    struct Case {
        const char* name;
        PcKey typed;
        std::optional<PcKey> delivered;
        bool printer_echo_after_poll;
    };
    const Case cases[] = {
        {"a letter", letter_a, letter_a, false},
        {"Enter", enter, enter, false},
        {"Ctrl-C as a key (the editor's stop)", ctrl_c, ctrl_c, false},
        {"Insert", insert, insert, false},
        {"F1", f1, f1, false},
        {"Alt-P, passed on as Ctrl-PrtSc", alt_p, ctrl_prtsc, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text_screen().printer_echo = false;
        keyboard.type(c.typed);
        EXPECT_EQ(arrive(), c.delivered);
        poll_break();
        EXPECT_EQ(text_screen().printer_echo, c.printer_echo_after_poll);
        EXPECT_FALSE(run_state().paused);
    }
}

TEST_F(BreakPoll, WhilePausedEndsThePauseOnAnyKeyButInsertAndThePauseKeyAndSwallowsAll) {
    struct Case {
        const char* name;
        std::function<void(MemoryKeyboard&)> press;
        bool ends_pause;
        bool toggles_printer_echo;
    };
    auto key = [](PcKey k) { return [k](MemoryKeyboard& keyboard) { keyboard.type(k); }; };
    // clang-format off
    const Case cases[] = {
        {"a letter", key(letter_a), true, false},
        {"Enter", key(enter), true, false},
        {"Escape", key(escape), true, false},
        {"Ctrl-C as a key", key(ctrl_c), true, false},
        {"F1", key(f1), true, false},
        {"Alt-P", key(alt_p), true, true},
        {"the stop key", [](MemoryKeyboard& keyboard) { keyboard.act(record_stop_event); }, true, false},
        {"Insert", key(insert), false, false},
        {"Insert from the keypad", key(keypad_insert), false, false},
        {"the keypad's 0 (the same key)", key(keypad_0), false, false},
        {"the pause key again", key(ctrl_s), false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text_screen().printer_echo = false;
        keyboard.type(ctrl_s);
        c.press(keyboard);
        keyboard.type(letter_z);  // ends the pause if the key under test did not
        EXPECT_EQ(arrive(), std::nullopt) << "the pause key reached the program";
        poll_break();  // pauses, and returns once the pause has ended
        EXPECT_FALSE(run_state().paused);
        EXPECT_EQ(keyboard.typeahead_left(), 0u)
            << "a key pressed during the pause reached the program";
        EXPECT_EQ(keyboard.script_left(), c.ends_pause ? 1u : 0u);
        EXPECT_EQ(text_screen().printer_echo, c.toggles_printer_echo);
        EXPECT_EQ(host.stdout_bytes, "") << "the program stopped";
        while (keyboard.script_left() > 0)
            arrive();
    }
}

TEST_F(BreakPoll, KeysArrivingWithTheOneThatEndsThePauseAreTyped) {
    // A paste during the pause: its first key ends the pause and is
    // swallowed; the others come before the poll has taken the end.
    keyboard.type(ctrl_s);
    keyboard.burst({letter_a, letter_z, enter});
    EXPECT_EQ(arrive(), std::nullopt);
    poll_break();
    EXPECT_FALSE(run_state().paused);
    EXPECT_EQ(arrive(), letter_z);
    EXPECT_EQ(arrive(), enter);
    EXPECT_EQ(keyboard.typeahead_left(), 0u);
}

TEST_F(BreakPoll, PresentsTheDisplayAndSleepsWithoutPollingWhilePaused) {
    keyboard.type(ctrl_s);
    keyboard.paste("abc");  // typed ahead before the pause takes hold
    EXPECT_EQ(arrive(), std::nullopt);
    EXPECT_EQ(keyboard.key_waiting(), true);  // the paste arrives, the pause is not taken yet
    keyboard.type(letter_z);
    int presents_before = display.presents;
    int waits_before = keyboard.waits;
    poll_break();
    EXPECT_GT(display.presents, presents_before);
    // One wait for the pause key's own wake-up, one until the key that ends it:
    // the keys typed ahead do not make the wait return.
    EXPECT_EQ(keyboard.waits - waits_before, 2);
    EXPECT_EQ(keyboard.typeahead_left(), 3u);
}

TEST_F(BreakPoll, APauseEndsWhenTheTerminalHangsUp) {
    // No key can end it any more; the program goes on to the end of its input.
    keyboard.type(ctrl_s);
    EXPECT_EQ(arrive(), std::nullopt);
    keyboard.hang_up();
    poll_break();
    EXPECT_FALSE(run_state().paused);
    EXPECT_EQ(host.stdout_bytes, "") << "the program stopped";
}

TEST_F(BreakPoll, TakesPrinterEchoThenPauseThenStop) {
    keyboard.type(alt_p);
    EXPECT_EQ(arrive(), ctrl_prtsc);
    keyboard.type(ctrl_s);
    EXPECT_EQ(arrive(), std::nullopt);
    record_stop_event();  // the pause is recorded but not taken: this is a stop
    EXPECT_EQ(exit_code_of([] { poll_break(); }), 0);
    EXPECT_TRUE(text_screen().printer_echo) << "the stop was taken before the printer echo";
    EXPECT_FALSE(run_state().paused);
    EXPECT_EQ(run_state().error, break_message);
    EXPECT_EQ(host.stdout_bytes, "*Break*");
}

TEST_F(BreakPoll, TheStopKeyWhilePausedOnlyEndsThePauseAndASecondOneStops) {
    keyboard.type(ctrl_s);
    keyboard.act(record_stop_event);
    arrive();
    poll_break();
    EXPECT_FALSE(run_state().paused);
    EXPECT_EQ(host.stdout_bytes, "");
    record_stop_event();
    EXPECT_EQ(exit_code_of([] { poll_break(); }), 0);
    EXPECT_EQ(host.stdout_bytes, "*Break*");
}

TEST_F(BreakPoll, StopsAtTheNextPollOfALoop) {
    int polls = 0;
    EXPECT_EQ(exit_code_of([&] {
                  for (polls = 1; polls <= 1000; ++polls) {
                      if (polls == 600)
                          record_stop_event();
                      poll_break();
                  }
              }),
              0);
    EXPECT_EQ(polls, 600);
    EXPECT_EQ(host.stdout_bytes, "*Break*");
    EXPECT_EQ(run_state().error, break_message);
    EXPECT_FALSE(run_state().stop_requested);
}

TEST_F(BreakPoll, WithNothingRecordedTouchesNeitherKeyboardNorDisplay) {
    keyboard.type(letter_a);
    const int presents = display.presents;
    for (int i = 0; i < 100; ++i)
        poll_break();
    EXPECT_EQ(keyboard.script_left(), 1u) << "the poll looked for a key";
    EXPECT_EQ(keyboard.waits, 0);
    EXPECT_EQ(keyboard.discards, 0);
    EXPECT_EQ(display.presents, presents);
    EXPECT_EQ(host.stdout_bytes, "");
}

TEST_F(BreakPoll, DoesNothingWhenBreakCheckingIsOff) {
    run_state().break_checking = false;
    record_stop_event();
    poll_break();
    EXPECT_EQ(host.stdout_bytes, "");
    run_state().break_checking = true;
    EXPECT_EQ(exit_code_of([] { poll_break(); }), 0);
}

// Polls before checking is on (or before there is a keyboard) install
// nothing; the first poll after that still puts the handler in place.
TEST_F(MemoryPlatform, TheFirstPollWithCheckingOnAndAKeyboardInstallsTheHandler) {
    Keyboard* const installed = platform().keyboard;
    install_platform(platform().display, nullptr, platform().host);
    run_state().break_checking = true;
    poll_break();
    install_platform(platform().display, installed, platform().host);
    run_state().break_checking = false;
    poll_break();
    keyboard.type(ctrl_s);
    ASSERT_TRUE(keyboard.key_waiting()) << "a handler before checking began";
    EXPECT_EQ(keyboard.take_key(), ctrl_s);
    run_state().break_checking = true;
    poll_break();
    keyboard.type(ctrl_s);
    EXPECT_FALSE(keyboard.key_waiting()) << "the pause key reached the program";
}

TEST_F(BreakPoll, StopOnBreakDropsTypeAheadAndWritesBreakWithoutLineEnds) {
    keyboard.paste("12");
    arrive();
    EXPECT_EQ(keyboard.typeahead_left(), 1u);
    EXPECT_EQ(exit_code_of([] { stop_on_break(); }), 0);
    EXPECT_EQ(keyboard.typeahead_left(), 0u);
    EXPECT_EQ(host.stdout_bytes, "*Break*");
    EXPECT_EQ(run_state().error, break_message);
}

TEST_F(BreakPoll, RemovingTheHandlerLetsThePauseKeyThrough) {
    remove_break_handler();
    keyboard.type(ctrl_s);
    EXPECT_EQ(arrive(), ctrl_s);
}

// The key wait after a report or a Break, with both streams at the console.
class WaitAnyKey : public BreakPoll {
  protected:
    WaitAnyKey() {
        host.stdout_redirected = false;
        run_state().stdout_redirected = false;
    }
};

TEST_F(WaitAnyKey, IsEndedByAnOrdinaryKeyButNotByTheStopOrPauseKeys) {
    keyboard.paste("xy");  // typed before the prompt: discarded
    arrive();
    keyboard.act(record_stop_event);
    keyboard.type(ctrl_s);
    keyboard.act(record_stop_event);
    keyboard.type(letter_a);
    keyboard.type(letter_z);
    wait_any_key();
    EXPECT_EQ(host.stdout_bytes, "\r\nHit any key to return to system\r\n");
    EXPECT_EQ(keyboard.script_left(), 1u) << "the wait did not end with the ordinary key";
    EXPECT_EQ(keyboard.typeahead_left(), 0u);
    EXPECT_GE(keyboard.discards, 1);
    EXPECT_GE(host.slept_ms, 50);
    EXPECT_LE(host.slept_ms, 250);
}

TEST_F(WaitAnyKey, BringsTheTerminalUpToDateEachTimeItWakesWithoutAKey) {
    // A continue after a stop, or a resize, wakes the wait with no key: the
    // terminal must be taken and repainted again before the wait sleeps on.
    int presents_at_wake = -1;
    int presents_later = -1;
    keyboard.act([&] {
        keyboard.wake();
        presents_at_wake = display.presents;
    });
    keyboard.act([&] { presents_later = display.presents; });
    keyboard.type(letter_a);
    wait_any_key();
    EXPECT_GT(presents_later, presents_at_wake);
    EXPECT_EQ(keyboard.script_left(), 0u);
}

TEST_F(WaitAnyKey, EndsWhenTheTerminalHangsUp) {
    keyboard.act([] {});
    keyboard.hang_up();
    wait_any_key();
    EXPECT_EQ(host.stdout_bytes, "\r\nHit any key to return to system\r\n");
}

TEST_F(WaitAnyKey, IsSkippedWhenEitherStreamIsRedirected) {
    for (bool stdin_redirected : {false, true}) {
        run_state().stdin_redirected = stdin_redirected;
        run_state().stdout_redirected = !stdin_redirected;
        wait_any_key();  // the script holds no key: a wait would throw
        EXPECT_EQ(host.stdout_bytes, "");
        EXPECT_EQ(host.slept_ms, 0);
    }
}
