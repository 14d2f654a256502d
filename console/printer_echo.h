// The character writer's printer side: which bytes the printer takes, and
// their sending after the screen has them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether the byte being written now goes to the printer too: the echo is
// on and the byte is not part of the editing echo (and, while standard
// output is redirected, it is part of Enter's copy of the accepted line).
bool printer_takes_output();

// A missing printer raises "Device I/O error", any other failure the error
// of its errno; a stop taken while the printer waits ends the run.
void send_to_printer(std::string_view bytes);

// The bytes a handled byte is on a stream device, the printer or a
// redirected standard output: the line end as CR LF, any other byte itself.
void append_device_bytes(std::string& out, std::uint8_t code);
