// The calculator's own binary on a pseudo-terminal, run as a user's terminal
// runs it: the test plays the terminal with a real emulator behind it (its
// cells readable), answers the start-up queries, and types byte strings, each
// in one write, so that the terminal's line discipline meets them together
// (an interrupt character among them raises SIGINT there).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_emulator.h"

class ProgramOnPty {
  public:
    // Starts the program with TERM=xterm-256color, no COLORTERM, no
    // TORVANEX_PRINTER, in a UTF-8 locale, plus the given NAME=value settings,
    // on an 80x25 terminal whose foreground process group it leads; in a
    // cross build, through the build's runner.
    explicit ProgramOnPty(const std::string& program,
                          const std::vector<std::string>& environment = {});
    // Ends the program if it still runs.
    ~ProgramOnPty();
    ProgramOnPty(const ProgramOnPty&) = delete;
    ProgramOnPty& operator=(const ProgramOnPty&) = delete;

    // The terminal answers that it has synchronized updates (before the
    // program's output is first taken).
    void answer_synchronized_updates() { synchronized_updates_ = true; }
    // One write to the terminal, as a paste or a fast typist sends it.
    void type(std::string_view bytes);
    // Takes the program's output until `text` shows in a row of the screen;
    // false if it did not within the limit.
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds limit = std::chrono::seconds{10});
    // Takes the program's output for a while (to see that nothing changes).
    void watch(std::chrono::milliseconds time);
    // Takes the output until the program ends; its exit code, or -1 when it
    // did not end within the limit or did not exit by itself.
    int wait_for_exit(std::chrono::milliseconds limit = std::chrono::seconds{10});

    // Row r (1-based) as the emulator shows it, trailing blanks cut; a
    // character outside ASCII reads as '?'.
    std::string row(int r) const;
    // Every row, for failure messages.
    std::string screen() const;
    const TerminalEmulator& emulator() const { return emulator_; }
    // Every byte the program wrote until now.
    const std::string& received() const { return received_; }
    pid_t pid() const { return child_; }

  private:
    // Takes what the program writes within `wait`.
    void take_output(std::chrono::milliseconds wait);
    void answer_queries();

    PseudoTerminal pty_{80, 25};
    TerminalEmulator emulator_{80, 25};
    pid_t child_ = -1;
    std::string received_;      // everything the program wrote
    std::size_t answered_ = 0;  // how far the queries in it are answered
    bool synchronized_updates_ = false;
};
