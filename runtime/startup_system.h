// What start-up asks of the system it runs on, and what it changes there.
// main.cpp installs the POSIX realisation (runtime/signals.h); the default
// changes nothing outside the process's own records, so that tests run
// start-up in-process and replace single pieces to drive its failures.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "arithmetic/extended.h"
#include "runtime/memory_plan.h"
#include "runtime/module_header.h"

struct SystemVersion {
    int major = 0;
    int minor = 0;
};

// Each install has its put-back; an empty function means the platform has no
// such facility: nothing is done and nothing is put back.
struct StartupSystem {
    // None on a platform that reports no version: the checks pass.
    std::optional<SystemVersion> version;
    // None: the defaults for the module (default_memory_figures).
    std::optional<MemoryFigures> memory;

    // Keeps the terminal safe from signals that end or stop the process;
    // taken before anything else and put back last.
    std::function<void()> guard_signals;
    std::function<void()> unguard_signals;
    // The division-fault handler that makes any fault fatal until the run
    // time's own handlers are in place.
    std::function<void()> install_early_division_handler;
    std::function<void()> remove_early_division_handler;
    // Starts the floating-point support on the given backend; false when it
    // cannot start. Empty: select_arithmetic_backend is all there is to it.
    std::function<bool(ArithmeticBackend)> start_floating_point;
    std::function<void()> stop_floating_point;
    // The run time's division-fault, overflow-trap and device-error handlers.
    std::function<void()> install_fault_handlers;
    std::function<void()> remove_fault_handlers;
    // Asked before the console is initialised: why it cannot be used, if so.
    std::function<std::optional<std::string>()> console_unusable;
    // Gives the terminal back as it was found (after the display's release).
    std::function<void()> give_back_terminal;
    // Switches the system's own Ctrl-Break checking off; returns whether it
    // was on. The put-back restores it as found.
    std::function<bool()> take_over_break_checking;
    std::function<void()> restore_break_checking;

    // The program the frame runs, installed by whoever starts it: its module
    // (name, options, frame, variables, line table) and its entry. With none
    // the frame runs an empty program that ends at once.
    const ModuleHeader* module = nullptr;
    void (*enter_program)() = nullptr;
};

StartupSystem& startup_system();

// The module of the program installed, or the empty one.
const ModuleHeader& program_module();

// How far start-up has come; read by the fault handlers and the end road.
struct StartUpState {
    MemoryPlan plan;                      // the data area as laid out for this run
    bool floating_point_started = false;  // the floating-point support runs
    bool program_entered = false;         // the program's code runs: start-up is over
};

StartUpState& start_up_state();

// The default figures: the whole 64 KiB granted, the static data as the
// module's variables and the run time's records and tables measure.
MemoryFigures default_memory_figures(const ModuleHeader& module);

// Resets the system to the default and every record of start-up and the end
// road: empty hook lists, empty undo stack.
void reset_start_up();
