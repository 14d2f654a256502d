#include "platform/posix/posix_signals.h"

#include <cerrno>
#include <csignal>

#include "platform/platform.h"

namespace {

TerminalSignalHooks terminal_hooks;

// One signal of the guard: what it does, and what it found.
struct Guarded {
    int signal;
    void (*handler)(int);
    bool respects_ignored;         // left alone when found ignored
    bool only_at_default = false;  // left alone unless found at its default
    bool taken = false;            // our handler is in place; before holds what was
    struct sigaction before = {};
};

void give_back_terminal() {
    if (terminal_hooks.give_back)
        terminal_hooks.give_back();
}

// Gives the terminal back and ends the process by the same signal: the
// disposition was reset to the default on entry (SA_RESETHAND), so the signal
// raised again ends the process once this handler returns, or at once.
void on_ending_signal(int signal) {
    const int saved_errno = errno;
    give_back_terminal();
    raise(signal);
    errno = saved_errno;
}

Guarded* guarded_entry(int signal);

// Gives the terminal back, then lets the disposition found at start act on the
// same signal: the default (a core dump) as a rule, a sanitizer's report
// where one was there first.
void on_crash_signal(int signal) {
    const int saved_errno = errno;
    give_back_terminal();
    if (Guarded* entry = guarded_entry(signal))
        sigaction(signal, &entry->before, nullptr);
    raise(signal);
    errno = saved_errno;
}

// A stop from outside: the terminal goes back to the shell before the process
// stops. SIGSTOP, not SIGTSTP again: a process group without a controlling
// shell would discard a second SIGTSTP and run on without its terminal.
void on_stop_signal(int) {
    const int saved_errno = errno;
    give_back_terminal();
    raise(SIGSTOP);
    errno = saved_errno;
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    if (terminal_hooks.continued)
        terminal_hooks.continued();
    errno = saved_errno;
}

void on_resize_signal(int) {
    const int saved_errno = errno;
    if (terminal_hooks.resized)
        terminal_hooks.resized();
    errno = saved_errno;
}

Guarded guarded[] = {
    {SIGTERM, on_ending_signal, true},
    {SIGHUP, on_ending_signal, true},
    {SIGQUIT, on_ending_signal, true},
    {SIGINT, on_ending_signal, true},
    {SIGSEGV, on_crash_signal, false},
    {SIGBUS, on_crash_signal, false},
    {SIGABRT, on_crash_signal, false},
    {SIGILL, on_crash_signal, false},
    {SIGTRAP, on_crash_signal, false},
    {SIGSYS, on_crash_signal, false},
    // The other signals whose default ends the process: no way out may leave
    // the terminal raw. A handler found in place (a profiler's timer, say)
    // keeps them.
    {SIGUSR1, on_ending_signal, true, true},
    {SIGUSR2, on_ending_signal, true, true},
    {SIGALRM, on_ending_signal, true, true},
    {SIGVTALRM, on_ending_signal, true, true},
    {SIGPROF, on_ending_signal, true, true},
    {SIGXCPU, on_ending_signal, true, true},
    {SIGXFSZ, on_ending_signal, true, true},
    {SIGTSTP, on_stop_signal, true},
    {SIGCONT, on_continue_signal, false},
    {SIGWINCH, on_resize_signal, false},
    {SIGPIPE, SIG_IGN, false},
};

Guarded* guarded_entry(int signal) {
    for (Guarded& entry : guarded)
        if (entry.signal == signal)
            return &entry;
    return nullptr;
}

struct sigaction action_for(const Guarded& entry) {
    struct sigaction action = {};
    action.sa_handler = entry.handler;
    sigfillset(&action.sa_mask);
    if (entry.handler == on_ending_signal)
        action.sa_flags = SA_RESETHAND;
    else if (entry.handler == on_continue_signal || entry.handler == on_resize_signal)
        action.sa_flags = SA_RESTART;
    // SIGCONT must not be held back while the stop handler waits in SIGSTOP.
    if (entry.handler == on_stop_signal)
        sigdelset(&action.sa_mask, SIGCONT);
    return action;
}

struct sigaction before_early_division = {};
struct sigaction before_fault_handlers = {};
struct sigaction before_break = {};

FaultHandler early_fault_handler = nullptr;
FaultHandler fault_handler = nullptr;
StopHandler stop_handler = nullptr;

void on_early_division_fault(int) { early_fault_handler(ArithmeticFault::division); }

// Runs in place of the faulting instruction, which is the program's own
// arithmetic and never an interrupted system call: the report and the end road
// can run here.
void on_fault(int, siginfo_t* info, void*) {
    switch (info->si_code) {
    case FPE_INTOVF:
        return fault_handler(ArithmeticFault::integer_overflow);
    case FPE_FLTINV:
        return fault_handler(ArithmeticFault::invalid);
    case FPE_FLTDIV:
        return fault_handler(ArithmeticFault::zero_divide);
    case FPE_FLTOVF:
        return fault_handler(ArithmeticFault::overflow);
    default:
        return fault_handler(ArithmeticFault::division);
    }
}

void on_break_signal(int) {
    const int saved_errno = errno;
    stop_handler();
    if (Keyboard* keyboard = platform().keyboard)
        keyboard->wake();
    errno = saved_errno;
}

void install_sigfpe(void (*handler)(int), struct sigaction& before) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &before);
}

}  // namespace

void guard_signals(TerminalSignalHooks hooks) {
    terminal_hooks = hooks;
    for (Guarded& entry : guarded) {
        struct sigaction found = {};
        sigaction(entry.signal, nullptr, &found);
        if (entry.respects_ignored && found.sa_handler == SIG_IGN)
            continue;
        if (entry.only_at_default && (found.sa_handler != SIG_DFL || (found.sa_flags & SA_SIGINFO)))
            continue;
        const struct sigaction action = action_for(entry);
        sigaction(entry.signal, &action, &entry.before);
        entry.taken = true;
    }
}

void unguard_signals() {
    for (Guarded& entry : guarded) {
        if (!entry.taken)
            continue;
        sigaction(entry.signal, &entry.before, nullptr);
        entry.taken = false;
    }
}

void install_early_division_handler(FaultHandler handler) {
    early_fault_handler = handler;
    install_sigfpe(on_early_division_fault, before_early_division);
}

void remove_early_division_handler() { sigaction(SIGFPE, &before_early_division, nullptr); }

void install_fault_handlers(FaultHandler handler) {
    fault_handler = handler;
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, &before_fault_handlers);
}

void remove_fault_handlers() { sigaction(SIGFPE, &before_fault_handlers, nullptr); }

bool take_over_break_checking(StopHandler on_stop) {
    stop_handler = on_stop;
    struct sigaction action = {};
    action.sa_handler = on_break_signal;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    sigaction(SIGINT, &action, &before_break);
    return before_break.sa_handler != SIG_IGN;
}

void restore_break_checking() { sigaction(SIGINT, &before_break, nullptr); }
