#include <gtest/gtest.h>

#include <string>

#include "console/key_table.h"

namespace {

constexpr KeyMeaning typed(std::uint8_t code) { return {KeyAction::typed, code}; }
constexpr KeyMeaning edit(std::uint8_t code) { return {KeyAction::edit, code}; }
constexpr KeyMeaning beeps{KeyAction::beep, 0};
constexpr KeyMeaning key_text{KeyAction::key_text, 0};
constexpr KeyMeaning nothing{KeyAction::nothing, 0};

std::string describe(PcKey key) {
    return "character " + std::to_string(key.character) + ", scan " + std::to_string(key.scan);
}

// Character codes 1 to 31 (with a typical scan code) and the pair (0, 0).
struct ControlCase {
    PcKey key;
    KeyMeaning expected;
};
// clang-format off
constexpr ControlCase control_cases[] = {
    {{0, 0x00},  edit(3) },  // Ctrl-Break as the BIOS stores it
    {{1, 0x1E},  typed(1)},  // Ctrl-A
    {{2, 0x30},  edit(2) },  // Ctrl-B
    {{3, 0x2E},  edit(3) },  // Ctrl-C
    {{4, 0x20},  typed(4)},  // Ctrl-D
    {{5, 0x12},  edit(5) },  // Ctrl-E
    {{6, 0x21},  edit(6) },  // Ctrl-F
    {{7, 0x22},  edit(7) },  // Ctrl-G
    {{8, 0x0E},  edit(8) },  // Backspace
    {{9, 0x0F},  edit(9) },  // Tab
    {{10, 0x1C}, edit(10)},  // Ctrl-Enter
    {{11, 0x25}, edit(11)},  // Ctrl-K
    {{12, 0x26}, edit(12)},  // Ctrl-L
    {{13, 0x1C}, edit(13)},  // Enter
    {{14, 0x31}, edit(14)},  // Ctrl-N
    {{15, 0x18}, typed(15)}, // Ctrl-O
    {{16, 0x19}, typed(16)}, // Ctrl-P
    {{17, 0x10}, typed(17)}, // Ctrl-Q
    {{18, 0x13}, edit(18)},  // Ctrl-R
    {{19, 0x1F}, typed(19)}, // Ctrl-S
    {{20, 0x14}, edit(20)},  // Ctrl-T
    {{21, 0x16}, edit(21)},  // Ctrl-U
    {{22, 0x2F}, typed(22)}, // Ctrl-V
    {{23, 0x11}, typed(23)}, // Ctrl-W
    {{24, 0x2D}, typed(24)}, // Ctrl-X
    {{25, 0x15}, typed(25)}, // Ctrl-Y
    {{26, 0x2C}, typed(26)}, // Ctrl-Z
    {{27, 0x01}, edit(21)},  // Esc
    {{28, 0x2B}, edit(28)},  // Ctrl-backslash
    {{29, 0x1B}, edit(29)},  // Ctrl-]
    {{30, 0x07}, edit(30)},  // Ctrl-^
    {{31, 0x0C}, edit(31)},  // Ctrl-_
};
// clang-format on

TEST(KeyTable, TranslatesEveryControlCodeOnEitherKeyboard) {
    for (bool enhanced : {false, true}) {
        for (const ControlCase& c : control_cases) {
            SCOPED_TRACE(describe(c.key) + (enhanced ? ", enhanced" : ""));
            EXPECT_EQ(translate_key(c.key, enhanced), c.expected);
            if (c.key.character != 0) {
                EXPECT_EQ(translate_control_code(c.key.character), c.expected);
            }
        }
    }
}

TEST(KeyTable, TypesEveryOtherCharacterButTheDiscardedAndTheExtendedMarks) {
    for (int code = 32; code <= 255; ++code) {
        SCOPED_TRACE(code);
        const PcKey key{static_cast<std::uint8_t>(code), 0x35};
        const KeyMeaning plain = code == 253 ? nothing : typed(static_cast<std::uint8_t>(code));
        EXPECT_EQ(translate_key(key, false), plain);
        // On an enhanced keyboard 224 and 240 mark an extended key: scan 0x35 is none of them.
        EXPECT_EQ(translate_key(key, true), code == 224 || code == 240 ? nothing : plain);
    }
    EXPECT_EQ(translate_key({127, 0x0E}, true), typed(127));
    // Extended keys always come with their scan code; 224 and 240 without one
    // are the characters themselves, as a typed alpha or identity sign arrives.
    EXPECT_EQ(translate_key({224, 0}, true), typed(224));
    EXPECT_EQ(translate_key({240, 0}, true), typed(240));
}

// Extended keys by scan code: each range of a row, at both of its ends.
struct ExtendedCase {
    std::uint8_t first;
    std::uint8_t last;
    KeyMeaning expected;
};
// clang-format off
constexpr ExtendedCase extended_cases[] = {
    {0x47, 0x47, edit(11) },  // Home
    {0x4F, 0x4F, edit(14) },  // End
    {0x4B, 0x4B, edit(29) },  // Left
    {0x4D, 0x4D, edit(28) },  // Right
    {0x52, 0x52, edit(18) },  // Insert
    {0x53, 0x53, edit(127)},  // Delete
    {0x73, 0x73, edit(2)  },  // Ctrl-Left
    {0x74, 0x74, edit(6)  },  // Ctrl-Right
    {0x75, 0x75, edit(5)  },  // Ctrl-End
    {0x48, 0x48, edit(30) },  // Up
    {0x50, 0x50, edit(31) },  // Down
    {0x77, 0x77, edit(12) },  // Ctrl-Home
    {0x76, 0x76, edit(26) },  // Ctrl-PgDn
    {0x03, 0x03, beeps    },  // Ctrl-2
    {0x0F, 0x0F, beeps    },  // Shift-Tab
    {0x49, 0x49, beeps    },  // PgUp
    {0x51, 0x51, beeps    },  // PgDn
    {0x72, 0x72, beeps    },  // Ctrl-PrtSc
    {0x78, 0x83, beeps    },  // Alt-1 to Alt-=
    {0x84, 0x84, beeps    },  // Ctrl-PgUp
    {0x54, 0x71, beeps    },  // Shift-, Ctrl-, Alt-F1 to F10
    {0x3B, 0x44, key_text },  // F1 to F10
    {0x85, 0x86, key_text },  // F11, F12
    {0x87, 0x8C, beeps    },  // Shift-, Ctrl-, Alt-F11 and F12
    {0x10, 0x19, beeps    },  // Alt-Q to Alt-P
    {0x1E, 0x26, beeps    },  // Alt-A to Alt-L
    {0x2C, 0x32, beeps    },  // Alt-Z to Alt-M
    {0x01, 0x02, nothing  },  // scan codes in no row
    {0x04, 0x0E, nothing  },
    {0x1A, 0x1D, nothing  },
    {0x27, 0x2B, nothing  },
    {0x33, 0x3A, nothing  },
    {0x45, 0x46, nothing  },
    {0x4A, 0x4A, nothing  },
    {0x4C, 0x4C, nothing  },
    {0x4E, 0x4E, nothing  },
    {0x8D, 0xFF, nothing  },
};
// clang-format on

TEST(KeyTable, TranslatesEveryExtendedKeyByItsScanCode) {
    for (const ExtendedCase& c : extended_cases) {
        for (int scan : {static_cast<int>(c.first), static_cast<int>(c.last)}) {
            const auto s = static_cast<std::uint8_t>(scan);
            SCOPED_TRACE("scan " + std::to_string(scan));
            EXPECT_EQ(translate_key({0, s}, false), c.expected);
            EXPECT_EQ(translate_key({0, s}, true), c.expected);
            EXPECT_EQ(translate_key({224, s}, true), c.expected);
            EXPECT_EQ(translate_key({240, s}, true), c.expected);
            // Without an enhanced keyboard 224 and 240 are characters like any other.
            EXPECT_EQ(translate_key({224, s}, false), typed(224));
            EXPECT_EQ(translate_key({240, s}, false), typed(240));
        }
    }
}

}  // namespace
