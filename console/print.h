// The printed items: a text or a number, each after the fit test.
#pragma once

#include <string_view>

// Starts a new line first when an item of this length, not at column 1,
// would cross the right edge.
void fits_on_line(int length);
void print_text(std::string_view text, bool end_line);
void print_number(double value, bool end_line);
