#include "console/printer_echo.h"

#include "console/codes.h"
#include "console/line_editor.h"
#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/device_errors.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

bool printer_takes_output() {
    if (!text_screen().printer_echo)
        return false;
    // A redirected standard output is not the console, so the printer sees
    // only the copy of an accepted line.
    if (run_state().stdout_redirected)
        return line_echo().line_copy;
    return !line_echo().editing();
}

// A printer that takes nothing gives way to a pending stop: the Break ends
// the run, not the wait.
void send_to_printer(std::string_view bytes) {
    if (bytes.empty())
        return;
    Host& host = *platform().host;
    host.watch_for_stop(stop_event_recorded);
    const DeviceError failure = host.write_printer(bytes);
    if (failure == DeviceError::printer_stopped)
        poll_break();  // then a timeout: the stop was not the poll's to take
    if (failure != DeviceError::none)
        raise_error(device_error_id(failure));
}

void append_device_bytes(std::string& out, std::uint8_t code) {
    if (code == byte_of(ControlCode::carriage_return) || code == byte_of(ControlCode::line_feed))
        out += "\r\n";
    else
        out += static_cast<char>(code);
}
