// The string space: where text values live, with the size the memory plan
// gives it. A text that does not fit raises "Out of string space" (14).
#pragma once

#include <cstddef>

void set_string_space(std::size_t bytes);  // start-up sets the bounds
std::size_t string_space_size();
std::size_t string_space_in_use();
// Claims room for a text of length bytes (raises 14 when it does not fit);
// release gives it back.
void claim_string(std::size_t length);
void release_string(std::size_t length);
void reset_string_space();
