// A pseudo-terminal for tests of the terminal backend: the test plays the
// terminal emulator on the master side; the program under test gets the slave.
#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

class PseudoTerminal {
  public:
    // Opens a pair in the default (cooked) settings of a new terminal, with
    // the given size.
    explicit PseudoTerminal(int columns = 80, int rows = 25);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }

    // What the user types (or the terminal answers).
    void type(std::string_view bytes);
    // Everything the program wrote that arrives within the wait; returns
    // early once `until` appears in it (when given).
    std::string read_output(std::chrono::milliseconds wait, std::string_view until = {});
    // The terminal emulator goes away: the master side closes.
    void hang_up();

  private:
    int master_ = -1;
    int slave_ = -1;
};

// Sets an environment variable for one scope (the terminal reads TERM and
// COLORTERM when it is made).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};
