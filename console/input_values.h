// Prompted input of a line: the protocol the main sequence calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The constant record passed with each input_values call, as it is stored:
// byte_count (16-bit little-endian), flags, one type code per item.
struct InputDescriptor {
    std::span<const std::uint8_t> bytes;

    int item_count() const { return (bytes[0] | bytes[1] << 8) - 1; }
    std::uint8_t flags() const { return bytes[2]; }
    std::uint8_t item_type(int index) const { return bytes[3 + index]; }
};

inline constexpr std::uint8_t no_question_mark = 0x01;
inline constexpr std::uint8_t no_line_end = 0x02;

// Shows the prompt, reads a line, converts its items; asks again with
// "Redo from start" until a line fits. Returns with the items held.
void input_values(std::string_view prompt, InputDescriptor descriptor);
void store_input_double(double& variable);
// fixed_length 0: a variable-length text, the only form used.
void store_input_text(std::string& variable, int fixed_length);
void end_input();

// One converted item of an accepted line, held until its store call.
struct HeldItem {
    std::uint8_t type = 0;  // the item's type code
    double number = 0;      // a numeric item's value
    std::string text;       // a text item's characters: a temporary copy in the string space
};

struct HeldInput {
    std::vector<HeldItem> items;  // in the order of the descriptor's item types
    std::size_t next = 0;         // the item the next store call takes
};

HeldInput& held_input();
void reset_held_input();
