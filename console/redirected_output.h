// The character writer's side for a redirected standard output: every byte
// goes out as it is (the line end as CR LF), nothing acts, the screen's
// cells and position stay, and a column counter of its own stands in for
// the output column in the fit test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether the byte being written now goes to standard output rather than
// the display: it is redirected, and the byte is not part of the editing
// echo, which stays on the display.
bool goes_to_standard_output();

// Writes one byte out and appends what the printer gets for it. The byte 0
// is neither written nor counted.
void output_byte(std::uint8_t code, std::string& printed);

// Writes a text out in one write, with the line end after it when asked.
void output_text(std::string_view text, bool line_end = false);

// Bytes of the transcript to a redirected standard output. A failed write
// ends the run: a reader that went away quietly, any other failure as the
// device error of its errno (61 "Disk full" for a full disk), reported.
void write_standard_output(std::string_view bytes);
