// What the run time knows of the program module it runs: its name, options,
// frame, and the table that maps code offsets to line numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct LineEntry {
    std::uint16_t code_offset;  // 0 ends a table
    std::uint16_t line;
};

struct ModuleHeader {
    char name[8];                      // shown as it stands, no trimming
    std::uint16_t options;             // bit 0: poll for Break at the marked steps
    std::uint16_t frame_size;          // stack bytes the module claims on entry
    std::size_t variables_size;        // bytes of the module's static variables
    void (*clear_variables)();         // start-up sets every variable to its initial value
    std::span<const LineEntry> lines;  // ends with a zero code offset; empty: no table
};

// The code location of the call into the run time that is active now: the
// program's code sets it before each call (its step's offset plus the call's
// place within the step); faults and reports read it.
struct CallSite {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

void set_call_site(CallSite site);
CallSite current_call_site();
