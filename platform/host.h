// The operating system's services the run time and the console use: standard
// input and output, the printer, the environment, process exit.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// One byte from standard input: 0..255, or the end of input, or an errno.
struct InputByte {
    int byte = -1;  // -1 when there is none
    int error = 0;  // errno of a failed read; 0 at the end of input or on success
    bool at_end() const { return byte < 0 && error == 0; }
};

class Host {
  public:
    static constexpr int no_printer = -1;

    virtual ~Host() = default;

    // Ends the process (or, in tests, hands the exit code back by throwing).
    [[noreturn]] void exit_process(int exit_code) {
        end_process(exit_code);
        std::abort();
    }

    // Whether standard input / output is a terminal (the console).
    virtual bool stdin_is_console() = 0;
    virtual bool stdout_is_console() = 0;

    // Writes bytes to standard output; a failed write is ignored.
    virtual void write_stdout(std::string_view bytes) = 0;
    // Writes bytes to standard error (diagnostics beyond the program's own
    // texts); a failed write is ignored.
    virtual void write_stderr(std::string_view) {}
    // Reads one byte from standard input, blocking.
    virtual InputByte read_stdin_byte() = 0;

    // Appends bytes to the printer. Returns 0, the errno of the failure, or
    // no_printer when none is configured (which is error 57, not an errno's).
    virtual int write_printer(std::string_view bytes) = 0;

    virtual std::optional<std::string> environment(const char* name) = 0;

    // Sleeps for a short time (the pause before the final key wait).
    virtual void sleep_ms(int milliseconds) = 0;

  private:
    virtual void end_process(int exit_code) = 0;  // never returns
};
