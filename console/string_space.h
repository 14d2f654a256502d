// The string space: where text values live, with the size the memory plan
// gives it. A text that does not fit raises "Out of string space" (14).
#pragma once

#include <cstddef>

// Until start-up sets the bounds from the memory plan: what a 64 KiB data area
// with its 2,048-byte stack and no static data would leave.
inline constexpr std::size_t unplanned_string_space = 65536 - 2048;

struct StringSpace {
    std::size_t size = unplanned_string_space;  // bytes the texts may occupy together
    std::size_t in_use = 0;                     // bytes the texts occupy now
};

StringSpace& string_space();

void set_string_space(std::size_t bytes);  // start-up sets the bounds
std::size_t string_space_size();
std::size_t string_space_in_use();
// Claims room for a text of length bytes (raises 14 when it does not fit);
// release gives it back.
void claim_string(std::size_t length);
void release_string(std::size_t length);
void reset_string_space();
