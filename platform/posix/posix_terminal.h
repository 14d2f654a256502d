// The terminal the program runs on, shared by the terminal display and the
// terminal keyboard.
//
// Which terminal: standard output when it is one; when standard output is
// redirected, standard input's terminal, reopened by its name (ttyname) for
// writing; when neither is a terminal, none (the display runs headless). The
// controlling terminal is never opened on its own. Keys are read only when
// standard input is the terminal.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the terminal answered to the start-up queries.
struct TerminalAnswers {
    std::optional<std::pair<int, int>> position;  // the cursor (row, column), as it counts them
    int type = -1;          // the secondary device attributes' type number (tmux: 84)
    int cursor_style = -1;  // the DECSCUSR style in force, 0 to 6
    // DECRQM's state of mode 2026, synchronized updates: 1 or 2 where the
    // terminal has them, 0 or 4 where not, -1 without an answer.
    int synchronized_updates = -1;
};

class PosixTerminal {
  public:
    // Decides which terminal to use; changes nothing on it yet.
    PosixTerminal();
    // Uses the given descriptors as they are (input_fd < 0: no keys are read);
    // for tests on a pseudo-terminal. The descriptors stay the caller's.
    PosixTerminal(int input_fd, int output_fd);
    ~PosixTerminal();
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool has_terminal() const { return output_fd_ >= 0; }
    bool reads_keys() const { return input_fd_ >= 0; }
    int output_fd() const { return output_fd_; }
    int input_fd() const { return input_fd_; }

    const std::string& term() const { return term_; }  // TERM, "" when unset
    bool dumb() const { return term_.empty() || term_ == "dumb"; }
    bool utf8() const;                             // LC_CTYPE's codeset is UTF-8
    bool truecolor() const { return truecolor_; }  // COLORTERM says truecolor or 24bit

    // Saves the terminal's settings, then: raw mode when keys are read (no
    // canonical input, no echo, no output processing, no flow control; ISIG
    // kept for the interrupt character only), echo off otherwise.
    // Idempotent; does nothing without a terminal.
    void take();
    // Writes the restore bytes, then puts the saved settings back.
    // Async-signal-safe and idempotent; take() may follow again (SIGCONT).
    void give_back();
    bool taken() const { return taken_.load(); }

    // The bytes give_back() writes first (the display's restore sequence),
    // prepared in advance so that a signal handler can send them.
    void set_restore_bytes(std::string_view bytes);

    // Writes everything, retrying on EINTR and EAGAIN. A write that fails
    // otherwise means the terminal has gone: SIGHUP is raised, as the
    // terminal's hang-up would, and nothing more is written.
    void write_all(std::string_view bytes);

    // TIOCGWINSZ; false when it cannot be read.
    bool window_size(int& columns, int& rows) const;

    // The self-pipe that wakes a blocked key wait: wake() is async-signal-safe.
    void wake();
    int wake_fd() const { return wake_pipe_[0]; }
    void drain_wake();

    // Set from the SIGCONT and SIGWINCH handlers; the display repaints.
    std::atomic<bool> continued{false};
    std::atomic<bool> resized{false};

    // The bytes that waited in the input when take() switched to raw mode
    // were typed under the user's settings, which turned a carriage return
    // into a line feed (ICRNL): take() counts them where that was so, and the
    // reader of keys reads an Enter back out of their line feeds.
    std::atomic<int> cooked_input{0};

  private:
    void read_environment();  // TERM, the locale, COLORTERM, the wake pipe
    int output_fd_ = -1;
    int input_fd_ = -1;
    bool output_opened_ = false;  // output_fd_ was reopened by name and is ours to close
    bool gone_ = false;           // a write failed: the terminal is no more
    std::string term_;
    mutable bool utf8_ = false;
    mutable bool codeset_read_ = false;  // utf8_ holds the locale's answer
    bool truecolor_ = false;
    std::atomic<bool> taken_{false};
    int wake_pipe_[2] = {-1, -1};
    // termios saved by take(), kept as raw storage for the signal handlers.
    alignas(8) unsigned char saved_settings_[128] = {};
    int settings_fd_ = -1;
    char restore_bytes_[512] = {};
    std::size_t restore_length_ = 0;
};

// The one instance, created by main.cpp; signal handlers reach it here.
PosixTerminal* posix_terminal();
void set_posix_terminal(PosixTerminal* terminal);
