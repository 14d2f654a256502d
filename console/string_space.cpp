/*
 * Counts the bytes that texts occupy against a limit; it stores no text itself.
 */
#include "console/string_space.h"

#include <algorithm>

#include "runtime/raise_error.h"

namespace {
StringSpace space;
}

StringSpace& string_space() { return space; }

void reset_string_space() { space = StringSpace{}; }

void set_string_space(std::size_t bytes) { space.size = bytes; }

std::size_t string_space_size() { return space.size; }

std::size_t string_space_in_use() { return space.in_use; }

void claim_string(std::size_t length) {
    // The first test guards the subtraction, which would wrap once set_string_space has put the
    // limit below the bytes in use.
    if (space.in_use > space.size || length > space.size - space.in_use)
        raise_error(out_of_string_space_error);
    space.in_use += length;
}

void release_string(std::size_t length) {
    // Never below zero, even for a text that was not claimed here.
    space.in_use -= std::min(length, space.in_use);
}
