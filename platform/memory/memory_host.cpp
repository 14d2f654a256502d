#include "platform/memory/memory_host.h"

#include <cerrno>

int MemoryHost::write_stdout(std::string_view bytes) {
    if (stdout_error != 0)
        return stdout_error;
    stdout_bytes.append(bytes);
    return 0;
}

InputByte MemoryHost::read_stdin_byte() {
    if (stdin_position < stdin_bytes.size())
        return InputByte{static_cast<unsigned char>(stdin_bytes[stdin_position++]), 0};
    return InputByte{-1, stdin_error};
}

int MemoryHost::write_printer(std::string_view bytes) {
    if (!has_printer)
        return no_printer;
    if (printer_error != 0)
        return printer_error;
    if (printer_stuck)
        return stop_pending() ? printer_stopped : EAGAIN;
    printer_bytes.append(bytes);
    return 0;
}

std::optional<std::string> MemoryHost::environment(const char* name) {
    auto found = environment_variables.find(name);
    if (found == environment_variables.end())
        return std::nullopt;
    return found->second;
}
