// Every run-time text, kept as data: one block that starts with the marker
// "<<FMSG>>", then records of a 16-bit little-endian MessageId and its
// zero-ended text, and ends with the id 0xFFFF. Every message id the program
// uses is named here, and message_for is the one way from an id to the text
// it is shown with and its class.
#pragma once

#include <cstdint>
#include <span>

// Class in the high byte, number in the low byte.
using MessageId = std::uint16_t;

// Numbered errors, raised and recorded with class 0x00; their texts are
// class 0x10's records of the same number.
inline constexpr MessageId illegal_function_call = 5;
inline constexpr MessageId overflow_error = 6;
inline constexpr MessageId out_of_memory_error = 7;
inline constexpr MessageId division_by_zero_error = 11;
inline constexpr MessageId type_mismatch_error = 13;
inline constexpr MessageId out_of_string_space_error = 14;
inline constexpr MessageId device_timeout_error = 24;
inline constexpr MessageId internal_error = 51;
inline constexpr MessageId device_io_error = 57;
inline constexpr MessageId disk_full_error = 61;
inline constexpr MessageId input_past_end_error = 62;
inline constexpr MessageId device_unavailable_error = 68;
inline constexpr MessageId permission_denied_error = 70;
inline constexpr MessageId unprintable_error = 0x10FF;  // stands in for a number with no text

// Texts the run time writes: prompts and the words of the report.
inline constexpr MessageId redo_from_start_message = 0x8000;
inline constexpr MessageId hit_any_key_message = 0x8007;
inline constexpr MessageId in_word = 0x8008;
inline constexpr MessageId of_word = 0x8009;
inline constexpr MessageId line_word = 0x800A;
inline constexpr MessageId module_word = 0x800B;
inline constexpr MessageId at_address_words = 0x800C;
inline constexpr MessageId break_message = 0x800D;

inline constexpr MessageId out_of_stack_space_message = 0x9007;
inline constexpr MessageId no_line_number_message = 0x9400;

// Start-up failures.
inline constexpr MessageId requires_version_message = 0x9800;
inline constexpr MessageId initialization_error_message = 0x9801;
inline constexpr MessageId no_string_room_message = 0x9802;

// Fatal messages, written by fatal_error only: CR LF "run-time error ", then
// the message of the fatal number ("R6000" and its line for 0).
inline constexpr MessageId run_time_error_words = 0x9AFF;
constexpr MessageId fatal_message(int number) {
    return static_cast<MessageId>(0x9A00 | (number & 0xFF));
}

// What a message is, by its high byte; it decides how a report shows it.
enum class MessageClass : std::uint8_t {
    numbered_error,    // 0x00: an error as recorded, shown with the text of 0x10
    error_text,        // 0x10: the numbered errors' texts
    run_time_text,     // 0x80: prompts, the report's words, "*Break*"
    internal_error,    // 0x90 to 0x93
    no_line_number,    // 0x94 to 0x97: the report shows only module and address
    start_up_failure,  // 0x98: no location; the end road skips the key wait and the console
    fatal,             // 0x9A: never recorded
    unassigned,        // any other high byte
};

struct Message {
    const char* text;  // the text it is shown with; nullptr when the table has none
    MessageClass message_class;
};

// The text id is shown with, and its class: a numbered error (class 0x00)
// takes the text of class 0x10 with its number.
Message message_for(MessageId id);

// How a report shows a message after its text: the location (module and
// address) for every class below the start-up failures, and before those
// " in " and the line for every class below 0x94.
constexpr bool report_shows_location(MessageId id) { return (id >> 8) < 0x98; }
constexpr bool report_shows_line(MessageId id) { return id < no_line_number_message; }

// The text of exactly this id (no class mapping), or nullptr when the table
// has none. The scan takes the first record that matches and relies on no order.
const char* find_message(MessageId id);

// Writes the text of id through standard output (the teletype), as
// message_for finds it; a missing text is replaced by "Unprintable error".
void write_message(MessageId id);

// The whole block, marker and end mark included.
std::span<const std::uint8_t> message_block();
