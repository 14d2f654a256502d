// The POSIX signal handling, each case in a child process: the dispositions
// and the faults are the process's own.
#include "platform/posix/posix_signals.h"

#include <array>
#include <climits>
#include <csignal>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/memory/memory_display.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/posix_system.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/faults.h"
#include "runtime/run_state.h"
#include "runtime/start_program.h"
#include "runtime/startup_record.h"
#include "tests/support/memory_platform.h"

namespace {

void say(const char* text) { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

const TerminalSignalHooks saying_hooks{
    [] { say("[given back]"); },
    [] { say("[continued]"); },
    [] { say("[resized]"); },
};

// A real division fault: the sanitizers would stop the division before the
// processor does. AArch64 (like most CPUs outside x86 and s390x) does not trap
// on an integer division by zero: it gives 0, so the calculator cannot reach
// its division-fault path there, and the handler is tested with the signal
// the trap would raise.
#if defined(__x86_64__) || defined(__i386__) || defined(__s390x__)
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("undefined")))
#endif
int divide(int a, int b) {
    volatile int dividend = a;
    volatile int divisor = b;
    return dividend / divisor;
}
#else
int divide(int a, int b) {
    if (b == 0) {
        ::raise(SIGFPE);
        return 0;  // as the CPU answers, should the handler return
    }
    return a / b;
}
#endif

volatile int quotient;

// The child's platform: cells in memory, the real host, reports on stderr so
// that the death test sees them.
void run_on_posix_host() {
    static MemoryDisplay display;
    static MemoryKeyboard keyboard;
    static PosixHost host;
    install_platform(&display, &keyboard, &host);
    reset_all_records();
    run_state().stdout_redirected = true;  // no key wait after a report
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

bool disposition_is(int signal, void (*handler)(int)) {
    struct sigaction now = {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler == handler;
}

// The handlers of every signal the run time touches (a sanitizer may have its
// own on some before the test starts).
using Dispositions = std::array<void (*)(int), NSIG>;

Dispositions dispositions() {
    Dispositions all{};
    for (int signal : {SIGTERM, SIGHUP,   SIGQUIT,   SIGINT,  SIGSEGV, SIGBUS,  SIGABRT, SIGTSTP,
                       SIGCONT, SIGWINCH, SIGPIPE,   SIGFPE,  SIGILL,  SIGTRAP, SIGSYS,  SIGUSR1,
                       SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ}) {
        struct sigaction now = {};
        ::sigaction(signal, nullptr, &now);
        all[static_cast<std::size_t>(signal)] = now.sa_handler;
    }
    return all;
}

Dispositions found_at_start;

class SignalsDeathTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalsDeathTest, AnEndingSignalGivesTheTerminalBackAndEndsByItself) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            guard_signals(saying_hooks);
            ::raise(signal);
            ::_exit(0);
        },
        testing::KilledBySignal(signal), "\\[given back\\]");
}

INSTANTIATE_TEST_SUITE_P(Ending, SignalsDeathTest,
                         testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST(SignalGuardDeathTest, ASignalFoundIgnoredStaysIgnored) {
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);
            guard_signals(saying_hooks);
            ::raise(SIGHUP);
            say("[still running]");
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "^\\[still running\\]$");
}

