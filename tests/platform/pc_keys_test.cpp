/*
 * Checks the two lookups that other key code builds on: us_scan_code, from a character to its key,
 * and pc_key_pair, from a key and a form to the pair it types. The first test sends characters
 * there and back, the second makes sure that forms needed by a terminal's decoder exist, and the
 * last pins single pairs, including keys that have none.
 */
#include "platform/pc/pc_keys.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

// The US layout's characters come back from the keys the table names: each
// is its key's plain or shifted character, and the main block's key where the
// keypad has the same sign.
TEST(PcKeys, EachPrintableCharacterHasTheMainBlockKeyThatTypesIt) {
    for (int c = 0x20; c <= 0x7E; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        const std::uint8_t scan = us_scan_code(static_cast<char>(c));
        const std::optional<PcKey> plain = pc_key_pair(scan, false, KeyForm::plain);
        const std::optional<PcKey> shifted = pc_key_pair(scan, false, KeyForm::shift);
        // One of the two forms has to carry the character: for 'A' it is the shifted form of the
        // key that types 'a' plain.
        EXPECT_TRUE((plain && plain->character == c) || (shifted && shifted->character == c));
        EXPECT_EQ(plain->scan, scan);
    }
    struct Case {
        char character;
        std::uint8_t scan;
    };
    // The loop above would also accept 0x47 for '7', since that keypad key types '7' when shifted.
    // These cases settle which key is meant, here 0x08.
    for (Case c : {Case{' ', 0x39}, Case{'*', 0x09}, Case{'+', 0x0D}, Case{'-', 0x0C},
                   Case{'.', 0x34}, Case{'/', 0x35}, Case{'7', 0x08}, Case{'\\', 0x2B}}) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(us_scan_code(c.character), c.scan);
    }
}

// A terminal's decoder takes these forms as given: a missing one would come
// out as the empty pair, which is Ctrl-Break.
TEST(PcKeys, TheKeysATerminalNamesHaveEveryForm) {
    struct Key {
        std::uint8_t scan;
        bool extended;
    };
    std::vector<Key> keys = {{pc_scan::tab, false},    {pc_scan::enter, false},
                             {pc_scan::enter, true},   {pc_scan::backspace, false},
                             {pc_scan::escape, false}, {pc_scan::f11, false},
                             {pc_scan::f12, false}};
    // F1 to F10 have consecutive codes; F11 and F12 lie apart and are listed above.
    for (std::uint8_t scan = pc_scan::f1; scan < pc_scan::f1 + 10; ++scan)
        keys.push_back({scan, false});
    for (std::uint8_t scan :
         {pc_scan::home, pc_scan::up, pc_scan::page_up, pc_scan::left, pc_scan::right, pc_scan::end,
          pc_scan::down, pc_scan::page_down, pc_scan::insert, pc_scan::del})
        keys.push_back({scan, true});
    for (const Key& key : keys)
        for (KeyForm form : {KeyForm::plain, KeyForm::shift, KeyForm::ctrl, KeyForm::alt}) {
            SCOPED_TRACE(testing::Message() << int{key.scan} << key.extended << int(form));
            const std::optional<PcKey> pair = pc_key_pair(key.scan, key.extended, form);
            // Stops the test here, because the next line reads through the optional.
            ASSERT_TRUE(pair);
            EXPECT_NE(*pair, (PcKey{0, 0}));
        }
    for (int c = 0x20; c <= 0x7E; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        EXPECT_TRUE(pc_key_pair(us_scan_code(static_cast<char>(c)), false, KeyForm::alt));
    }
}

TEST(PcKeys, TheGreyKeysCarryTheirPrefixAsTheirCharacter) {
    // One scan code, 0x47, with three results: 0xE0 for the grey key, 0 for the keypad key and '7'
    // for the keypad key with Shift.
    EXPECT_EQ(pc_key_pair(pc_scan::home, true, KeyForm::plain), (PcKey{0xE0, 0x47}));
    EXPECT_EQ(pc_key_pair(pc_scan::home, false, KeyForm::plain), (PcKey{0x00, 0x47}));
    EXPECT_EQ(pc_key_pair(pc_scan::home, false, KeyForm::shift), (PcKey{'7', 0x47}));
    EXPECT_EQ(pc_key_pair(pc_scan::enter, true, KeyForm::plain), (PcKey{0x0D, 0xE0}));
    EXPECT_EQ(pc_key_pair(pc_scan::keypad_star, true, KeyForm::ctrl), (PcKey{0x00, 0x72}));
    // PrtSc has a pair with Ctrl but none alone, so callers must be ready for an empty result.
    EXPECT_EQ(pc_key_pair(pc_scan::keypad_star, true, KeyForm::plain), std::nullopt);
    EXPECT_EQ(pc_key_pair(pc_scan::ctrl, false, KeyForm::plain), std::nullopt);
    EXPECT_EQ(pc_key_pair(0x59, false, KeyForm::plain), std::nullopt);
}

}  // namespace
