// The character writer: each byte to the display (display_writer) or a
// redirected standard output (redirected_output), and to the printer when
// its echo takes it (printer_echo).
#pragma once

#include <cstdint>
#include <string_view>

// One byte. The display cursor follows the output position and is left hidden.
void write_char(std::uint8_t code);
// Each byte as write_char would take it, with no fit test; runs of ordinary
// characters go into the cells one row piece at a time.
void write_text(std::string_view text);
void new_line();
// write_text() and new_line() in turn; to a redirected standard output with
// no printer echo, in one write.
void write_line(std::string_view text);
