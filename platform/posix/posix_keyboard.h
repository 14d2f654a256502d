// The PC keyboard on a POSIX terminal.
//
// A reader thread reads the terminal's input as it arrives (with every signal
// blocked, so that the program's handlers run on the program's thread),
// decodes it into PC (character code, scan code) pairs, passes each key
// through the installed KeyHandler, and queues the rest in a type-ahead
// buffer that holds far more than the PC's 15 keys, so a paste loses none.
// The program's thread sleeps in wait_for_key_or_wake() on the terminal's wake
// pipe, which both a new key and an async-signal-safe wake() write to: no CPU
// is used while it waits.
//
// The terminal raises SIGINT for its interrupt character the moment its line
// discipline meets it, before the bytes typed ahead of it can be read:
// catch_up() has the reader read and queue whatever the terminal holds, and
// returns once it has, so that a stop taken after it comes after those keys.
//
// Keys are read only where standard input is the terminal; otherwise this
// keyboard never has a key, starts no thread and reads nothing.
//
// While the program runs, the terminal's keypad is in application mode
// (ESC =, so that tmux sends keypad Enter as ESC O M rather than a line feed)
// and xterm sends Alt with a key as an ESC prefix (DEC private mode 1036, so
// that Alt-letter is not typed as an accented letter). The display sends both
// with its set-up and puts them back with its restore bytes, 1036 through
// XTSAVE / XTRESTORE so that a user who had it on keeps it on:
// add_keyboard_modes() hands them to it. The keyboard itself sends nothing to
// the terminal but the cursor-position query.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/posix_terminal.h"

class PosixDisplay;

class PosixKeyboard : public Keyboard {
  public:
    explicit PosixKeyboard(PosixTerminal& terminal);
    // Stops the reader.
    ~PosixKeyboard() override;
    PosixKeyboard(const PosixKeyboard&) = delete;
    PosixKeyboard& operator=(const PosixKeyboard&) = delete;

    bool key_waiting() override;
    // The next key; waits for one when none is waiting yet.
    PcKey take_key() override;
    // A terminal has the extended keys and F11, F12.
    bool enhanced() override { return true; }
    void discard_typeahead() override;
    // Has the reader read and queued what the terminal holds now.
    void catch_up() override;
    void wait_for_key_or_wake() override;
    // Sleeps on the wake pipe whatever the type-ahead holds (the pause).
    void wait_for_wake() override;
    void wake() override;
    void set_key_handler(KeyHandler* handler) override { handler_.store(handler); }
    // The terminal hung up (its input ended or broke) and every key typed
    // before has been taken.
    bool input_ended() override;

    // Sends the start-up queries: the cursor position, the secondary device
    // attributes and the cursor style (DECRQSS for DECSCUSR), then the
    // primary device attributes, whose answer every terminal sends; waits for
    // that answer, at most `limit`. Returns what was answered; keys typed
    // before or with the answers stay in the type-ahead buffer. Nothing is
    // sent, and nothing answered, when keys are not read. An answer arriving
    // after `limit` but before the primary attributes' is still taken as an
    // answer, not as a key. The Linux console is asked only the first and
    // the last (older kernels print the others' final bytes); screen is not
    // asked the cursor style (it writes a DCS's contents to its own terminal).
    TerminalAnswers query_terminal(std::chrono::milliseconds limit);

    // Typed text that the PC character set cannot hold is dropped with a
    // beep: this is called for it, on the program's thread, the next time the
    // program looks for a key (main.cpp makes it the display's beep).
    void set_beep(std::function<void()> beep) { beep_ = std::move(beep); }

    // Starts the reader, taking the terminal first (raw mode must be in place
    // before the first byte is read). Taking or waiting for a key, catch_up()
    // and query_terminal() start it when needed; safe to call again.
    void start();
    // Stops the reader and waits for it to end (the end road; the destructor).
    void stop();

  private:
    // The reader's loop and its steps.
    void read_keys();
    // -1 (no limit), or how long a partial escape sequence may still wait.
    int poll_timeout();
    // Nothing arrived within the timeout: the decoder hears how long it was.
    void time_passed(std::chrono::steady_clock::time_point since, int timeout,
                     std::vector<KeyEvent>& events);
    // One read of the terminal, its bytes decoded into events.
    enum class ReadOutcome { keys, nothing, ended };
    ReadOutcome read_input(std::vector<KeyEvent>& events);
    // Feeds the bytes of one read to the decoder.
    void decode(char* bytes, std::size_t count, std::vector<KeyEvent>& events);
    // Reads what the terminal holds now, without waiting for more.
    void read_queued_input(std::vector<KeyEvent>& events);
    // On the reader: answers the catch-up requests made so far.
    void answer_catch_up(std::vector<KeyEvent>& events);
    // Sleeps until the wake pipe has a byte (a key, a signal, wake()), then
    // takes what woke it.
    void sleep_until_woken();
    // Passes the decoded events on: keys through the handler into the
    // buffer, answers to the waiting query, beeps to the program's thread.
    void deliver(const std::vector<KeyEvent>& events);
    void sound_pending_beeps();
    void hang_up();  // on the reader, as it ends: wakes the program's thread
    // Keys typed before the raw mode: their line feeds were typed as Enter.
    void translate_cooked_input(char* bytes, std::size_t count);

    PosixTerminal& terminal_;
    std::thread reader_;
    bool started_ = false;             // start() ran (on the program's thread)
    int stop_pipe_[2] = {-1, -1};      // tells the reader to end
    int catch_up_pipe_[2] = {-1, -1};  // tells the reader to catch up
    std::atomic<KeyHandler*> handler_{nullptr};
    std::function<void()> beep_;
    std::atomic<int> beeps_pending_{0};
    std::atomic<bool> hung_up_{false};  // the reader ended: no key comes again

    std::mutex mutex_;                  // guards everything below
    std::condition_variable answered_;  // the query's answers arrived
    KeyDecoder decoder_;
    std::deque<PcKey> typeahead_;
    bool query_sent_ = false;  // the reader must expect an answer
    TerminalAnswers answers_;
    bool attributes_arrived_ = false;
    std::condition_variable caught_up_;  // a catch-up request was answered
    std::uint64_t catch_ups_asked_ = 0;
    std::uint64_t catch_ups_answered_ = 0;
};

// Adds the keyboard's terminal modes to the display's set-up and restore
// (before its first update): keypad application mode, ESC = and back ESC >;
// DEC private mode 1036 (metaSendsEscape), on while running, off by default.
void add_keyboard_modes(PosixDisplay& display);
