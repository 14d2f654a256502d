// The start-up record: the program start-up runs, and how far it has come.
#pragma once

#include <optional>

#include "runtime/memory_plan.h"
#include "runtime/module_header.h"

// What an edition's entry (or a test) installs for start-up to run: the
// program and the figures of its memory. What start-up changes in the system
// is the installed platform's (platform/system.h).
struct StartupRecord {
    // None: the defaults for the module (default_memory_figures).
    std::optional<MemoryFigures> memory;

    // The program the frame runs, installed by whoever starts it: its module
    // (name, options, frame, variables, line table) and its entry. With none
    // the frame runs an empty program that ends at once.
    const ModuleHeader* module = nullptr;
    void (*enter_program)() = nullptr;
};

StartupRecord& startup_record();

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

// Resets the start-up record and every record of start-up and the end
// road: empty hook lists, empty undo stack.
void reset_start_up();
