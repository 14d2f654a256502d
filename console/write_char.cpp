// The character writer routes each byte to the side that takes it: the
// display, or a redirected standard output; then the printer, when its echo
// takes the byte.
#include "console/write_char.h"

#include "console/codes.h"
#include "console/display_writer.h"
#include "console/printer_echo.h"
#include "console/redirected_output.h"

void write_char(std::uint8_t code) {
    std::string printed;
    if (goes_to_standard_output())
        output_byte(code, printed);
    else
        display_byte(code, printed);
    if (printer_takes_output())
        send_to_printer(printed);
}

void write_text(std::string_view text) {
    if (printer_takes_output()) {
        // The printer is tried after each byte is on the screen: a failure
        // leaves the rest of the text unwritten, as it would byte by byte.
        for (char c : text)
            write_char(static_cast<std::uint8_t>(c));
        return;
    }
    if (goes_to_standard_output())
        output_text(text);
    else
        display_text(text);
}

void new_line() { write_char(byte_of(ControlCode::carriage_return)); }

void write_line(std::string_view text) {
    // One write for a whole line of the transcript: each write into a pipe
    // wakes its reader. A failure is the same error at the same call, and
    // leaves the same bytes written, as the two writes would.
    if (!printer_takes_output() && goes_to_standard_output()) {
        output_text(text, true);
        return;
    }
    write_text(text);
    new_line();
}
