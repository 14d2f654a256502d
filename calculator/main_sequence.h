// The calculator: three screens in turn, the cube root on the second.
#pragma once

// Entered once by start-up; ends the program through end_program.
[[noreturn]] void main_sequence();

// The code location of a step (its call sites lie just above it).
inline constexpr unsigned short calculator_code_segment = 0x1A2F;
unsigned short step_code_offset(int step);
