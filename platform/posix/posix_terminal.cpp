#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/posix/posix_pipe.h"

static_assert(sizeof(termios) <= 128, "the saved settings must fit their static storage");

namespace {

// Writes everything to fd, retrying on EINTR and waiting for POLLOUT on
// EAGAIN (someone else may have made the shared description non-blocking);
// any other failure gives up and answers its errno. Only async-signal-safe
// calls: the signal handlers put the terminal back through this.
int write_fully(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{fd, POLLOUT, 0};
            if (::poll(&out, 1, -1) < 0 && errno != EINTR)
                return errno;
            continue;
        }
        return written < 0 ? errno : EIO;
    }
    return 0;
}

bool names_utf8(const char* codeset) {
    return codeset != nullptr &&
           (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// Opens standard input's terminal by its name for writing, the display's way
// to the screen when standard output is redirected. Never /dev/tty: that would
// reach a terminal the user did not hand us.
int reopen_input_terminal() {
    const char* name = ::ttyname(STDIN_FILENO);
    if (name == nullptr)
        return -1;
    int fd;
    do {
        fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Raw mode for reading keys: cfmakeraw's flags, with the interrupt character
// alone left as a signal (the stop key); quit and suspend become plain keys.
void make_raw(termios& settings) {
    settings.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // NOFLSH: an interrupt must not discard output already queued for the
    // terminal: half an escape sequence dropped would garble what follows.
    settings.c_lflag |= static_cast<tcflag_t>(ISIG | NOFLSH);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    settings.c_cflag |= static_cast<tcflag_t>(CS8);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    settings.c_cc[VQUIT] = _POSIX_VDISABLE;
    settings.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    settings.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
}

}  // namespace

PosixTerminal::PosixTerminal() {
    if (::isatty(STDOUT_FILENO)) {
        output_fd_ = STDOUT_FILENO;
    } else if (::isatty(STDIN_FILENO)) {
        output_fd_ = reopen_input_terminal();
        output_opened_ = output_fd_ >= 0;
    }
    if (output_fd_ >= 0 && ::isatty(STDIN_FILENO))
        input_fd_ = STDIN_FILENO;
    // The settings live on the terminal the keys come from, or else on the
    // one the display writes to (echo off there).
    settings_fd_ = input_fd_ >= 0 ? input_fd_ : output_fd_;
    read_environment();
}

PosixTerminal::PosixTerminal(int input_fd, int output_fd)
    : output_fd_(output_fd), input_fd_(input_fd) {
    settings_fd_ = input_fd_ >= 0 ? input_fd_ : output_fd_;
    read_environment();
}

void PosixTerminal::read_environment() {
    if (const char* term = std::getenv("TERM"))
        term_ = term;
    if (const char* colorterm = std::getenv("COLORTERM"))
        truecolor_ =
            std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0;

    // Non-blocking on the pipe's own ends only: a wake never blocks a signal
    // handler, and draining never blocks the waiter.
    open_pipe(wake_pipe_, /*nonblocking=*/true);
}

// The locale is set up on the first question: a scripted run, with no
// terminal to draw on or read from, never asks and loads none.
bool PosixTerminal::utf8() const {
    if (!codeset_read_) {
        std::setlocale(LC_CTYPE, "");
        utf8_ = names_utf8(::nl_langinfo(CODESET));
        codeset_read_ = true;
    }
    return utf8_;
}

PosixTerminal::~PosixTerminal() {
    give_back();
    if (posix_terminal() == this)
        set_posix_terminal(nullptr);
    for (int& fd : wake_pipe_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (output_opened_)
        ::close(output_fd_);
}

void PosixTerminal::take() {
    if (settings_fd_ < 0 || taken_.load())
        return;
    termios saved{};
    if (::tcgetattr(settings_fd_, &saved) != 0)
        return;
    termios changed = saved;
    if (reads_keys()) {
        make_raw(changed);
    } else {
        // Stray typing must not scribble over the display.
        changed.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    }
    std::memcpy(saved_settings_, &saved, sizeof saved);
    int queued = 0;
    const bool enter_became_line_feed =
        (saved.c_iflag & ICRNL) != 0 && (saved.c_iflag & (IGNCR | INLCR)) == 0;
    if (reads_keys() && enter_became_line_feed && ::ioctl(settings_fd_, FIONREAD, &queued) == 0)
        cooked_input.store(queued > 0 ? queued : 0);
    // Published before the change, so that a signal arriving in between puts
    // back what is saved rather than nothing.
    taken_.store(true);
    // TCSANOW: keys typed ahead must survive, and a terminal that stopped
    // reading must not hold the program up until its output drains.
    while (::tcsetattr(settings_fd_, TCSANOW, &changed) != 0 && errno == EINTR) {
    }
}

void PosixTerminal::give_back() {
    if (!taken_.exchange(false))
        return;
    int saved_errno = errno;  // a signal handler may be running this
    std::size_t length = restore_length_;
    std::atomic_signal_fence(std::memory_order_acquire);
    if (output_fd_ >= 0 && length > 0)
        (void)write_fully(output_fd_, restore_bytes_, length);
    termios saved;
    std::memcpy(&saved, saved_settings_, sizeof saved);
    while (::tcsetattr(settings_fd_, TCSANOW, &saved) != 0 && errno == EINTR) {
    }
    errno = saved_errno;
}

void PosixTerminal::set_restore_bytes(std::string_view bytes) {
    // A signal handler may read these at any moment: hide them while they change.
    restore_length_ = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::size_t length =
        bytes.size() < sizeof restore_bytes_ ? bytes.size() : sizeof restore_bytes_;
    if (length > 0)  // an empty view may carry no storage at all
        std::memcpy(restore_bytes_, bytes.data(), length);
    std::atomic_signal_fence(std::memory_order_release);
    restore_length_ = length;
}

void PosixTerminal::write_all(std::string_view bytes) {
    if (output_fd_ < 0 || gone_)
        return;
    if (write_fully(output_fd_, bytes.data(), bytes.size()) == 0)
        return;
    // The terminal has gone (EIO once its emulator closed): the run ends as
    // a hang-up ends it. Where SIGHUP is ignored the run goes on without the
    // terminal, whose input ends as well.
    gone_ = true;
    ::raise(SIGHUP);
}

bool PosixTerminal::window_size(int& columns, int& rows) const {
    for (int fd : {output_fd_, input_fd_}) {
        if (fd < 0)
            continue;
        winsize size{};
        if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
            return true;
        }
    }
    return false;
}

void PosixTerminal::wake() {
    if (wake_pipe_[1] < 0)
        return;
    int saved_errno = errno;
    char byte = 1;
    // A full pipe already holds a wake: the failure is the success.
    while (::write(wake_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    errno = saved_errno;
}

void PosixTerminal::drain_wake() {
    if (wake_pipe_[0] < 0)
        return;
    char bytes[64];
    for (;;) {
        ssize_t got = ::read(wake_pipe_[0], bytes, sizeof bytes);
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return;
    }
}

namespace {
PosixTerminal* instance = nullptr;
}

PosixTerminal* posix_terminal() { return instance; }
void set_posix_terminal(PosixTerminal* terminal) { instance = terminal; }
