// The character writer: each byte through the control codes, echo mode, a
// redirected standard output and the printer echo.
#pragma once

#include <cstdint>
#include <string_view>

// One byte. The display cursor follows the output position and is left hidden.
void write_char(std::uint8_t code);
// Each byte as write_char would take it, with no fit test; runs of ordinary
// characters go into the cells one row piece at a time.
void write_text(std::string_view text);
void new_line();

// Bytes of the transcript to a redirected standard output. A failed write
// ends the run: a reader that went away quietly, any other failure as the
// device error of its errno (61 "Disk full" for a full disk), reported.
void write_standard_output(std::string_view bytes);
