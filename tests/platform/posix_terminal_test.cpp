/*
 * Checks PosixTerminal on a pseudo-terminal: the tests hand it the slave descriptor, then compare
 * the device's settings and the bytes that came out. The default constructor looks at the
 * process's own standard descriptors, so its cases run in a forked child that reports back through
 * a pipe. The other tests pass descriptors directly, with -1 for a side that is no terminal.
 * Settings are read before a take and compared after the give-back.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/posix/posix_terminal.h"
#include "tests/support/pseudo_terminal.h"

using namespace std::chrono_literals;

namespace {

// Field by field, because a memcmp of the whole struct would also compare padding bytes, which may
// differ between equal settings.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios settings_of(int fd) {
    termios settings{};
    EXPECT_EQ(tcgetattr(fd, &settings), 0);
    return settings;
}

// Where a child process with these standard descriptors finds its terminal.
struct Choice {
    // Plain values only: the child sends the struct through a pipe as raw bytes, so a pointer or a
    // string would mean nothing to the parent.
    bool has_terminal = false;
    bool reads_keys = false;
    int output_fd = -1;
    int input_fd = -1;
};

// Runs the choice in a child whose standard input and output are the given
// descriptors (a pipe stands in for a redirection when -1), and lets it write
// "hello" through the chosen terminal.
Choice choose_in_child(int stdin_fd, int stdout_fd) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
        // Both ends stay open in the child, so a write to the redirected output would find a
        // reader and not raise SIGPIPE.
        int redirect[2];
        if (pipe(redirect) != 0)
            _exit(1);
        // Must come before the terminal is constructed, which makes its choice from whatever
        // descriptors 0 and 1 are by then.
        dup2(stdin_fd >= 0 ? stdin_fd : redirect[0], STDIN_FILENO);
        dup2(stdout_fd >= 0 ? stdout_fd : redirect[1], STDOUT_FILENO);
        PosixTerminal terminal;
        Choice choice{terminal.has_terminal(), terminal.reads_keys(), terminal.output_fd(),
                      terminal.input_fd()};
        terminal.write_all("hello");
        // The struct is far below PIPE_BUF, so it goes through the pipe in one piece.
        if (write(report[1], &choice, sizeof choice) != sizeof choice)
            _exit(1);
        // Not exit(): that would run the handlers and flush the stdio buffers the child copied
        // from the test process.
        _exit(0);
    }
    // With the parent's copy of the write end closed, a child that dies before reporting gives an
    // end of file below instead of a read that waits forever.
    close(report[1]);
    Choice choice;
    EXPECT_EQ(read(report[0], &choice, sizeof choice), static_cast<ssize_t>(sizeof choice));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return choice;
}

}  // namespace

TEST(PosixTerminal, ChoosesStandardOutputThenStandardInputsTerminalThenNone) {
    {
        SCOPED_TRACE("both on the terminal");
        PseudoTerminal pty;
        Choice choice = choose_in_child(pty.slave(), pty.slave());
        EXPECT_TRUE(choice.has_terminal);
        EXPECT_TRUE(choice.reads_keys);
        EXPECT_EQ(choice.output_fd, STDOUT_FILENO);
        EXPECT_EQ(choice.input_fd, STDIN_FILENO);
        EXPECT_EQ(pty.read_output(1s, "hello"), "hello");
    }
    {
        SCOPED_TRACE("standard input redirected: the display's terminal, keys not read");
        PseudoTerminal pty;
        Choice choice = choose_in_child(-1, pty.slave());
        EXPECT_TRUE(choice.has_terminal);
        EXPECT_FALSE(choice.reads_keys);
        EXPECT_EQ(choice.output_fd, STDOUT_FILENO);
        EXPECT_EQ(pty.read_output(1s, "hello"), "hello");
    }
    {
        SCOPED_TRACE("standard output redirected: standard input's terminal, reopened");
        PseudoTerminal pty;
        Choice choice = choose_in_child(pty.slave(), -1);
        EXPECT_TRUE(choice.has_terminal);
        EXPECT_TRUE(choice.reads_keys);
        // Above 2, so a newly opened descriptor: standard output is the pipe here, and the display
        // needs one of its own.
        EXPECT_GT(choice.output_fd, STDERR_FILENO);
        EXPECT_EQ(choice.input_fd, STDIN_FILENO);
        EXPECT_EQ(pty.read_output(1s, "hello"), "hello");
    }
    {
        SCOPED_TRACE("neither is a terminal: none, and nothing is written anywhere");
        Choice choice = choose_in_child(-1, -1);
        EXPECT_FALSE(choice.has_terminal);
        EXPECT_FALSE(choice.reads_keys);
    }
}

TEST(PosixTerminal, RawModeWhileTakenAndTheExactSettingsBackAfter) {
    PseudoTerminal pty;
    termios before = settings_of(pty.slave());
    {
        PosixTerminal terminal(pty.slave(), pty.slave());
        terminal.take();
        EXPECT_TRUE(terminal.taken());
        termios raw = settings_of(pty.slave());
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ECHONL | IEXTEN), 0u);
        EXPECT_NE(raw.c_lflag & ISIG, 0u);  // the interrupt character stays the stop key
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT), 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cc[VINTR], before.c_cc[VINTR]);
        // ISIG stays on for the interrupt key, so quit and suspend have to be disabled one by one
        // or they would still raise signals.
        EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
        EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VERASE], before.c_cc[VERASE]);

        // If it saved again, it would save the raw settings, and the give-back would leave the
        // terminal raw.
        terminal.take();  // a second take keeps the first saved settings
        terminal.give_back();
        EXPECT_FALSE(terminal.taken());
        EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));

        terminal.take();  // again, as after SIGCONT
        EXPECT_EQ(settings_of(pty.slave()).c_lflag & ICANON, 0u);
    }  // the destructor gives back too
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));
}

TEST(PosixTerminal, OnlyEchoGoesOffWhenKeysAreNotRead) {
    PseudoTerminal pty;
    termios before = settings_of(pty.slave());
    // No input descriptor means no keys are read: line editing and the input and output flags must
    // stay as they were.
    PosixTerminal terminal(-1, pty.slave());
    terminal.take();
    termios taken = settings_of(pty.slave());
    EXPECT_EQ(taken.c_lflag & ECHO, 0u);
    EXPECT_EQ(taken.c_lflag & ICANON, before.c_lflag & ICANON);
    EXPECT_EQ(taken.c_iflag, before.c_iflag);
    EXPECT_EQ(taken.c_oflag, before.c_oflag);
    terminal.give_back();
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));
}

TEST(PosixTerminal, GiveBackWritesTheRestoreBytesOnceAndOnlyWhenTaken) {
    PseudoTerminal pty;
    PosixTerminal terminal(pty.slave(), pty.slave());
    terminal.set_restore_bytes("\x1b[?7h");
    terminal.give_back();  // not taken: nothing to put back
    terminal.take();
    terminal.set_restore_bytes("\x1b[?25h\x1b[?7h");
    terminal.give_back();
    terminal.give_back();
    // The whole output is compared, so the replaced first string or a second copy from the last
    // give-back would show.
    EXPECT_EQ(pty.read_output(300ms), "\x1b[?25h\x1b[?7h");
}

TEST(PosixTerminal, WritesLargeOutputWholeAndNeverMakesTheTerminalNonBlocking) {
    PseudoTerminal pty;
    // The flags belong to the open file description, which other processes such as the shell may
    // share; O_NONBLOCK set here would reach them too.
    int flags_before = fcntl(pty.slave(), F_GETFL);
    PosixTerminal terminal(pty.slave(), pty.slave());
    terminal.take();  // no output processing: the bytes arrive as written
    // A letter every 97 bytes (0 gives 'a', 97 gives 't', as 97 % 26 is 19) makes a lost or
    // repeated stretch visible among the x's.
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>('a' + i % 26);
    big += "<end>";
    std::string received;
    // Reads while the main thread writes: the terminal buffers far less than 200,005 bytes, so
    // without a reader write_all would block. The string may be looked at only after the join.
    std::thread reader([&] { received = pty.read_output(10s, "<end>"); });
    terminal.write_all(big);
    reader.join();
    EXPECT_EQ(received, big);
    EXPECT_EQ(fcntl(pty.slave(), F_GETFL), flags_before);
}

// The output fails once the terminal has gone; the run must end as its
// hang-up ends it, not go on writing into nothing.
TEST(PosixTerminalDeathTest, AFailedWriteEndsTheRunAsAHangUp) {
    // The body runs in a child process. SIGHUP gets its default action in case an ignored one was
    // inherited, and status 3 is reached only if write_all returns, which fails the test.
    EXPECT_EXIT(
        {
            PseudoTerminal pty;
            PosixTerminal terminal(-1, pty.slave());
            pty.hang_up();
            ::signal(SIGHUP, SIG_DFL);
            terminal.write_all("x");
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGHUP), "");
}

TEST(PosixTerminal, ReportsTheWindowSize) {
    PseudoTerminal pty(100, 37);
    PosixTerminal terminal(pty.slave(), pty.slave());
    int columns = 0, rows = 0;
    ASSERT_TRUE(terminal.window_size(columns, rows));
    EXPECT_EQ(columns, 100);
    EXPECT_EQ(rows, 37);
    PosixTerminal none(-1, -1);
    EXPECT_FALSE(none.window_size(columns, rows));
}

TEST(PosixTerminal, WakeMakesTheWakeDescriptorReadableUntilDrained) {
    PosixTerminal terminal(-1, -1);
    pollfd wake{terminal.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    // More wakes than the 65,536 bytes a Linux pipe usually holds, and nobody reads meanwhile: a
    // blocking write would hang the test here.
    for (int i = 0; i < 100000; ++i)
        terminal.wake();  // a full pipe never blocks
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    // One drain must take everything the many wakes left, not a single byte, or the next poll
    // would still report the descriptor readable.
    terminal.drain_wake();
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    EXPECT_NE(fcntl(terminal.wake_fd(), F_GETFD) & FD_CLOEXEC, 0);
}
