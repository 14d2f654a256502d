// What a key means to the line editor: the PC keyboard's (character code,
// scan code) pairs sorted into typed characters, edit codes and the rest.
#pragma once

#include <cstdint>

#include "console/codes.h"
#include "platform/keyboard.h"

enum class KeyAction : std::uint8_t {
    nothing,   // the key has no effect at all
    typed,     // character goes into the line
    edit,      // the editor acts on edit, or beeps
    beep,      // the pending characters are entered, then a beep
    key_text,  // a function key: types its text, which is empty here
};

struct KeyMeaning {
    KeyAction action = KeyAction::nothing;
    std::uint8_t character = 0;  // typed: the character
    EditCode edit{};             // edit: what the editor does
    bool operator==(const KeyMeaning&) const = default;
};

constexpr KeyMeaning typed_key(std::uint8_t character) { return {KeyAction::typed, character, {}}; }
constexpr KeyMeaning edit_key(EditCode code) { return {KeyAction::edit, 0, code}; }

// A key from the keyboard. On an enhanced keyboard the character codes 224 and
// 240 with a scan code mark an extended key, as 0 does on every keyboard.
KeyMeaning translate_key(PcKey key, bool enhanced);

// The character codes 1 to 31, from the keyboard or from redirected input.
KeyMeaning translate_control_code(std::uint8_t code);
