/*
 * Opens a pseudo-terminal pair and plays the user's end of it on the master side: bytes typed are
 * written there and the program's output is read there. Both descriptors close on exec, so a
 * program started on the slave keeps just the copies made for it. A descriptor of -1 counts as
 * closed.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

PseudoTerminal::PseudoTerminal(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
}

void PseudoTerminal::hang_up() {
    if (master_ >= 0)
        ::close(master_);
    // Marks it closed, so the destructor does not close the same number again.
    master_ = -1;
}

void PseudoTerminal::type(std::string_view bytes) {
    while (!bytes.empty()) {
        pollfd out{master_, POLLOUT, 0};
        ::poll(&out, 1, 1000);
        ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw std::runtime_error("writing to the pty master failed");
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string PseudoTerminal::read_output(std::chrono::milliseconds wait, std::string_view until) {
    std::string output;
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Searches all the output so far, so a text split between two reads is found too.
        if (!until.empty() && output.find(until) != std::string::npos)
            return output;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return output;
        pollfd in{master_, POLLIN, 0};
        int ready = ::poll(&in, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // After a timeout the loop goes round once more and the deadline check returns. Output
        // still pending at a hang-up sets POLLIN as well and is read first.
        if (ready <= 0 || (in.revents & POLLIN) == 0) {
            if (ready > 0)
                return output;  // hung up
            continue;
        }
        char buffer[4096];
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0)
            return output;
        output.append(buffer, static_cast<std::size_t>(got));
    }
}
