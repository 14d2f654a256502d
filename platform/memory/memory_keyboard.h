// A scripted keyboard: the test lays out what the user does, one entry at a
// time; an entry arrives (passing the key handler, as a key interrupt would)
// only when the program looks for a key or waits, so that the handler sees
// keys in the order the program meets them.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

// The program waited for a key that the script does not hold.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted()
        : std::runtime_error("the program waits for a key the script does not hold") {}
};

class MemoryKeyboard : public Keyboard {
  public:
    // A key as the BIOS would deliver it.
    void type(PcKey key);
    // Several plain characters (their PC pairs: the character with its scan
    // code), typed one at a time: each arrives when the program looks again.
    void type_text(std::string_view text);
    // The same characters arriving together, as a paste or fast typing: all of
    // them wait when the program first looks.
    void paste(std::string_view text);
    void press_enter();
    // Keys that arrive together while the program waits, as one read of a
    // terminal brings them: they pass the key handler one after the other and
    // wake the wait, all in the buffer before the program looks again.
    void burst(std::vector<PcKey> keys);
    // Something that is not a key: a stop (SIGINT) or any other action, run when
    // the program reaches this point of the script.
    void act(std::function<void()> action);
    // The terminal hangs up here: no key arrives after this point of the script.
    void hang_up();

    bool key_waiting() override;
    PcKey take_key() override;
    bool enhanced() override { return enhanced_keyboard; }
    void discard_typeahead() override;
    void wait_for_key_or_wake() override;
    void wake() override { woken_ = true; }
    // Lets script entries arrive, one at a time, until one of them wakes it.
    void wait_for_wake() override;
    void set_key_handler(KeyHandler* handler) override { handler_ = handler; }
    bool input_ended() override { return hung_up_ && typeahead_.empty(); }

    bool enhanced_keyboard = true;
    int discards = 0;
    int waits = 0;
    std::size_t script_left() const { return script_.size(); }
    std::size_t typeahead_left() const { return typeahead_.size(); }

  private:
    struct Entry {
        bool is_key = true;
        bool with_previous = false;  // arrives together with the entry before it
        PcKey key{};
        std::function<void()> action;
    };
    // Lets the next script entry arrive; false when the script is empty.
    bool arrive_one();
    // Through the key handler into the type-ahead buffer, unless swallowed.
    void pass_on(PcKey key);
    void waited_after_hang_up();
    std::deque<Entry> script_;
    std::deque<PcKey> typeahead_;
    KeyHandler* handler_ = nullptr;
    bool woken_ = false;
    bool hung_up_ = false;
    int waits_after_hang_up_ = 0;
};

// The PC pair a plain typed character gives (its scan code from the US layout).
PcKey pc_key_for_character(unsigned char character);
// The pairs of plain typed characters, one per character.
std::vector<PcKey> pc_keys_for_text(std::string_view text);
