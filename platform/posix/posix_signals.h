// POSIX signals as the run-time frame uses them: the guard that gives the
// terminal back before a signal ends or stops the process, SIGFPE for the
// fault handlers, SIGINT for the Break key. PosixSystem (posix_system.h)
// installs them; the handlers call the frame back through the handlers it
// gave.
#pragma once

#include "platform/system.h"

// The terminal's part in the handlers. Each must be async-signal-safe; an
// empty one is skipped.
struct TerminalSignalHooks {
    void (*give_back)() = nullptr;  // the terminal's modes and restore bytes, as found
    void (*continued)() =
        nullptr;                  // after a stop: the display takes the terminal again and repaints
    void (*resized)() = nullptr;  // the window changed size: the display repaints
};

// SIGTERM, SIGHUP, SIGQUIT and SIGINT (until Break takes it over) give the
// terminal back, then end the process by the same signal; dispositions found
// ignored stay ignored. SIGSEGV, SIGBUS and SIGABRT give it back, then take
// the disposition found at start. SIGTSTP gives it back and stops; SIGCONT and
// SIGWINCH tell the display. SIGPIPE is ignored: a write into a pipe whose
// reader has gone fails with EPIPE, and the writer ends the run itself, once
// the terminal is given back. SIGTTIN and SIGTTOU keep their default.
void guard_signals(TerminalSignalHooks hooks);
void unguard_signals();  // every disposition back as found

// SIGFPE until the run time's handlers are in place: every fault is a
// division fault.
void install_early_division_handler(FaultHandler on_fault);
void remove_early_division_handler();

// SIGFPE from then on: a division fault, an overflow trap or a trapped
// floating-point exception, told apart by the signal's code. The handler
// takes the end road itself; it never returns to the faulting instruction.
void install_fault_handlers(FaultHandler on_fault);
void remove_fault_handlers();

// SIGINT records a stop (on_stop) and wakes the installed keyboard's key
// wait. Returns whether SIGINT was anything but ignored (the system's own
// checking was on).
bool take_over_break_checking(StopHandler on_stop);
void restore_break_checking();
