// Checks every cell of a memory display: the listed spans, and the stated
// blank cell everywhere else. On a mismatch the message names the first
// differing cells and carries the whole dump of the display.
//
//   EXPECT_TRUE(screen_is(display, Cell{' ', 0x07},
//                         {{1, 1, "Enter a Value:", 0x0C}, {2, 1, blanks(80), 0x1F}}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory/memory_display.h"
#include "tests/support/printers.h"

struct Span {
    int row;
    int column;
    std::string text;  // character bytes, one per cell; may cross no row's end
    std::uint8_t attribute;
};

::testing::AssertionResult screen_is(MemoryDisplay& display, Cell blank,
                                     const std::vector<Span>& spans);

// count copies of one character, for spans of blanks or fillers.
std::string repeated(char character, int count);
inline std::string blanks(int count) { return repeated(' ', count); }

// The characters 'A'..'Z' in turn, count of them from the first letter on:
// texts whose cells tell where each character went.
std::string letters(int count, char first = 'A');
