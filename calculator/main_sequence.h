// The calculator: three screens in turn, the cube root on the second.
#pragma once

#include "runtime/module_header.h"

// Entered once by start-up; ends the program through end_program.
[[noreturn]] void main_sequence();

// The calculator's module: its name, options, variables and line table.
const ModuleHeader& calculator_module();

// Hands the calculator to the run-time frame (through the start-up record):
// what start_program runs next.
void install_calculator();

// Step 16, the search, as the main sequence runs it (the variables as step 15
// left them): the benchmarks time it.
void search_step();

// The code location of a step (its call sites lie just above it).
inline constexpr unsigned short calculator_code_segment = 0x1A2F;
unsigned short step_code_offset(int step);
