// The character writer's display side: each byte into the cells through the
// control codes or the line editor's echo, the owed wrap, the line end and
// the scroll of the text window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One byte on the display, the cursor following the output position;
// appends what the printer gets for it.
void display_byte(std::uint8_t code, std::string& printed);

// A text on the display, as display_byte would take each byte, with runs of
// ordinary characters written one row piece at a time. The printer gets
// nothing: a text it takes goes byte by byte.
void display_text(std::string_view text);
