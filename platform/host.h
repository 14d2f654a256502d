// The operating system's services the run time and the console use: standard
// input and output, the printer, the environment, process exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// How a device failed, as the program reports it. Each backend maps its own
// system's error codes onto these; the run time numbers them
// (runtime/device_errors.h).
enum class DeviceError : std::uint8_t {
    none,
    io,           // a failure without a name below: "Device I/O error"
    permission,   // "Permission denied"
    unavailable,  // "Device unavailable" (no such device, nobody at the other end)
    disk_full,    // "Disk full" (or over a quota, or the file too large)
    timeout,      // "Device timeout": a device that stayed not ready
    reader_gone,  // standard output's reader went away (a pipe closed at its end)
    // write_printer only: none is configured ("Device I/O error"); the printer
    // took nothing for a while and a stop is waiting to be taken (the caller
    // lets the Break poll act on it).
    no_printer,
    printer_stopped,
};

// A failed transfer: the device error, and the system's own words for it (for
// a diagnostic on standard error; never null, may be empty).
struct DeviceFailure {
    DeviceError error = DeviceError::none;
    const char* reason = "";
    bool failed() const { return error != DeviceError::none; }
};

// One byte from standard input: 0..255, or the end of input, or a failure.
struct InputByte {
    int byte = -1;                          // -1 when there is none
    DeviceError error = DeviceError::none;  // a failed read; none at the end and on success
    bool at_end() const { return byte < 0 && error == DeviceError::none; }
};

class Host {
  public:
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

    // Writes bytes to standard output; says how it failed, if it did
    // (reader_gone: the reader went away).
    virtual DeviceFailure write_stdout(std::string_view bytes) = 0;
    // Writes bytes to standard error (diagnostics beyond the program's own
    // texts); a failed write is ignored.
    virtual void write_stderr(std::string_view) {}
    // Reads one byte from standard input, blocking.
    virtual InputByte read_stdin_byte() = 0;

    // Appends bytes to the printer; none, or how it failed (no_printer and
    // printer_stopped included). A printer that is not ready is waited for a
    // bounded time, then fails with timeout.
    virtual DeviceError write_printer(std::string_view bytes) = 0;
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
