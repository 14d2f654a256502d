/*
 * Stands in for the operating system through public fields: a test sets the input and the
 * failures, and successful writes collect in strings it can read back.
 */
#include "platform/memory/memory_host.h"

DeviceFailure MemoryHost::write_stdout(std::string_view bytes) {
    // Counted before the failure check, so a failed write counts too.
    ++stdout_writes;
    if (stdout_failure.failed())
        return stdout_failure;
    stdout_bytes.append(bytes);
    return {};
}

InputByte MemoryHost::read_stdin_byte() {
    // The cast gives 0xFF as 255, distinct from the -1 below.
    if (stdin_position < stdin_bytes.size())
        return InputByte{static_cast<unsigned char>(stdin_bytes[stdin_position++])};
    return InputByte{-1, stdin_error};
}

DeviceError MemoryHost::write_printer(std::string_view bytes) {
    if (!has_printer)
        return DeviceError::no_printer;
    if (printer_error != DeviceError::none)
        return printer_error;
    if (printer_stuck)
        return stop_pending() ? DeviceError::printer_stopped : DeviceError::timeout;
    printer_bytes.append(bytes);
    return DeviceError::none;
}

std::optional<std::string> MemoryHost::environment(const char* name) {
    auto found = environment_variables.find(name);
    if (found == environment_variables.end())
        return std::nullopt;
    return found->second;
}
