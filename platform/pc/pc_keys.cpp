#include "platform/pc/pc_keys.h"

#include <array>
#include <iterator>

namespace {

// A BIOS word: the scan code in the high byte, the character in the low one.
using BiosWord = std::uint16_t;
constexpr BiosWord none = 0xFFFF;  // the combination puts nothing in the buffer

struct KeyWords {
    BiosWord normal, shift, ctrl, alt;
};

// The main block, the function keys and the keypad by scan code, as the
// BIOS's extended keyboard service gives them.
constexpr KeyWords plain_keys[] = {
    {none, none, none, none},          // 00
    {0x011B, 0x011B, 0x011B, 0x0100},  // 01 Esc
    {0x0231, 0x0221, none, 0x7800},    // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 03 2 @
    {0x0433, 0x0423, none, 0x7A00},    // 04 3 #
    {0x0534, 0x0524, none, 0x7B00},    // 05 4 $
    {0x0635, 0x0625, none, 0x7C00},    // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 07 6 ^
    {0x0837, 0x0826, none, 0x7E00},    // 08 7 &
    {0x0938, 0x092A, none, 0x7F00},    // 09 8 *
    {0x0A39, 0x0A28, none, 0x8000},    // 0A 9 (
    {0x0B30, 0x0B29, none, 0x8100},    // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // 0C - _
    {0x0D3D, 0x0D2B, none, 0x8300},    // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},  // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // 10 q
    {0x1177, 0x1157, 0x1117, 0x1100},  // 11 w
    {0x1265, 0x1245, 0x1205, 0x1200},  // 12 e
    {0x1372, 0x1352, 0x1312, 0x1300},  // 13 r
    {0x1474, 0x1454, 0x1414, 0x1400},  // 14 t
    {0x1579, 0x1559, 0x1519, 0x1500},  // 15 y
    {0x1675, 0x1655, 0x1615, 0x1600},  // 16 u
    {0x1769, 0x1749, 0x1709, 0x1700},  // 17 i
    {0x186F, 0x184F, 0x180F, 0x1800},  // 18 o
    {0x1970, 0x1950, 0x1910, 0x1900},  // 19 p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},  // 1C Enter
    {none, none, none, none},          // 1D Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // 1E a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // 1F s
    {0x2064, 0x2044, 0x2004, 0x2000},  // 20 d
    {0x2166, 0x2146, 0x2106, 0x2100},  // 21 f
    {0x2267, 0x2247, 0x2207, 0x2200},  // 22 g
    {0x2368, 0x2348, 0x2308, 0x2300},  // 23 h
    {0x246A, 0x244A, 0x240A, 0x2400},  // 24 j
    {0x256B, 0x254B, 0x250B, 0x2500},  // 25 k
    {0x266C, 0x264C, 0x260C, 0x2600},  // 26 l
    {0x273B, 0x273A, none, 0x2700},    // 27 ; :
    {0x2827, 0x2822, none, 0x2800},    // 28 ' "
    {0x2960, 0x297E, none, 0x2900},    // 29 ` ~
    {none, none, none, none},          // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // 2C z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // 2D x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // 2E c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // 2F v
    {0x3062, 0x3042, 0x3002, 0x3000},  // 30 b
    {0x316E, 0x314E, 0x310E, 0x3100},  // 31 n
    {0x326D, 0x324D, 0x320D, 0x3200},  // 32 m
    {0x332C, 0x333C, none, 0x3300},    // 33 , <
    {0x342E, 0x343E, none, 0x3400},    // 34 . >
    {0x352F, 0x353F, none, 0x3500},    // 35 / ?
    {none, none, none, none},          // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},  // 37 keypad *
    {none, none, none, none},          // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // 39 Space
    {none, none, none, none},          // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // 44 F10
    {none, none, none, none},          // 45 Num Lock
    {none, none, none, none},          // 46 Scroll Lock (with Ctrl: below)
    {0x4700, 0x4737, 0x7700, none},    // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, none},    // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, none},    // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},  // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, none},    // 4B keypad 4 Left
    {0x4C00, 0x4C35, 0x8F00, none},    // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, none},    // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},  // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, none},    // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, none},    // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, none},    // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, none},    // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, none},    // 53 keypad . Del
    {none, none, none, none},          // 54 SysRq
    {none, none, none, none},          // 55
    {0x565C, 0x567C, none, none},      // 56 the 102nd key \ |
    {0x8500, 0x8700, 0x8900, 0x8B00},  // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // 58 F12
};

// The keys that come after 0xE0: the grey keys, which carry 0xE0 as their
// character where the plain keypad's carry 0.
struct GreyKey {
    std::uint8_t code;
    KeyWords words;
};

constexpr GreyKey grey_keys[] = {
    {0x1C, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {0x35, {0xE02F, 0xE02F, 0x9500, 0xA400}},  // keypad /
    {0x37, {none, none, 0x7200, none}},        // PrtSc (Ctrl-PrtSc: the echo key)
    {0x47, {0x47E0, 0x47E0, 0x77E0, 0x9700}},  // Home
    {0x48, {0x48E0, 0x48E0, 0x8DE0, 0x9800}},  // Up
    {0x49, {0x49E0, 0x49E0, 0x84E0, 0x9900}},  // PgUp
    {0x4B, {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},  // Left
    {0x4D, {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},  // Right
    {0x4F, {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},  // End
    {0x50, {0x50E0, 0x50E0, 0x91E0, 0xA000}},  // Down
    {0x51, {0x51E0, 0x51E0, 0x76E0, 0xA100}},  // PgDn
    {0x52, {0x52E0, 0x52E0, 0x92E0, 0xA200}},  // Insert
    {0x53, {0x53E0, 0x53E0, 0x93E0, 0xA300}},  // Delete
};

const KeyWords* words_for(std::uint8_t code, bool extended) {
    if (extended) {
        for (const GreyKey& key : grey_keys)
            if (key.code == code)
                return &key.words;
        return nullptr;
    }
    if (code < std::size(plain_keys))
        return &plain_keys[code];
    return nullptr;
}

BiosWord word_of(const KeyWords& words, KeyForm form) {
    switch (form) {
    case KeyForm::shift:
        return words.shift;
    case KeyForm::ctrl:
        return words.ctrl;
    case KeyForm::alt:
        return words.alt;
    case KeyForm::plain:
        break;
    }
    return words.normal;
}

PcKey pair_of(BiosWord word) {
    return {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

bool is_letter(int character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

// The US layout's main block by the characters it types: the first key, by
// scan code, whose plain or shifted word has the character. The keypad's
// keys (from 0x37 on) type digits and signs the main block has too, and the
// main block's are the ones a typist's character names.
constexpr std::array<std::uint8_t, 95> us_scan_codes = [] {
    std::array<std::uint8_t, 95> codes{};
    for (std::uint8_t code = pc_scan::slash; code >= pc_scan::escape; --code) {
        for (BiosWord word : {plain_keys[code].shift, plain_keys[code].normal}) {
            const int character = word & 0xFF;
            if (word != none && character >= 0x20 && character <= 0x7E)
                codes[static_cast<std::size_t>(character - 0x20)] = code;
        }
    }
    codes[0] = pc_scan::space;
    return codes;
}();

}  // namespace

std::optional<PcKey> pc_key_pair(std::uint8_t scan, bool extended, KeyForm form) {
    const KeyWords* words = words_for(scan, extended);
    if (words == nullptr)
        return std::nullopt;
    const BiosWord word = word_of(*words, form);
    if (word == none)
        return std::nullopt;
    return pair_of(word);
}

std::uint8_t us_scan_code(char character) {
    return us_scan_codes[static_cast<std::size_t>(character - 0x20)];
}

std::optional<PcKey> bios_key(std::uint8_t code, bool extended, ShiftState shift, int character) {
    if (code & pc_scan::release_bit)
        return std::nullopt;
    // Ctrl-Break (and Ctrl with Scroll Lock) leaves an empty word in the buffer.
    if (shift.ctrl && code == pc_scan::scroll_lock)
        return PcKey{0, 0};
    if (character == foreign_character || character == silent_character)
        return std::nullopt;
    const KeyWords* words = words_for(code, extended);
    // Ctrl with Alt is AltGr on many layouts: the character it types.
    if (shift.ctrl && shift.alt) {
        if (character >= 0)
            return PcKey{static_cast<std::uint8_t>(character), code};
        return std::nullopt;
    }
    if (shift.ctrl) {
        // The letter the layout puts on the key, not the US one under it.
        if (is_letter(character))
            return PcKey{static_cast<std::uint8_t>(character & 0x1F), code};
        if (words != nullptr && words->ctrl != none)
            return pair_of(words->ctrl);
        return std::nullopt;
    }
    if (shift.alt) {
        if (words != nullptr && words->alt != none)
            return pair_of(words->alt);
        return std::nullopt;
    }
    // A key with a character of its own types it, as the layout and the
    // lock keys made it; the grey keys give their own words.
    if (character >= 0 && !(extended && words != nullptr))
        return PcKey{static_cast<std::uint8_t>(character), code};
    if (words == nullptr)
        return std::nullopt;
    const BiosWord word = shift.shift ? words->shift : words->normal;
    if (word == none)
        return std::nullopt;
    return pair_of(word);
}
