#include "console/redirected_output.h"

#include <algorithm>

#include "console/codes.h"
#include "console/line_editor.h"
#include "console/printer_echo.h"
#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/device_errors.h"
#include "runtime/end_road.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

// The counter stops at its top rather than wrap round: a line that long
// fits nothing more either way.
void count_output_column(int columns) {
    text_screen().output_column = static_cast<std::uint8_t>(std::min(columns, 255));
}

// Appends the bytes standard output gets for one byte; counts its columns.
void append_output(std::uint8_t code, std::string& out) {
    LineEcho& echo = line_echo();
    if (echo.on) {
        // The copy of an accepted line: its 255 markers are not part of it.
        if (!echo.marked && code == byte_of(ControlCode::echo_marker)) {
            echo.marked = true;
            return;
        }
        echo.marked = false;
    }
    if (code == 0)
        return;
    append_device_bytes(out, code);
    const int column = text_screen().output_column;
    switch (static_cast<ControlCode>(code)) {
    case ControlCode::carriage_return:
    case ControlCode::line_feed:
    case ControlCode::home:
    case ControlCode::form_feed:
        count_output_column(1);
        break;
    case ControlCode::tab:
        count_output_column((column - 1) / 8 * 8 + 9);
        break;
    default:
        count_output_column(column + 1);
        break;
    }
}

void write_out(const std::string& bytes) {
    if (!bytes.empty())
        write_standard_output(bytes);
}

// The transcript cannot be written: the run ends. A reader that went away
// ends it quietly, as a filter ends; any other failure is reported as the
// device error it is. That report goes to standard output too, which most
// likely takes it no better, so its reason goes to standard error as well.
[[noreturn]] void standard_output_failed(const DeviceFailure& failure) {
    if (failure.error == DeviceError::reader_gone)
        end_on_lost_reader();
    const MessageId id = device_error_id(failure.error);
    const char* text = message_for(id).text;
    std::string reason = "torvanex: standard output: ";
    reason += text ? text : "Device I/O error";
    reason += " (";
    reason += failure.reason;
    reason += ")\n";
    platform().host->write_stderr(reason);
    raise_error(id);
}

}  // namespace

void write_standard_output(std::string_view bytes) {
    if (const DeviceFailure failure = platform().host->write_stdout(bytes); failure.failed())
        standard_output_failed(failure);
}

bool goes_to_standard_output() { return run_state().stdout_redirected && !line_echo().editing(); }

void output_byte(std::uint8_t code, std::string& printed) {
    std::string out;
    append_output(code, out);
    write_out(out);
    printed += out;
}

void output_text(std::string_view text, bool line_end) {
    std::string out;
    for (char c : text)
        append_output(static_cast<std::uint8_t>(c), out);
    if (line_end)
        append_output(byte_of(ControlCode::carriage_return), out);
    write_out(out);
}
