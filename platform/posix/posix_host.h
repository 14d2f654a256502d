// The operating system's services on POSIX: standard input and output by
// their descriptors, the printer as a file named by TORVANEX_PRINTER, the
// environment, and _exit.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/host.h"

// Writes every byte, retrying EINTR and short writes; 0 or the errno.
int write_fully(int fd, std::string_view bytes);

// The device error an errno stands for, with the system's words for it:
// EPIPE the reader gone; EACCES, EPERM, EROFS permission; ENXIO, ENODEV
// unavailable; ENOSPC, EDQUOT, EFBIG disk full; EAGAIN, ETIMEDOUT (a
// character device that stayed not ready) timeout; every other errno io; 0
// none.
DeviceFailure device_failure_for_errno(int error);

// Which of the standard descriptors were closed when the process started.
struct ClosedDescriptors {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first thing, before anything opens a descriptor: otherwise the first one
// opened (a pipe, the printer) would take the closed one's number, and what
// was meant for standard output would go into it.
ClosedDescriptors reopen_closed_standard_descriptors();

class PosixHost : public Host {
  public:
    // A standard output found closed (and now /dev/null) fails every write.
    explicit PosixHost(ClosedDescriptors closed = {}) : stdout_closed_(closed.output) {}
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

    // A descriptor counts as the console when it is a terminal.
    bool stdin_is_console() override;
    bool stdout_is_console() override;

    // Retries short writes and EINTR; any other failure comes back as its
    // errno's device error (EPIPE included: SIGPIPE is ignored).
    DeviceFailure write_stdout(std::string_view bytes) override;
    void write_stderr(std::string_view bytes) override;
    // Retries EINTR; any other failure comes back as its errno's device error.
    InputByte read_stdin_byte() override;

    // The printer is the file TORVANEX_PRINTER names, opened for appending
    // (and created) at the first byte echoed to it; unset, there is none. It
    // is opened without blocking, so that a FIFO with no reader fails at once
    // (ENXIO) instead of waiting for one; a printer that takes no bytes is
    // waited for, at most printer_patience since it last took any, while no
    // stop is pending. A failed open or write answers its errno's device error.
    DeviceError write_printer(std::string_view bytes) override;

    // Long enough for a slow reader or a terminal held by its XOFF to catch
    // up; short enough that a printer that never will is reported soon.
    static constexpr std::chrono::milliseconds default_printer_patience{10000};
    void set_printer_patience(std::chrono::milliseconds patience) { printer_patience_ = patience; }

    std::optional<std::string> environment(const char* name) override;
    void sleep_ms(int milliseconds) override;

  private:
    // Everything written goes straight to its descriptor, so nothing is left
    // to flush: the process ends at once, wherever it is (a signal handler
    // included). The lost reader's exit code ends it by SIGPIPE, as a filter
    // that wrote into a closed pipe ends.
    [[noreturn]] void end_process(int exit_code) override;

    // Writes to the non-blocking printer, waiting in poll() while it is full:
    // 0, an errno, or stopped.
    static constexpr int stopped = -1;
    int write_to_printer(std::string_view bytes);

    int printer_fd_ = -1;
    bool stdout_closed_ = false;
    std::chrono::milliseconds printer_patience_ = default_printer_patience;
};
