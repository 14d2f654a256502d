/*
 * Plays a script of keys and actions to the program from a queue that moves only when the program
 * looks or waits. A key passes the handler and, unless swallowed, lands in the type-ahead buffer
 * that take_key empties. key_waiting lets keys in but stops at an action; the waits let in both.
 * Unless the terminal has hung up, a wait that needs an entry from an empty script throws
 * ScriptExhausted.
 */
#include "platform/memory/memory_keyboard.h"

#include "platform/pc/pair_bindings.h"
#include "platform/pc/pc_keys.h"

namespace {
// The tests type as on the terminal: Ctrl-S stands for the PC's Pause key,
// Alt-P for its Ctrl+PrtSc (platform/posix/posix_keyboard.cpp).
constexpr PairBindings terminal_bindings{{19, 0x1F}, {0, 0x19}};
}  // namespace

PcKey pc_key_for_character(unsigned char character) {
    if (character >= 0x20 && character <= 0x7E)
        return {character, us_scan_code(static_cast<char>(character))};
    if (character == 13)
        return {13, pc_scan::enter};
    // Ctrl-S sent as text becomes {19, 0}, unlike the bound pause pair {19, 0x1F}.
    return {character, 0};
}

std::vector<PcKey> pc_keys_for_text(std::string_view text) {
    std::vector<PcKey> keys;
    for (char c : text)
        keys.push_back(pc_key_for_character(static_cast<unsigned char>(c)));
    return keys;
}

void MemoryKeyboard::type(PcKey key) { script_.push_back(Entry{true, false, key, {}}); }

void MemoryKeyboard::paste(std::string_view text) {
    bool first = true;
    for (char c : text) {
        script_.push_back(
            Entry{true, !first, pc_key_for_character(static_cast<unsigned char>(c)), {}});
        first = false;
    }
}

void MemoryKeyboard::type_text(std::string_view text) {
    for (char c : text)
        type(pc_key_for_character(static_cast<unsigned char>(c)));
}

void MemoryKeyboard::press_enter() { type({13, 0x1C}); }

void MemoryKeyboard::burst(std::vector<PcKey> keys) {
    // The whole burst is one action entry, so key_waiting does not bring it in; a wait does.
    act([this, keys = std::move(keys)] {
        for (PcKey key : keys)
            pass_on(key);
        wake();
    });
}

void MemoryKeyboard::act(std::function<void()> action) {
    script_.push_back(Entry{false, false, {}, std::move(action)});
}

void MemoryKeyboard::waited_after_hang_up() {
    // The waits return at once now: a program that goes on waiting for a key
    // would spin for ever.
    if (++waits_after_hang_up_ > 100)
        throw ScriptExhausted();
}

void MemoryKeyboard::hang_up() {
    act([this] {
        hung_up_ = true;
        script_.clear();
    });
}

bool MemoryKeyboard::arrive_one() {
    if (script_.empty())
        return false;
    // Taken off the queue before it runs: hang_up's action clears the script, which would
    // otherwise destroy the action while it is running.
    Entry entry = std::move(script_.front());
    script_.pop_front();
    if (!entry.is_key) {
        entry.action();
        return true;
    }
    pass_on(entry.key);
    return true;
}

void MemoryKeyboard::pass_on(PcKey key) {
    // With no handler set, a bound pair is buffered as typed.
    if (!handler_ || !hand_over_pair(*handler_, key, terminal_bindings))
        typeahead_.push_back(key);
}

bool MemoryKeyboard::key_waiting() {
    // One key arrives each time the program finds none waiting, together with
    // the keys pasted with it.
    if (typeahead_.empty() && !script_.empty() && script_.front().is_key) {
        arrive_one();
        // Pasting "ab" brings both keys in one look; type_text("ab") needs two.
        while (!script_.empty() && script_.front().is_key && script_.front().with_previous)
            arrive_one();
    }
    return !typeahead_.empty();
}

PcKey MemoryKeyboard::take_key() {
    // Scripted keys that have not arrived do not count, so a look or a wait must come first.
    if (typeahead_.empty())
        throw ScriptExhausted();
    PcKey key = typeahead_.front();
    typeahead_.pop_front();
    return key;
}

void MemoryKeyboard::discard_typeahead() {
    ++discards;
    typeahead_.clear();
}

void MemoryKeyboard::wait_for_key_or_wake() {
    ++waits;
    // A wake from before this call ends the wait at once and is used up.
    if (woken_) {
        woken_ = false;
        return;
    }
    if (!typeahead_.empty())
        return;
    if (hung_up_) {
        waited_after_hang_up();
        return;
    }
    if (script_.empty())
        throw ScriptExhausted();
    if (script_.front().is_key)
        key_waiting();
    else
        arrive_one();
}

void MemoryKeyboard::wait_for_wake() {
    ++waits;
    while (!woken_) {
        if (hung_up_) {
            waited_after_hang_up();
            return;
        }
        if (!arrive_one())
            throw ScriptExhausted();
    }
    woken_ = false;
}