TEST(SignalGuardDeathTest, ACrashGivesTheTerminalBackFirst) {
    EXPECT_EXIT(
        {
            guard_signals(saying_hooks);
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "\\[given back\\]");
    for (int signal : {SIGILL, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        EXPECT_EXIT(
            {
                guard_signals(saying_hooks);
                ::raise(signal);
                ::_exit(0);
            },
            testing::KilledBySignal(signal), "\\[given back\\]");
    }
}

TEST(SignalGuardDeathTest, AnOtherEndingSignalWithAHandlerFoundKeepsIt) {
    EXPECT_EXIT(
        {
            ::signal(SIGPROF, [](int) { say("[profiler]"); });
            guard_signals(saying_hooks);
            ::raise(SIGPROF);
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "^\\[profiler\\]$");
}

TEST(SignalGuardDeathTest, AWriteToAClosedPipeIsOnlyAFailedWrite) {
    EXPECT_EXIT(
        {
            guard_signals(saying_hooks);
            int ends[2];
            if (::pipe(ends) != 0)
                ::_exit(2);
            ::close(ends[0]);
            const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
            ::_exit(failed ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SignalGuardDeathTest, AResizeIsPassedOn) {
    EXPECT_EXIT(
        {
            guard_signals(saying_hooks);
            ::raise(SIGWINCH);
            ::_exit(0);
        },
        testing::ExitedWithCode(0), "^\\[resized\\]$");
}

TEST(SignalGuardDeathTest, UnguardingPutsEveryDispositionBackAsFound) {
    EXPECT_EXIT(
        {
            ::signal(SIGQUIT, SIG_IGN);
            const Dispositions found = dispositions();
            guard_signals(saying_hooks);
            const bool changed = dispositions() != found;
            unguard_signals();
            ::_exit(changed && dispositions() == found ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A stop from outside hands the terminal back before the process stops; the
// continue is passed on.
TEST(SignalGuard, AStopGivesTheTerminalBackAndTheContinueIsPassedOn) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(report[1], STDERR_FILENO);
        guard_signals(saying_hooks);
        ::raise(SIGTSTP);
        say("[after the stop]");
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    ::kill(child, SIGCONT);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string said;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(report[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    EXPECT_EQ(said, "[given back][continued][after the stop]");
}

TEST(FaultHandlerDeathTest, ARealDivisionFaultIsReportedAndEndsTheRun) {
    EXPECT_EXIT(
        {
            run_on_posix_host();
            install_fault_handlers(arithmetic_fault);
            run_state().interceptor = true;  // never thrown out of the handler
            quotient = divide(1, 0);
            ::_exit(0);
        },
        testing::ExitedWithCode(1), "");
}

TEST(FaultHandlerDeathTest, ADivisionFaultBeforeTheRunTimesHandlersIsFatal) {
    EXPECT_EXIT(
        {
            run_on_posix_host();
            install_early_division_handler(early_fault);
            quotient = divide(1, 0);
            ::_exit(0);
        },
        testing::ExitedWithCode(255), "");
}

TEST(BreakSignalDeathTest, SigintIsTakenOverAndWakesTheKeyWait) {
    EXPECT_EXIT(
        {
            static MemoryDisplay display;
            static MemoryKeyboard keyboard;
            static PosixHost host;
            install_platform(&display, &keyboard, &host);
            const bool was_on = take_over_break_checking(record_stop_event);
            ::raise(SIGINT);
            // The wait returns at once, woken; an empty script would throw.
            keyboard.wait_for_key_or_wake();
            restore_break_checking();
            ::_exit(was_on && disposition_is(SIGINT, SIG_DFL) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(BreakSignalDeathTest, IgnoredSigintMeansTheSystemsCheckingWasOff) {
    EXPECT_EXIT(
        {
            ::signal(SIGINT, SIG_IGN);
            const bool was_on = take_over_break_checking(record_stop_event);
            restore_break_checking();
            ::_exit(!was_on && disposition_is(SIGINT, SIG_IGN) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// The whole start on POSIX: while the calculator runs the signals are the run
// time's; when the process ends they are as found.
class CheckingHost : public PosixHost {
  private:
    [[noreturn]] void end_process(int exit_code) override {
        ::_exit(dispositions() == found_at_start ? exit_code : 99);
    }
};

TEST(PosixStartDeathTest, TheEndRoadPutsTheSignalsBackAsFound) {
    EXPECT_EXIT(
        {
            ::signal(SIGQUIT, SIG_IGN);
            found_at_start = dispositions();
            static MemoryDisplay display;
            static MemoryKeyboard keyboard;
            static CheckingHost host;
            static PosixSystem system(saying_hooks);
            install_platform(&display, &keyboard, &host, &system);
            reset_all_records();
            startup_record().enter_program = [] {
                const Dispositions running = dispositions();
                for (int signal : {SIGINT, SIGFPE, SIGTERM, SIGTSTP, SIGPIPE})
                    if (running[signal] == found_at_start[signal])
                        ::_exit(98);
                if (running[SIGQUIT] != SIG_IGN)
                    ::_exit(97);
                end_program();
            };
            start_program();
        },
        testing::ExitedWithCode(0), "\\[given back\\]");
}

}  // namespace
