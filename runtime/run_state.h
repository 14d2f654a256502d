// The one record of the run-time frame.
#pragma once

#include <cstdint>

// Class in the high byte, number in the low byte.
using MessageId = std::uint16_t;

inline constexpr MessageId break_message = 0x800D;
inline constexpr MessageId redo_from_start_message = 0x8000;
inline constexpr MessageId hit_any_key_message = 0x8007;

// Numbered errors, raised with class 0x00.
inline constexpr MessageId illegal_function_call = 5;
inline constexpr MessageId overflow_error = 6;
inline constexpr MessageId out_of_memory_error = 7;
inline constexpr MessageId division_by_zero_error = 11;
inline constexpr MessageId type_mismatch_error = 13;
inline constexpr MessageId out_of_string_space_error = 14;
inline constexpr MessageId device_io_error = 57;
inline constexpr MessageId input_past_end_error = 62;

struct RunState {
    MessageId error = 0;             // the outcome being ended with; 0 for none
    bool stdin_redirected = false;   // standard input is not the console
    bool stdout_redirected = false;  // standard output is not the console
    bool break_checking = false;     // the Break poll acts (the module asks for it)
    bool stop_requested = false;     // a stop was taken and is being acted on
    bool paused = false;             // the pause key holds the program
    bool trace = false;              // never switched on by the calculator
    bool interceptor = false;        // a typed item is being converted: errors go back to it
    bool saved_break_check = false;  // the system's own break checking as found at start
};

RunState& run_state();
void reset_run_state();
