#include "platform/posix/posix_keyboard.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/pc/pair_bindings.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_pipe.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminfo_keys.h"

namespace {

// The terminal's own keys for the PC's Pause and Ctrl+PrtSc, which a terminal
// does not send: Ctrl-S (its flow control is off in raw mode) and Alt-P. The
// stop is the terminal's interrupt character, Ctrl-C, which arrives as
// SIGINT (posix_signals.h).
constexpr PairBindings terminal_bindings{{19, 0x1F}, {0, 0x19}};

// Whole reads: a paste of thousands of characters takes few wake-ups.
constexpr std::size_t read_size = 4096;

// DEC's private mode for synchronized updates, asked about by DECRQM.
constexpr int synchronized_update_mode = 2026;

KeyDecoderSettings decoder_settings(const PosixTerminal& terminal) {
    KeyDecoderSettings settings;
    termios current{};
    if (::tcgetattr(terminal.input_fd(), &current) == 0)
        settings.erase = static_cast<std::uint8_t>(current.c_cc[VERASE]);
    settings.utf8 = terminal.utf8();
    if (!terminal.dumb())
        settings.terminfo_keys = terminfo_keys(terminal.term());
    return settings;
}

// Reading the terminal from a background process group fails with EIO when
// SIGTTIN is blocked, as it is on the reader; the keys come back with fg.
bool in_background(int fd) {
    pid_t foreground = ::tcgetpgrp(fd);
    return foreground >= 0 && foreground != ::getpgrp();
}

}  // namespace

void add_keyboard_modes(PosixDisplay& display) {
    display.add_sequences("\x1b=", "\x1b>");
    display.add_private_mode(1036, true, false);
}

PosixKeyboard::PosixKeyboard(PosixTerminal& terminal) : terminal_(terminal) {}

PosixKeyboard::~PosixKeyboard() { stop(); }

void PosixKeyboard::start() {
    if (started_ || !terminal_.reads_keys())
        return;
    started_ = true;
    terminal_.take();
    {
        std::lock_guard lock(mutex_);
        decoder_ = KeyDecoder(decoder_settings(terminal_));
    }
    if (!open_pipe(stop_pipe_, /*nonblocking=*/false))
        return;
    open_pipe(catch_up_pipe_, /*nonblocking=*/true);
    // The thread inherits the mask it is created with: block every signal
    // around its creation, so that no handler ever runs on the reader.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    reader_ = std::thread([this] { read_keys(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void PosixKeyboard::stop() {
    if (reader_.joinable()) {
        char byte = 1;
        while (::write(stop_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
        }
        reader_.join();
    }
    for (int* pipe : {stop_pipe_, catch_up_pipe_}) {
        for (int i = 0; i < 2; ++i) {
            if (pipe[i] >= 0)
                ::close(pipe[i]);
            pipe[i] = -1;
        }
    }
}

void PosixKeyboard::read_keys() {
    std::vector<KeyEvent> events;
    for (;;) {
        const int timeout = poll_timeout();
        pollfd watched[3] = {{terminal_.input_fd(), POLLIN, 0},
                             {stop_pipe_[0], POLLIN, 0},
                             {catch_up_pipe_[0], POLLIN, 0}};
        const auto before = std::chrono::steady_clock::now();
        const int ready = ::poll(watched, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            hang_up();
            return;
        }
        if (watched[1].revents != 0)
            return;
        events.clear();
        if (watched[2].revents != 0) {
            // The time waited so far still counts for a partial sequence.
            time_passed(before, 0, events);
            answer_catch_up(events);
            continue;
        }
        if (ready == 0) {
            time_passed(before, timeout, events);
        } else {
            const ReadOutcome outcome = read_input(events);
            if (outcome == ReadOutcome::ended)
                return;
            if (outcome == ReadOutcome::nothing)
                continue;
        }
        if (!events.empty())
            deliver(events);
    }
}

int PosixKeyboard::poll_timeout() {
    std::lock_guard lock(mutex_);
    // Wait no longer than a partial escape sequence may wait; at least 1 ms,
    // so that a sub-millisecond rest is not a busy loop.
    if (decoder_.waiting())
        return std::max(1, static_cast<int>(decoder_.time_left().count()));
    return -1;
}

void PosixKeyboard::time_passed(std::chrono::steady_clock::time_point since, int timeout,
                                std::vector<KeyEvent>& events) {
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - since);
    std::lock_guard lock(mutex_);
    decoder_.elapse(std::max(idle, std::chrono::milliseconds{timeout}), events);
}

