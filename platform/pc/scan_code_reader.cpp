#include "platform/pc/scan_code_reader.h"

#include <algorithm>
#include <iterator>

#include "platform/pc/pc_keys.h"

namespace {

// The keypad's digits by scan code (0x47 to 0x53), for Alt's character codes.
constexpr int keypad_digit[] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0};

}  // namespace

bool ScanCodeReader::take_refusal() {
    const bool refused = refused_;
    refused_ = false;
    return refused;
}

ShiftState ScanCodeReader::shift_state() const {
    return {left_shift_ || right_shift_, left_ctrl_ || right_ctrl_, left_alt_ || right_alt_};
}

// The flags follow every byte, swallowed or not: they are the keys as they
// are held, so that none sticks when the handler keeps its release.
void ScanCodeReader::follow_shift_keys(std::uint8_t code, std::uint8_t prefix) {
    const bool pressed = (code & pc_scan::release_bit) == 0;
    const bool prefixed = prefix != 0;  // after 0xE0 or 0xE1
    switch (code & ~pc_scan::release_bit) {
    case pc_scan::ctrl:
        // After 0xE1 this is the Pause key's Ctrl, which counts as the left one.
        (prefix == pc_scan::extended_prefix ? right_ctrl_ : left_ctrl_) = pressed;
        break;
    case pc_scan::alt:
        (prefixed ? right_alt_ : left_alt_) = pressed;
        break;
    case pc_scan::left_shift:
        // 0xE0 0x2A is the shift the keyboard fakes around a grey key.
        if (!prefixed)
            left_shift_ = pressed;
        break;
    case pc_scan::right_shift:
        if (!prefixed)
            right_shift_ = pressed;
        break;
    default:
        break;
    }
}

// Alt with the keypad's digits types the character of that code (the
// number's value modulo 256) when Alt goes up, as the PC's keyboard routine
// does; any other key meanwhile starts the code afresh. True when the byte is
// a digit of the code, which types nothing itself.
bool ScanCodeReader::follow_alt_number(std::uint8_t code, bool extended) {
    const std::uint8_t key = code & ~pc_scan::release_bit;
    const bool pressed = (code & pc_scan::release_bit) == 0;
    if (key == pc_scan::alt) {
        if (pressed)
            alt_number_ = 0;
        return false;
    }
    if (!pressed || key == pc_scan::ctrl || key == pc_scan::left_shift ||
        key == pc_scan::right_shift)
        return false;
    const ShiftState shift = shift_state();
    const int at = key - pc_scan::home;
    if (shift.alt && !shift.ctrl && !extended && at >= 0 && at < std::ssize(keypad_digit) &&
        keypad_digit[at] >= 0) {
        alt_number_ = (std::max(alt_number_, 0) * 10 + keypad_digit[at]) % 256;
        return true;
    }
    if (alt_number_ > 0)
        alt_number_ = 0;
    return false;
}

std::optional<PcKey> ScanCodeReader::read(std::uint8_t code, int character, KeyHandler* handler) {
    const std::uint8_t prefix = prefix_;
    if (code == pc_scan::extended_prefix || code == pc_scan::pause_prefix) {
        prefix_ = code;
        if (handler != nullptr)
            handler->on_scan_code(code, shift_state());
        return std::nullopt;
    }
    prefix_ = 0;
    follow_shift_keys(code, prefix);
    if (handler != nullptr && handler->on_scan_code(code, shift_state()))
        return std::nullopt;
    if (prefix == pc_scan::pause_prefix)
        return std::nullopt;  // the Pause key's own Ctrl and Num Lock type nothing
    const bool extended = prefix == pc_scan::extended_prefix;
    if (follow_alt_number(code, extended))
        return std::nullopt;
    if (code == (pc_scan::alt | pc_scan::release_bit) && !shift_state().alt) {
        const int typed = alt_number_;
        alt_number_ = -1;
        if (typed > 0)
            return PcKey{static_cast<std::uint8_t>(typed), 0};
        return std::nullopt;
    }
    std::optional<PcKey> key = bios_key(code, extended, shift_state(), character);
    if (!key && character == foreign_character && (code & pc_scan::release_bit) == 0)
        refused_ = true;
    return key;
}
