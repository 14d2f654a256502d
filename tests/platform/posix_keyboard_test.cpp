#include "platform/posix/posix_keyboard.h"

#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix/posix_terminal.h"
#include "tests/support/printers.h"
#include "tests/support/pseudo_terminal.h"

using namespace std::chrono_literals;

namespace {

// Takes n keys, looking every millisecond; gives up after the deadline (a
// test must fail, not hang, when keys go missing).
std::vector<PcKey> take_keys(PosixKeyboard& keyboard, std::size_t n,
                             std::chrono::milliseconds deadline = 10s) {
    std::vector<PcKey> keys;
    auto end = std::chrono::steady_clock::now() + deadline;
    while (keys.size() < n && std::chrono::steady_clock::now() < end) {
        if (keyboard.key_waiting())
            keys.push_back(keyboard.take_key());
        else
            std::this_thread::sleep_for(1ms);
    }
    return keys;
}

std::string describe(const std::vector<PcKey>& keys) {
    std::string text;
    char buffer[16];
    for (PcKey key : keys) {
        std::snprintf(buffer, sizeof buffer, "(%02X,%02X) ", key.character, key.scan);
        text += buffer;
    }
    return text;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal with the program's terminal and keyboard on its slave.
struct KeyboardOnPty {
    PseudoTerminal pty;
    PosixTerminal terminal{pty.slave(), pty.slave()};
    PosixKeyboard keyboard{terminal};
};

}  // namespace

TEST(PosixKeyboard, TakesTheTerminalRawAndGivesItBackExactly) {
    PseudoTerminal pty;
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
    {
        PosixTerminal terminal(pty.slave(), pty.slave());
        PosixKeyboard keyboard(terminal);
        EXPECT_FALSE(keyboard.key_waiting());  // the first look starts the reader
        EXPECT_TRUE(terminal.taken());
        termios raw{};
        ASSERT_EQ(tcgetattr(pty.slave(), &raw), 0);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        keyboard.stop();
        terminal.give_back();
        termios after{};
        ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
        EXPECT_TRUE(same_settings(after, before));
    }
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_TRUE(same_settings(after, before));
}

TEST(PosixKeyboard, KeysTypedOnTheTerminalArriveAsPcPairs) {
    KeyboardOnPty on;
    on.keyboard.start();
    // Enter as CR (no ICRNL), Ctrl-S and Ctrl-Z as bytes (no IXON, no VSUSP),
    // Backspace as the erase byte, a tmux Home, an xterm Ctrl-Left, Alt-P, é.
    on.pty.type("a\r\x13\x1a\x7f\x1b[1~\x1b[1;5D\x1bp\xc3\xa9");
    EXPECT_EQ(describe(take_keys(on.keyboard, 9)), describe({{0x61, 0x1E},
                                                             {0x0D, 0x1C},
                                                             {0x13, 0x1F},
                                                             {0x1A, 0x2C},
                                                             {0x08, 0x0E},
                                                             {0xE0, 0x47},
                                                             {0xE0, 0x73},
                                                             {0x00, 0x19},
                                                             {0x82, 0x00}}));
    // A lone Esc is decided by the reader's own timeout.
    on.pty.type("\x1b");
    EXPECT_EQ(describe(take_keys(on.keyboard, 1)), describe({{0x1B, 0x01}}));
    EXPECT_FALSE(on.keyboard.key_waiting());
}

TEST(PosixKeyboard, EnterTypedBeforeTheRawModeIsStillEnter) {
    // Typed ahead while the terminal was the user's: its ICRNL made each
    // Enter a line feed before the program started reading.
    KeyboardOnPty on;
    on.pty.type("\r27\r2");
    int queued = 0;
    for (int i = 0; i < 1000 && queued < 4; ++i) {
        std::this_thread::sleep_for(1ms);
        ioctl(on.pty.slave(), FIONREAD, &queued);
    }
    ASSERT_GE(queued, 4);
    on.keyboard.start();
    on.pty.type("\n");  // typed in raw mode: a line feed is Ctrl-J
    EXPECT_EQ(
        describe(take_keys(on.keyboard, 6)),
        describe(
            {{0x0D, 0x1C}, {0x32, 0x03}, {0x37, 0x08}, {0x0D, 0x1C}, {0x32, 0x03}, {0x0A, 0x24}}));
}

TEST(PosixKeyboard, APasteOfFiveThousandCharactersLosesNone) {
    KeyboardOnPty on;
    on.keyboard.start();
    std::string paste;
    std::vector<PcKey> expected;
    for (int i = 0; i < 5000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        paste += c;
    }
    std::thread typist([&] { on.pty.type(paste); });
    std::vector<PcKey> keys = take_keys(on.keyboard, paste.size());
    typist.join();
    ASSERT_EQ(keys.size(), paste.size());
    for (std::size_t i = 0; i < paste.size(); ++i) {
        ASSERT_EQ(keys[i].character, static_cast<std::uint8_t>(paste[i])) << "key " << i;
    }
    EXPECT_FALSE(on.keyboard.key_waiting());
}

TEST(PosixKeyboard, DiscardDropsTheTypeAhead) {
    KeyboardOnPty on;
    on.keyboard.start();
    on.pty.type("abc");
    ASSERT_EQ(take_keys(on.keyboard, 1).size(), 1u);
    std::this_thread::sleep_for(50ms);
    on.keyboard.discard_typeahead();
    EXPECT_FALSE(on.keyboard.key_waiting());
    on.pty.type("d");
    EXPECT_EQ(describe(take_keys(on.keyboard, 1)), describe({{0x64, 0x20}}));
}

namespace {

// Counts the terminal's pause and printer-echo keys, and rewrites x into y.
struct RecordingHandler : KeyHandler {
    std::atomic<int> pauses{0};
    std::atomic<int> echoes{0};
    void on_event(Event event) override { ++(event == Event::pause ? pauses : echoes); }
    bool on_key(PcKey& key) override {
        if (key.character == 'x')
            key = PcKey{'y', 0x15};
        return false;
    }
};

std::atomic<PosixKeyboard*> signalled_keyboard{nullptr};
extern "C" void wake_from_signal(int) {
    if (PosixKeyboard* keyboard = signalled_keyboard.load())
        keyboard->wake();
}

}  // namespace

TEST(PosixKeyboard, TheKeyHandlerSeesEveryKeyFirstAndMaySwallowOrRewriteIt) {
    KeyboardOnPty on;
    RecordingHandler handler;
    on.keyboard.set_key_handler(&handler);
    on.keyboard.start();
    // The terminal's Ctrl-S is the PC's Pause, and goes no further; its Alt-P
    // (ESC p) is Ctrl+PrtSc, which goes on as that key.
    on.pty.type("a\x13x\x1bp");
    EXPECT_EQ(describe(take_keys(on.keyboard, 3)),
              describe({{0x61, 0x1E}, {'y', 0x15}, {0x00, 0x72}}));
    EXPECT_EQ(handler.pauses.load(), 1);
    EXPECT_EQ(handler.echoes.load(), 1);
    on.keyboard.set_key_handler(nullptr);
}

TEST(PosixKeyboard, AKeyTheHandlerTakesComesWithEveryKeyOfItsRead) {
    // The program takes an event the handler recorded only once it has
    // handled the keys that wait: those read with the event's key, after it
    // too, must be there by then.
    KeyboardOnPty on;
    RecordingHandler handler;
    on.keyboard.set_key_handler(&handler);
    on.keyboard.start();
    for (int i = 1; i <= 300; ++i) {
        on.pty.type("ab\x13"
                    "cd");
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (handler.pauses.load() < i && std::chrono::steady_clock::now() < deadline) {
        }
        std::vector<PcKey> keys;
        while (on.keyboard.key_waiting())
            keys.push_back(on.keyboard.take_key());
        ASSERT_EQ(describe(keys), describe({{'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}}))
            << "read " << i;
    }
    on.keyboard.set_key_handler(nullptr);
}

TEST(PosixKeyboard, ACatchUpIsAnsweredAtOnceAndEndsWithAHangUp) {
    KeyboardOnPty on;
    on.pty.type("k");
    on.keyboard.start();
    EXPECT_EQ(describe(take_keys(on.keyboard, 1)), "(6B,25) ");
    auto took = [&] {
        auto start = std::chrono::steady_clock::now();
        on.keyboard.catch_up();
        return std::chrono::steady_clock::now() - start;
    };
    EXPECT_LT(took(), 1s) << "the reader did not answer";
    on.pty.hang_up();
    for (int i = 0; i < 500 && !on.keyboard.input_ended(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(on.keyboard.input_ended());
    EXPECT_LT(took(), 1s) << "waited for a reader that has ended";
}

TEST(PosixKeyboard, TheWaitEndsWhenAKeyArrivesOrOnWakeEvenFromASignalHandler) {
    KeyboardOnPty on;
    on.keyboard.start();
    std::atomic<bool> returned{false};
    auto wait_in_thread = [&] {
        returned = false;
        return std::thread([&] {
            on.keyboard.wait_for_key_or_wake();
            returned = true;
        });
    };
    // A safety net: a wait that never ends fails the test instead of hanging it.
    auto join_within = [&](std::thread& waiter) {
        for (int i = 0; i < 500 && !returned; ++i)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(returned.load());
        if (!returned)
            on.keyboard.wake();
        waiter.join();
    };

    std::thread waiter = wait_in_thread();
    std::this_thread::sleep_for(30ms);
    on.pty.type("k");
    join_within(waiter);
    EXPECT_TRUE(on.keyboard.key_waiting());
    on.keyboard.take_key();

    waiter = wait_in_thread();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(returned.load());
    on.keyboard.wake();
    join_within(waiter);

    struct sigaction action {
    }, previous{};
    action.sa_handler = wake_from_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the wake must not depend on EINTR
    sigaction(SIGUSR1, &action, &previous);
    signalled_keyboard = &on.keyboard;
    waiter = wait_in_thread();
    std::this_thread::sleep_for(30ms);
    pthread_kill(waiter.native_handle(), SIGUSR1);
    join_within(waiter);
    signalled_keyboard = nullptr;
    sigaction(SIGUSR1, &previous, nullptr);

    on.keyboard.wake();  // a wake before the wait makes it return at once
    on.keyboard.wait_for_key_or_wake();
}

TEST(PosixKeyboard, TheWaitForAWakeSleepsThroughKeysTypedAhead) {
    KeyboardOnPty on;
    on.keyboard.start();
    on.pty.type("ab");
    for (int i = 0; i < 1000 && !on.keyboard.key_waiting(); ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(on.keyboard.key_waiting());
    std::atomic<bool> woken{false};
    std::thread waker([&] {
        std::this_thread::sleep_for(100ms);
        woken = true;
        on.keyboard.wake();
    });
    // The keys' arrival may end the first wait; no more than that one.
    int waits = 0;
    do {
        on.keyboard.wait_for_wake();
    } while (!woken && ++waits < 3);
    EXPECT_TRUE(woken.load()) << "the wait returned while only keys were waiting";
    waker.join();
    EXPECT_TRUE(on.keyboard.key_waiting());
}

TEST(PosixKeyboard, AHangUpEndsTheInputOnceTheKeysTypedBeforeAreTaken) {
    KeyboardOnPty on;
    on.keyboard.start();
    std::atomic<bool> returned{false}, give_up{false};
    std::vector<PcKey> taken;
    std::thread waiter([&] {
        // Sleeps until the key, then until the hang-up: no key comes after it.
        while (!on.keyboard.input_ended() && !give_up) {
            if (on.keyboard.key_waiting())
                taken.push_back(on.keyboard.take_key());
            else
                on.keyboard.wait_for_key_or_wake();
        }
        returned = true;
    });
    on.pty.type("k");
    std::this_thread::sleep_for(50ms);
    on.pty.hang_up();
    for (int i = 0; i < 500 && !returned; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(returned.load()) << "the wait went on after the terminal hung up";
    give_up = true;  // a failing test ends here rather than hang
    on.keyboard.wake();
    waiter.join();
    EXPECT_EQ(describe(taken), "(6B,25) ");
    ASSERT_TRUE(on.keyboard.input_ended());
    // Every wait now returns at once.
    on.keyboard.wait_for_key_or_wake();
    on.keyboard.wait_for_wake();
}

TEST(PosixKeyboard, TheQueryReturnsTheAnswersAndKeepsTheKeysTypedBeforeThem) {
    ScopedEnv term("TERM", "xterm-256color");
    ScopedEnv not_in_screen("STY", nullptr);
    KeyboardOnPty on;
    const std::string queries = "\x1b[6n\x1b[>c\x1bP$q q\x1b\\\x1b[?2026$p\x1b[c";
    std::thread emulator([&] {
        EXPECT_EQ(on.pty.read_output(5s, "\x1b[c"), queries);
        // The user typed ahead; tmux sends the keys and the answers together.
        on.pty.type("ab\x1b[12;34R\x1b[>41;390;0c\x1bP1$r4 q\x1b\\\x1b[?2026;2$y\x1b[?1;2c");
    });
    TerminalAnswers answers = on.keyboard.query_terminal(5s);
    emulator.join();
    ASSERT_TRUE(answers.position.has_value());
    EXPECT_EQ(*answers.position, std::pair(12, 34));
    EXPECT_EQ(answers.type, 41);
    EXPECT_EQ(answers.cursor_style, 4);
    EXPECT_EQ(answers.synchronized_updates, 2);
    EXPECT_EQ(describe(take_keys(on.keyboard, 2)), describe({{0x61, 0x1E}, {0x62, 0x30}}));
    // The query is over: the same bytes are Shift-F3 now.
    on.pty.type("\x1b[1;2R");
    EXPECT_EQ(describe(take_keys(on.keyboard, 1)), describe({{0x00, 0x56}}));
}

TEST(PosixKeyboard, NoAnswerToTheQueryIsNoAnswerWithinTheLimit) {
    struct Case {
        const char* term;
        std::string_view queries;
    };
    const Case cases[] = {
        {"tmux-256color", "\x1b[6n\x1b[>c\x1bP$q q\x1b\\\x1b[?2026$p\x1b[c"},
        {"linux", "\x1b[6n\x1b[c"},  // the console would print the others' last bytes
        {"screen-256color", "\x1b[6n\x1b[>c\x1b[c"},  // screen would print the DCS's contents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        ScopedEnv term("TERM", c.term);
        ScopedEnv not_in_screen("STY", nullptr);
        KeyboardOnPty on;
        TerminalAnswers answers = on.keyboard.query_terminal(100ms);
        EXPECT_FALSE(answers.position.has_value());
        EXPECT_EQ(answers.type, -1);
        EXPECT_EQ(answers.cursor_style, -1);
        EXPECT_EQ(answers.synchronized_updates, -1);
        EXPECT_EQ(on.pty.read_output(100ms), c.queries);
        on.pty.type("z");
        EXPECT_EQ(describe(take_keys(on.keyboard, 1)), describe({{0x7A, 0x2C}}));
    }
}

TEST(PosixKeyboard, ReadsNothingAndSendsNothingWhenKeysAreNotRead) {
    PseudoTerminal pty;
    PosixTerminal terminal(-1, pty.slave());
    PosixKeyboard keyboard(terminal);
    terminal.take();  // as the display does: echo off, so the kernel echoes nothing either
    pty.type("abc");
    EXPECT_FALSE(keyboard.key_waiting());
    EXPECT_FALSE(keyboard.query_terminal(50ms).position.has_value());
    EXPECT_TRUE(keyboard.enhanced());
    keyboard.wake();
    keyboard.wait_for_key_or_wake();  // returns: woken, though no key can come
    EXPECT_EQ(pty.read_output(50ms), "");
}

TEST(PosixKeyboard, DroppedTextBeepsOnTheProgramsThread) {
    KeyboardOnPty on;
    std::thread::id program = std::this_thread::get_id();
    int beeps = 0;
    on.keyboard.set_beep([&] {
        EXPECT_EQ(std::this_thread::get_id(), program);
        ++beeps;
    });
    on.keyboard.start();
    on.pty.type("\xe2\x82\xac"
                "e");  // the euro sign is not in code page 437
    EXPECT_EQ(describe(take_keys(on.keyboard, 1)), describe({{0x65, 0x12}}));
    EXPECT_EQ(beeps, 1);
}
