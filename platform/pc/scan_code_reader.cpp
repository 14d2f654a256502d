#include "platform/pc/scan_code_reader.h"

#include "platform/pc/pc_keys.h"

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
    return bios_key(code, prefix == pc_scan::extended_prefix, shift_state(), character);
}
