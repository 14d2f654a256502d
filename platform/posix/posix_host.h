// The operating system's services on POSIX: standard input and output by
// their descriptors, the printer as a file named by TORVANEX_PRINTER, the
// environment, and _exit.
#pragma once

#include <string_view>

#include "platform/host.h"

// Writes every byte, retrying EINTR and short writes; 0 or the errno.
int write_fully(int fd, std::string_view bytes);

class PosixHost : public Host {
  public:
    PosixHost() = default;
    ~PosixHost() override;
    PosixHost(const PosixHost&) = delete;
    PosixHost& operator=(const PosixHost&) = delete;

    // A descriptor counts as the console when it is a terminal.
    bool stdin_is_console() override;
    bool stdout_is_console() override;

    // Retries short writes and EINTR; every failure (EPIPE included: SIGPIPE
    // is ignored) is ignored.
    void write_stdout(std::string_view bytes) override;
    void write_stderr(std::string_view bytes) override;
    // Retries EINTR; any other failure comes back as its errno.
    InputByte read_stdin_byte() override;

    // The printer is the file TORVANEX_PRINTER names, opened for appending
    // (and created) at the first byte echoed to it; unset, there is none.
    // A failed open or write answers its errno.
    int write_printer(std::string_view bytes) override;

    std::optional<std::string> environment(const char* name) override;
    void sleep_ms(int milliseconds) override;

  private:
    // Everything written goes straight to its descriptor, so nothing is left
    // to flush: the process ends at once, wherever it is (a signal handler
    // included).
    [[noreturn]] void end_process(int exit_code) override;

    int printer_fd_ = -1;
};
