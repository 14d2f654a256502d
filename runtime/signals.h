// POSIX signals as the run-time frame uses them: the guard that gives the
// terminal back before a signal ends or stops the process, SIGFPE for the
// division-fault handlers, SIGINT for the Break key.
#pragma once

#include "runtime/startup_system.h"

// The terminal's part in the handlers, connected by main.cpp. Each must be
// async-signal-safe; an empty one is skipped.
struct TerminalSignalHooks {
    void (*give_back)() = nullptr;  // the terminal's modes and restore bytes, as found
    void (*continued)() =
        nullptr;                  // after a stop: the display takes the terminal again and repaints
    void (*resized)() = nullptr;  // the window changed size: the display repaints
};

// Start-up's system on POSIX: the handlers below, the terminal's give-back
// and the default memory figures.
StartupSystem posix_startup_system(TerminalSignalHooks hooks);

// SIGTERM, SIGHUP, SIGQUIT and SIGINT (until Break takes it over) give the
// terminal back, then end the process by the same signal; dispositions found
// ignored stay ignored. SIGSEGV, SIGBUS and SIGABRT give it back, then take
// the disposition found at start. SIGTSTP gives it back and stops; SIGCONT and
// SIGWINCH tell the display. SIGPIPE is ignored: a write into a pipe whose
// reader has gone fails with EPIPE, and the writer ends the run itself, once
// the terminal is given back. SIGTTIN and SIGTTOU keep their default.
void guard_signals(TerminalSignalHooks hooks);
void unguard_signals();  // every disposition back as found

// SIGFPE until the run time's handlers are in place: fatal "R6003".
void install_early_division_handler();
void remove_early_division_handler();

// SIGFPE from then on: a division fault, an overflow trap or a trapped
// floating-point exception becomes its run-time error. The handler reports and
// takes the end road itself; it never returns to the faulting instruction and
// throws nothing.
void install_fault_handlers();
void remove_fault_handlers();

// SIGINT records a stop for the Break poll and wakes the key wait. Returns
// whether SIGINT was anything but ignored (the system's own checking was on).
bool take_over_break_checking();
void restore_break_checking();
