// The memory plan: one data area of at most 64 KiB holding, from its start,
// the static data, the 2,048-byte stack and the string space. On a flat
// address space the area is a budget rather than a segment, but every limit
// the rest of the program sees comes from these figures.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t data_area_limit = 65536;
inline constexpr std::size_t stack_size = 2048;
// Bytes at the stack's bottom that no frame may claim.
inline constexpr std::size_t stack_reserve = 129;
// What entering the module takes besides its frame.
inline constexpr std::size_t stack_entry_cost = 10;
// The smallest string space that can be set up: one line as long as the line
// editor takes (255 characters) and its length, so that the calculator's one
// text value always fits.
inline constexpr std::size_t minimum_string_space = 256;

// What the plan is computed from.
struct MemoryFigures {
    std::size_t free_memory = data_area_limit;  // bytes the system grants from the area's start
    std::size_t static_data_size = 0;           // bytes of static data at the area's start
};

// Offsets from the data area's start.
struct MemoryPlan {
    std::size_t data_end = 0;      // where the area ends: the free memory, capped at 64 KiB
    std::size_t stack_top = 0;     // static data plus the stack
    std::size_t string_space = 0;  // bytes from the stack's top to the area's end cut down to even

    // The stack fits below 64 KiB (otherwise the start is fatal).
    bool stack_fits() const { return stack_top <= data_area_limit; }
    // The area reaches the stack's top (otherwise there is no room for strings).
    bool has_string_room() const { return data_end >= stack_top; }
    bool string_space_usable() const { return string_space >= minimum_string_space; }
};

MemoryPlan plan_memory(const MemoryFigures& figures);

// Whether the stack holds a frame of frame_size bytes, with the entry's cost,
// above the reserve at its bottom.
bool stack_holds_frame(std::uint16_t frame_size);
