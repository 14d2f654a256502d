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
