// What the run-time frame changes in the system it runs on, each change with
// its put-back, and how the system hands its own events (a stop, a fault of
// the program's arithmetic) back to the frame. Start-up makes the changes in
// a fixed order and the end road puts back those it made, newest first.
//
// Each backend realises what its system has (platform/posix/posix_system.h);
// this base has none of it: it changes nothing, its checks pass and its
// floating-point start gives what was asked. The browser edition and the
// tests run on it.
#pragma once

#include <optional>
#include <string>

struct SystemVersion {
    int major = 0;
    int minor = 0;
};

// A fault of the program's own arithmetic, as the system reports it.
enum class ArithmeticFault {
    division,          // an integer division by zero (or its quotient too large)
    integer_overflow,  // the overflow trap
    invalid,           // trapped floating-point exceptions: invalid operation,
    zero_divide,       // division by zero,
    overflow,          // overflow
};

// The frame's answer to a fault: it reports and takes the end road itself.
// It runs in place of the faulting instruction (on POSIX, in the signal
// handler) and never returns to it; it throws nothing.
using FaultHandler = void (*)(ArithmeticFault);
// The frame's answer to the system's stop (its Break): it only records the
// stop. Async-signal-safe.
using StopHandler = void (*)();

// What the floating-point start gives the program's arithmetic.
enum class FloatingPoint {
    failed,    // the support cannot start
    hardware,  // the machine's unit, set up as the arithmetic needs it
    software,  // the integer code
};

class System {
  public:
    virtual ~System() = default;

    // The system's version; none on a system that reports none (the checks
    // pass).
    virtual std::optional<SystemVersion> version() { return std::nullopt; }

    // Keeps the console safe from whatever ends or stops the process from
    // outside (POSIX: the signals): taken first, put back last. Until the
    // put-back, every such way out gives the console back first.
    virtual void guard_ways_out() {}
    virtual void unguard_ways_out() {}

    // The division-fault handler that makes any fault fatal until the run
    // time's own handlers are in place: the system calls `on_fault` for it.
    virtual void install_early_fault_handler(FaultHandler /*on_fault*/) {}
    virtual void remove_early_fault_handler() {}

    // Starts the floating-point support, the software one when it is asked
    // for; says which one runs, or that none could start.
    virtual FloatingPoint start_floating_point(bool software_asked) {
        return software_asked ? FloatingPoint::software : FloatingPoint::hardware;
    }
    virtual void stop_floating_point() {}

    // The run time's handlers of division faults, the overflow trap and
    // trapped floating-point exceptions: the system calls `on_fault`.
    virtual void install_fault_handlers(FaultHandler /*on_fault*/) {}
    virtual void remove_fault_handlers() {}

    // Asked before the console is initialised: why it cannot be used, if so
    // (one line, such as the window being too small).
    virtual std::optional<std::string> console_unusable() { return std::nullopt; }
    // Gives the console back as it was found, after the display's release
    // (its modes; a reader of keys stops first, so that it takes no key meant
    // for whatever comes next).
    virtual void give_back_console() {}

    // Switches the system's own Break checking off and has its stop reach
    // `on_stop` instead; returns whether the checking was on. The put-back
    // restores it as found.
    virtual bool take_over_break_checking(StopHandler /*on_stop*/) { return false; }
    virtual void restore_break_checking() {}
};
