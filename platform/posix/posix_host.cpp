/*
 * Serves the host interface with raw descriptor calls, so no buffer of its own stands between a
 * write and the system. write_fully() and write_to_printer() hand back plain ints, 0 for success,
 * and write_stdout() and write_printer() turn these into device errors through
 * device_failure_for_errno(). reopen_closed_standard_descriptors() has to run before a PosixHost
 * is built, since its result tells the host whether standard output was closed. The printer's
 * descriptor is opened by the first write_printer() and kept until the destructor.
 */
#include "platform/posix/posix_host.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
        // A short write is no error: if 4 of 10 bytes were taken, the loop goes round with the
        // remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

DeviceFailure device_failure_for_errno(int error) {
    switch (error) {
    case 0:
        return {};
    case EPIPE:
        return {DeviceError::reader_gone, std::strerror(error)};
    case EACCES:
    case EPERM:
    case EROFS:
        return {DeviceError::permission, std::strerror(error)};
    case ENXIO:
    case ENODEV:
        return {DeviceError::unavailable, std::strerror(error)};
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return {DeviceError::disk_full, std::strerror(error)};
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second case label for it would not compile.
    case EWOULDBLOCK:
#endif
    // write_to_printer() also returns EAGAIN once its patience runs out, so a printer that stays
    // full ends up here.
    case EAGAIN:
    case ETIMEDOUT:
        return {DeviceError::timeout, std::strerror(error)};
    default:
        return {DeviceError::io, std::strerror(error)};
    }
}

ClosedDescriptors reopen_closed_standard_descriptors() {
    bool closed[3] = {false, false, false};
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        // The lower ones are open by now, so open() takes this number.
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // Should open() return another number, dup2() moves it into place. If it fails, the
        // descriptor stays closed and is still reported as closed.
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return {closed[0], closed[1], closed[2]};
}

PosixHost::~PosixHost() {
    if (printer_fd_ >= 0)
        ::close(printer_fd_);
}

bool PosixHost::stdin_is_console() { return ::isatty(STDIN_FILENO) == 1; }

bool PosixHost::stdout_is_console() { return ::isatty(STDOUT_FILENO) == 1; }

DeviceFailure PosixHost::write_stdout(std::string_view bytes) {
    // /dev/null would take the bytes and report success. EBADF has no case of its own in the
    // mapping, so the caller gets DeviceError::io.
    if (stdout_closed_)
        return device_failure_for_errno(EBADF);
    return device_failure_for_errno(write_fully(STDOUT_FILENO, bytes));
}

void PosixHost::write_stderr(std::string_view bytes) { (void)write_fully(STDERR_FILENO, bytes); }

InputByte PosixHost::read_stdin_byte() {
    // Unsigned, so that byte 0xFF arrives as 255 and not as -1, the value that goes with a failed
    // read.
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return InputByte{byte};
        if (got == 0)
            return InputByte{};
        if (errno != EINTR)
            return InputByte{-1, device_failure_for_errno(errno).error};
    }
}

DeviceError PosixHost::write_printer(std::string_view bytes) {
    if (printer_fd_ < 0) {
        const char* path = std::getenv("TORVANEX_PRINTER");
        if (!path)
            return DeviceError::no_printer;
        // O_NONBLOCK stays on: the writes wait in poll(), where a stop can
        // end the wait. O_NOCTTY: a terminal as printer is not ours to control.
        do
            printer_fd_ = ::open(
                path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
        while (printer_fd_ < 0 && errno == EINTR);
        // The descriptor is still negative after a failed open, so the next call tries again.
        if (printer_fd_ < 0)
            return device_failure_for_errno(errno).error;
    }
    // Tested before the mapping, which would turn -1 into an io error; real errno values are
    // positive and cannot collide with it.
    const int failure = write_to_printer(bytes);
    if (failure == stopped)
        return DeviceError::printer_stopped;
    return device_failure_for_errno(failure).error;
}

int PosixHost::write_to_printer(std::string_view bytes) {
    using clock = std::chrono::steady_clock;
    // Looked at this often while the printer waits: a stop (SIGINT) also
    // interrupts poll() at once, but one that came just before it does not.
    constexpr int slice_ms = 50;
    // Patience runs from the last bytes taken, not from the call: with 10000 ms, a printer that
    // takes something every 9 seconds never times out.
    clock::time_point last_progress = clock::now();
    while (!bytes.empty()) {
        const ssize_t written = ::write(printer_fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            last_progress = clock::now();
            continue;
        }
        if (written == 0)
            return EIO;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        for (;;) {
            if (stop_pending())
                return stopped;
            if (clock::now() - last_progress >= printer_patience_)
                return EAGAIN;
            pollfd out{printer_fd_, POLLOUT, 0};
            const int ready = ::poll(&out, 1, slice_ms);
            if (ready > 0)
                break;  // writable, or an error the next write reports
            // A timeout of one slice and an EINTR both go round again, to look at the stop and the
            // clock.
            if (ready < 0 && errno != EINTR)
                return errno;
        }
    }
    return 0;
}

std::optional<std::string> PosixHost::environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void PosixHost::sleep_ms(int milliseconds) {
    // The nanoseconds must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // nanosleep() stores the unslept rest in `left`, so a signal does not restart the full wait.
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void PosixHost::end_process(int exit_code) {
    if (exit_code == lost_reader_exit) {
        ::signal(SIGPIPE, SIG_DFL);
        // A blocked SIGPIPE would only stay pending and an ignored one would vanish, so both are
        // undone before raise().
        sigset_t pipe_only;
        sigemptyset(&pipe_only);
        sigaddset(&pipe_only, SIGPIPE);
        ::pthread_sigmask(SIG_UNBLOCK, &pipe_only, nullptr);
        ::raise(SIGPIPE);
    }
    ::_exit(exit_code);
}
