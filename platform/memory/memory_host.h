// An operating system held in memory: standard input from a string, standard
// output into one, a printer that can be made to fail, and a process exit that
// hands the exit code back to the test by throwing ProcessExit.
#pragma once

#include <map>
#include <string>

#include "platform/host.h"

struct ProcessExit {
    int exit_code;
};

class MemoryHost : public Host {
  public:
    bool stdin_is_console() override { return !stdin_redirected; }
    bool stdout_is_console() override { return !stdout_redirected; }
    DeviceFailure write_stdout(std::string_view bytes) override;
    void write_stderr(std::string_view bytes) override { stderr_bytes.append(bytes); }
    InputByte read_stdin_byte() override;
    DeviceError write_printer(std::string_view bytes) override;
    std::optional<std::string> environment(const char* name) override;
    void sleep_ms(int milliseconds) override { slept_ms += milliseconds; }

    bool stdin_redirected = false;
    bool stdout_redirected = false;
    std::string stdin_bytes;  // what a redirected standard input holds
    std::size_t stdin_position = 0;
    DeviceError stdin_error = DeviceError::none;  // the read fails so once the bytes are used up
    std::string stdout_bytes;                     // everything written to standard output
    int stdout_writes = 0;                        // the writes that brought it
    DeviceFailure stdout_failure;                 // every write to standard output fails so
    std::string stderr_bytes;                     // everything written to standard error
    bool has_printer = true;
    std::string printer_bytes;
    DeviceError printer_error = DeviceError::none;  // every printer write fails so
    // The printer takes nothing: a write waits for it (until a stop is
    // pending) and then fails as the POSIX host's does.
    bool printer_stuck = false;
    std::map<std::string, std::string> environment_variables;
    int slept_ms = 0;

  private:
    [[noreturn]] void end_process(int exit_code) override { throw ProcessExit{exit_code}; }
};