PosixKeyboard::ReadOutcome PosixKeyboard::read_input(std::vector<KeyEvent>& events) {
    char buffer[read_size];
    ssize_t got = ::read(terminal_.input_fd(), buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return ReadOutcome::nothing;
    if (got < 0 && errno == EIO && in_background(terminal_.input_fd())) {
        pollfd control[2] = {{stop_pipe_[0], POLLIN, 0}, {catch_up_pipe_[0], POLLIN, 0}};
        if (::poll(control, 2, 200) > 0 && control[0].revents != 0)
            return ReadOutcome::ended;
        return ReadOutcome::nothing;
    }
    // The terminal hung up (or the input broke): no key will come again, and
    // a program that waits for one must hear of it, or it would sleep for
    // ever where no SIGHUP ends it (SIGHUP ignored, or no controlling
    // terminal).
    if (got <= 0) {
        hang_up();
        return ReadOutcome::ended;
    }
    decode(buffer, static_cast<std::size_t>(got), events);
    return ReadOutcome::keys;
}

void PosixKeyboard::decode(char* bytes, std::size_t count, std::vector<KeyEvent>& events) {
    translate_cooked_input(bytes, count);
    std::lock_guard lock(mutex_);
    if (query_sent_) {
        decoder_.expect_reply();
        query_sent_ = false;
    }
    decoder_.feed(std::string_view(bytes, count), events);
}

void PosixKeyboard::read_queued_input(std::vector<KeyEvent>& events) {
    // Asking how much waits also waits for the terminal to end the pass over
    // its input that it may be in: the stop signal goes out from the middle
    // of that pass, before the bytes ahead of the interrupt character can be
    // read, and the count includes them.
    int queued = 0;
    if (::ioctl(terminal_.input_fd(), FIONREAD, &queued) != 0)
        return;
    char buffer[read_size];
    while (queued > 0) {
        ssize_t got = ::read(terminal_.input_fd(), buffer,
                             std::min(sizeof buffer, static_cast<std::size_t>(queued)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;  // a hang-up: the next poll finds it
        queued -= static_cast<int>(got);
        decode(buffer, static_cast<std::size_t>(got), events);
    }
}

void PosixKeyboard::answer_catch_up(std::vector<KeyEvent>& events) {
    char drained[64];
    while (::read(catch_up_pipe_[0], drained, sizeof drained) > 0) {
    }
    std::uint64_t asked = 0;
    {
        std::lock_guard lock(mutex_);
        asked = catch_ups_asked_;
    }
    // Every request made until now is answered by this one read.
    read_queued_input(events);
    if (!events.empty())
        deliver(events);
    {
        std::lock_guard lock(mutex_);
        catch_ups_answered_ = asked;
    }
    caught_up_.notify_all();
}

void PosixKeyboard::translate_cooked_input(char* bytes, std::size_t count) {
    const int cooked = terminal_.cooked_input.exchange(0);
    if (cooked <= 0)
        return;
    const std::size_t typed_before = std::min(count, static_cast<std::size_t>(cooked));
    for (std::size_t i = 0; i < typed_before; ++i)
        if (bytes[i] == '\n')
            bytes[i] = '\r';
    if (static_cast<std::size_t>(cooked) > count)
        terminal_.cooked_input.fetch_add(cooked - static_cast<int>(count));
}

void PosixKeyboard::hang_up() {
    {
        std::lock_guard lock(mutex_);
        hung_up_.store(true);
    }
    caught_up_.notify_all();
    answered_.notify_all();
    terminal_.wake();
}

void PosixKeyboard::deliver(const std::vector<KeyEvent>& events) {
    bool keys_arrived = false;
    bool answered = false;
    {
        // The handler sees each key as the PC's keyboard interrupt would,
        // before the buffer does. The lock is held over the whole read: a
        // program that sees an event the handler recorded from it finds every
        // key of the same read in the buffer, those after the event's key too.
        std::lock_guard lock(mutex_);
        for (KeyEvent event : events) {
            switch (event.kind) {
            case KeyEvent::Kind::key: {
                KeyHandler* handler = handler_.load();
                if (handler != nullptr && hand_over_pair(*handler, event.key, terminal_bindings))
                    break;
                typeahead_.push_back(event.key);
                keys_arrived = true;
                break;
            }
            case KeyEvent::Kind::cursor_report:
                answers_.position = std::pair{event.row, event.column};
                break;
            case KeyEvent::Kind::terminal_type:
                answers_.type = event.row;
                break;
            case KeyEvent::Kind::cursor_style:
                answers_.cursor_style = event.row;
                break;
            case KeyEvent::Kind::mode_report:
                if (event.row == synchronized_update_mode)
                    answers_.synchronized_updates = event.column;
                break;
            case KeyEvent::Kind::device_attributes:
                attributes_arrived_ = true;
                answered = true;
                break;
            case KeyEvent::Kind::beep:
                beeps_pending_.fetch_add(1);
                keys_arrived = true;  // the waiting program should hear it now
                break;
            }
        }
    }
    if (answered)
        answered_.notify_all();
    if (keys_arrived)
        terminal_.wake();
}

void PosixKeyboard::sound_pending_beeps() {
    for (int beeps = beeps_pending_.exchange(0); beeps > 0; --beeps)
        if (beep_)
            beep_();
}

bool PosixKeyboard::key_waiting() {
    start();
    bool waiting;
    {
        std::lock_guard lock(mutex_);
        waiting = !typeahead_.empty();
    }
    // After the look, not before: the reader counts the beep of text it drops
    // before it queues the keys that follow, so a key seen here is never taken
    // ahead of the beep that came before it.
    sound_pending_beeps();
    return waiting;
}

PcKey PosixKeyboard::take_key() {
    start();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (!typeahead_.empty()) {
                PcKey key = typeahead_.front();
                typeahead_.pop_front();
                return key;
            }
        }
        // Callers ask only after key_waiting() said yes; without a reader no
        // key could ever come, and waiting would never end.
        if (!reader_.joinable() || hung_up_.load())
            return PcKey{0x0D, 0x1C};
        wait_for_key_or_wake();
    }
}

void PosixKeyboard::catch_up() {
    start();
    if (!reader_.joinable() || catch_up_pipe_[1] < 0)
        return;
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = ++catch_ups_asked_;
    lock.unlock();
    const char byte = 1;
    // A full pipe already holds a request that the reader has yet to answer.
    while (::write(catch_up_pipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    lock.lock();
    // Bounded: a reader that never answers must not hold the program for ever.
    caught_up_.wait_for(lock, std::chrono::seconds{2},
                        [&] { return catch_ups_answered_ >= ticket || hung_up_.load(); });
}

void PosixKeyboard::discard_typeahead() {
    std::lock_guard lock(mutex_);
    typeahead_.clear();
}

bool PosixKeyboard::input_ended() {
    if (!hung_up_.load())
        return false;
    std::lock_guard lock(mutex_);
    return typeahead_.empty();
}

void PosixKeyboard::sleep_until_woken() {
    pollfd wake{terminal_.wake_fd(), POLLIN, 0};
    if (wake.fd < 0)
        return;
    // A signal interrupts the poll (EINTR) and has written the pipe as well:
    // either way the caller looks again.
    ::poll(&wake, 1, -1);
    terminal_.drain_wake();
    sound_pending_beeps();
}

void PosixKeyboard::wait_for_key_or_wake() {
    if (key_waiting() || hung_up_.load())
        return;
    sleep_until_woken();
}

void PosixKeyboard::wait_for_wake() {
    start();
    if (hung_up_.load())
        return;
    // The pipe is not drained first: a wake written just before this call
    // must end it. A byte left by keys that arrived earlier ends it too,
    // once; the caller looks again and waits again.
    sleep_until_woken();
}

void PosixKeyboard::wake() { terminal_.wake(); }

TerminalAnswers PosixKeyboard::query_terminal(std::chrono::milliseconds limit) {
    start();
    if (!reader_.joinable())
        return {};
    std::unique_lock lock(mutex_);
    query_sent_ = true;
    answers_ = {};
    attributes_arrived_ = false;
    lock.unlock();
    // The Linux console of older kernels prints the last bytes of what it
    // does not know; screen writes a DCS's contents as text to the terminal
    // it runs on (TERM=screen..., or STY where TERM was set otherwise).
    const std::string& term = terminal_.term();
    const bool linux_console = term == "linux";
    const bool in_screen = term.starts_with("screen") || std::getenv("STY") != nullptr;
    std::string queries = "\x1b[6n";
    if (!linux_console)
        queries += "\x1b[>c";
    // The cursor style (DECRQSS), then whether updates can be synchronized
    // (DECRQM 2026): neither is asked where the queries above are not.
    if (!linux_console && !in_screen)
        queries += "\x1bP$q q\x1b\\\x1b[?2026$p";
    queries += "\x1b[c";
    terminal_.write_all(queries);
    lock.lock();
    // A terminal that hangs up answers nothing more: no reason to wait out the limit.
    answered_.wait_for(lock, limit, [this] { return attributes_arrived_ || hung_up_.load(); });
    return answers_;
}
