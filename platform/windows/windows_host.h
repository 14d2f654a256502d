// The operating system's services on Windows: standard input and output by
// their handles (bytes as they are: no text mode, so CR LF is never doubled),
// the console when they are one, the printer as a file named by
// TORVANEX_PRINTER, the environment, and ExitProcess.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/host.h"
#include "platform/windows/windows_console.h"

// The device error a failed call's Windows error code is, with the system's
// words for it: a pipe closed at its other end is the reader gone, access
// denied and write-protected media are permission errors, a full disk is
// one, a device that is not there or not ready is unavailable, a timeout a
// timeout, everything else an I/O error.
DeviceFailure device_failure_for_windows_error(DWORD error);

class WindowsHost : public Host {
  public:
    explicit WindowsHost(WindowsConsole& console) : console_(console) {}
    ~WindowsHost() override;
    WindowsHost(const WindowsHost&) = delete;
    WindowsHost& operator=(const WindowsHost&) = delete;

    bool stdin_is_console() override { return console_.has_input(); }
    bool stdout_is_console() override { return console_.has_output(); }

    // To the console as the PC characters' glyphs (CR, LF, BS, BEL and tab
    // act as on the PC's teletype); elsewhere as bytes.
    DeviceFailure write_stdout(std::string_view bytes) override;
    void write_stderr(std::string_view bytes) override {
        (void)write_handle(STD_ERROR_HANDLE, bytes);
    }
    // Any failure but the end of the input comes back as its device error.
    InputByte read_stdin_byte() override;

    // The file TORVANEX_PRINTER names, opened for appending (and created) at
    // the first byte echoed to it; unset, there is none.
    DeviceError write_printer(std::string_view bytes) override;

    // The variable's text in the PC character set ("?" for what it lacks).
    std::optional<std::string> environment(const char* name) override;
    void sleep_ms(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }

  private:
    [[noreturn]] void end_process(int exit_code) override;
    DeviceFailure write_handle(DWORD which, std::string_view bytes);

    WindowsConsole& console_;
    HANDLE printer_ = INVALID_HANDLE_VALUE;
    char input_[4096];
    DWORD input_length_ = 0;
    DWORD input_at_ = 0;
};

// Writes every byte to a handle that is not the console; 0 or the Windows
// error code.
DWORD write_file_fully(HANDLE handle, std::string_view bytes);
