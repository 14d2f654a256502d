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
    // write_printer: the printer took nothing for a while and a stop is waiting
    // to be taken; the caller lets the Break poll act on it.
    static constexpr int printer_stopped = -2;
    // The exit code of a run whose standard output's reader went away: what a
    // shell shows for a process that SIGPIPE ended. A backend with signals
    // ends the process by SIGPIPE itself.
    static constexpr int lost_reader_exit = 128 + 13;

    virtual ~Host() = default;

    // Ends the process (or, in tests, hands the exit code back by throwing).
    [[noreturn]] void exit_process(int exit_code) {
        end_process(exit_code);
        std::abort();
    }

    // Whether standard input / output is a terminal (the console).
    virtual bool stdin_is_console() = 0;
    virtual bool stdout_is_console() = 0;

    // Writes bytes to standard output. Returns 0 or the errno of the failure
    // (EPIPE: the reader went away; EBADF: standard output was closed).
    virtual int write_stdout(std::string_view bytes) = 0;
    // Writes bytes to standard error (diagnostics beyond the program's own
    // texts); a failed write is ignored.
    virtual void write_stderr(std::string_view) {}
    // Reads one byte from standard input, blocking.
    virtual InputByte read_stdin_byte() = 0;

    // Appends bytes to the printer. Returns 0, the errno of the failure,
    // no_printer when none is configured (which is error 57, not an errno's),
    // or printer_stopped. A printer that is not ready is waited for a bounded
    // time, then fails with EAGAIN.
    virtual int write_printer(std::string_view bytes) = 0;
    // What a printer that is not ready asks while it is waited for: whether a
    // stop waits to be taken (the console hands over the Break poll's record).
    void watch_for_stop(bool (*stop_pending)()) { stop_pending_ = stop_pending; }

    virtual std::optional<std::string> environment(const char* name) = 0;

    // Sleeps for a short time (the pause before the final key wait).
    virtual void sleep_ms(int milliseconds) = 0;

  protected:
    bool stop_pending() const { return stop_pending_ != nullptr && stop_pending_(); }

  private:
    virtual void end_process(int exit_code) = 0;  // never returns

    bool (*stop_pending_)() = nullptr;
};
