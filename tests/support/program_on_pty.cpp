/*
 * Runs a program in a child process on the slave side of a pseudo-terminal while the test acts as
 * the terminal. Output moves only inside wait_for, watch and wait_for_exit: each goes through
 * take_output, which records the bytes, feeds the emulator and answers queries. A test that calls
 * none of them leaves the program's queries unanswered.
 */
#include "tests/support/program_on_pty.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/terminal_answers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, so a deadline already past never gives a negative wait.
std::chrono::milliseconds left_until(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds{0},
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

}  // namespace

ProgramOnPty::ProgramOnPty(const std::string& program,
                           const std::vector<std::string>& environment) {
    child_ = ::fork();
    if (child_ < 0)
        throw std::runtime_error("fork failed");
    // setsid comes first because only a session leader can take a controlling terminal. If the
    // exec fails, the child leaves with 127, which wait_for_exit reports like any exit code.
    if (child_ == 0) {
        // A session of its own, with the terminal as its controlling one.
        ::setsid();
        ::ioctl(pty_.slave(), TIOCSCTTY, 0);
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(pty_.slave(), fd);
        ::setenv("TERM", "xterm-256color", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::unsetenv("COLORTERM");
        ::unsetenv("TORVANEX_PRINTER");
        ::unsetenv("NO87");
        // Applied after the defaults, so a caller's TERM=... wins. putenv keeps the pointer
        // itself; the strings last in the child's memory until the exec.
        for (const std::string& setting : environment)
            ::putenv(const_cast<char*>(setting.c_str()));
#ifdef TORVANEX_PROGRAM_RUNNER
        // A cross build's program runs through its runner (the target's loader
        // and libraries, under qemu), which execs it in this same process.
        ::execl(TORVANEX_PROGRAM_RUNNER, TORVANEX_PROGRAM_RUNNER, program.c_str(),
                static_cast<char*>(nullptr));
#else
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
#endif
        ::_exit(127);
    }
}

ProgramOnPty::~ProgramOnPty() {
    // wait_for_exit sets child_ to -1 once it has reaped the program, so a process number that may
    // be in use again is not killed.
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
}

void ProgramOnPty::type(std::string_view bytes) { pty_.type(bytes); }

void ProgramOnPty::answer_queries() {
    const std::string answers =
        terminal_answers(received_, answered_, false, synchronized_updates_);
    if (!answers.empty())
        type(answers);
}

void ProgramOnPty::take_output(std::chrono::milliseconds wait) {
    const std::string bytes = pty_.read_output(wait, "\x1b");
    received_ += bytes;
    emulator_.feed(bytes);
    answer_queries();
}

// The screen is searched before the clock is checked, so text already showing succeeds even with a
// zero limit. A match must lie within one row, and rows lose their trailing blanks.
bool ProgramOnPty::wait_for(std::string_view text, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        for (int r = 1; r <= 25; ++r)
            if (row(r).find(text) != std::string::npos)
                return true;
        if (Clock::now() >= deadline)
            return false;
        take_output(std::min(left_until(deadline), std::chrono::milliseconds{20}));
    }
}

void ProgramOnPty::watch(std::chrono::milliseconds time) {
    const auto deadline = Clock::now() + time;
    while (Clock::now() < deadline)
        take_output(left_until(deadline));
}

int ProgramOnPty::wait_for_exit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        take_output(std::chrono::milliseconds{10});
        int status = 0;
        // A program ended by a signal gives -1, as a timeout does; pid() tells them apart, being
        // -1 only after the program has ended.
        if (::waitpid(child_, &status, WNOHANG) == child_) {
            child_ = -1;
            take_output(std::chrono::milliseconds{10});  // the last of the output
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline)
            return -1;
    }
}

std::string ProgramOnPty::row(int r) const {
    std::string text;
    for (int c = 1; c <= 80; ++c) {
        char32_t character = emulator_.cell(r, c).character;
        text += character >= 0x20 && character < 0x7F ? static_cast<char>(character) : '?';
    }
    // On a blank row the search returns npos, and npos + 1 wraps to 0, which gives an empty
    // string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ProgramOnPty::screen() const {
    std::string text;
    for (int r = 1; r <= 25; ++r)
        text += "  |" + row(r) + "\n";
    return text;
}
