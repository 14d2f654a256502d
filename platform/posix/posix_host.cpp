/*
 * Serves input, output, environment and sleep requests through direct system calls, with no buffer
 * of its own. The standard streams and the printer all send through write_fully; the stream
 * writers drop its result, the printer returns it. The printer descriptor is the only state kept:
 * write_printer opens it on demand and reuses it, and the destructor closes it.
 */
#include "platform/posix/posix_host.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

int write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;  // a descriptor that takes nothing would loop forever
        // If 4 of 10 bytes were taken, the next pass sends the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

PosixHost::~PosixHost() {
    if (printer_fd_ >= 0)
        ::close(printer_fd_);
}

bool PosixHost::stdin_is_console() { return ::isatty(STDIN_FILENO) == 1; }

bool PosixHost::stdout_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

void PosixHost::write_stdout(std::string_view bytes) { (void)write_fully(STDOUT_FILENO, bytes); }

void PosixHost::write_stderr(std::string_view bytes) { (void)write_fully(STDERR_FILENO, bytes); }

InputByte PosixHost::read_stdin_byte() {
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return InputByte{byte, 0};
        // End of input is -1 with error 0; a failed read is -1 with its errno.
        if (got == 0)
            return InputByte{-1, 0};
        if (errno != EINTR)
            return InputByte{-1, errno};
    }
}

int PosixHost::write_printer(std::string_view bytes) {
    if (printer_fd_ < 0) {
        const char* path = std::getenv("TORVANEX_PRINTER");
        if (!path)
            return no_printer;
        do
            printer_fd_ = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        while (printer_fd_ < 0 && errno == EINTR);
        // The descriptor is still negative here, so the next call tries to open again.
        if (printer_fd_ < 0)
            return errno;
    }
    return write_fully(printer_fd_, bytes);
}

std::optional<std::string> PosixHost::environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void PosixHost::sleep_ms(int milliseconds) {
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the unslept time in left, so 1500 ms cut at 600 resumes with
    // about 900.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void PosixHost::end_process(int exit_code) { ::_exit(exit_code); }
