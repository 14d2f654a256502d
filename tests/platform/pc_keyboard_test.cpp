/*
 * Checks how scan codes become the character and scan code pairs of the PC BIOS, first through
 * bios_key alone and then through a PcKeyboard fed by a ScanScript. A keyboard test queues events
 * on the script, drains the keyboard with typed and compares the pairs that come out with those
 * expected. Where a SeeingHandler is installed, it sees the raw bytes first and can keep one from
 * becoming a key. The script also counts sleeps, which tells a wait that blocked from one that
 * returned at once.
 */
#include "platform/web/pc_keyboard.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/printers.h"
#include "tests/support/scan_script.h"

namespace {

using namespace pc_keys;

// A key handler that records what it sees and swallows the codes it is told to.
struct SeeingHandler : KeyHandler {
    bool on_key(PcKey&) override { return false; }
    bool on_scan_code(std::uint8_t code, ShiftState shift) override {
        seen.push_back(code);
        shifts.push_back(shift);
        return code == swallow;
    }
    // Filled in step with shifts: one index gives a byte here and the shift state passed with it
    // there.
    std::vector<std::uint8_t> seen;
    std::vector<ShiftState> shifts;
    // A byte promotes to 0 to 255 and so never equals -1: by default nothing is swallowed.
    int swallow = -1;
};

// Asks key_waiting before each take_key and stops when the buffer is empty, so a second call
// returns only keys that came after the first.
std::vector<PcKey> typed(PcKeyboard& keyboard) {
    std::vector<PcKey> keys;
    while (keyboard.key_waiting())
        keys.push_back(keyboard.take_key());
    return keys;
}

}  // namespace

TEST(BiosKey, GivesThePairsOfTheBiosKeyboardService) {
    constexpr ShiftState plain{};
    constexpr ShiftState shift{true, false, false};
    constexpr ShiftState ctrl{false, true, false};
    constexpr ShiftState alt{false, false, true};
    constexpr ShiftState alt_gr{false, true, true};
    struct Case {
        const char* name;
        std::uint8_t code;
        bool extended;
        ShiftState shift;
        // Either a character code or one of ScanEvent's markers, such as no_character, foreign or
        // silent.
        int character;
        // An empty optional means the event yields no key at all, which differs from PcKey{0, 0},
        // the word Ctrl-Break puts in the buffer.
        std::optional<PcKey> pair;
    };
    // With Ctrl a letter gives its place in the alphabet: c is 3 and s is 19. A character of 0
    // marks an extended code, told apart by the second byte. The grey cursor keys have 0xE0 there
    // instead, while keypad Enter and the grey slash keep their character and carry 0xE0 as the
    // scan code. A release is the press code plus 0x80, so 0x9E is the A key going up.
    const Case cases[] = {
        {"a letter", 0x1E, false, plain, 'a', PcKey{'a', 0x1E}},
        {"its capital", 0x1E, false, shift, 'A', PcKey{'A', 0x1E}},
        {"a character of the layout on a US key", 0x1A, false, plain, 0x81, PcKey{0x81, 0x1A}},
        {"Ctrl-C: code 3", 0x2E, false, ctrl, 'c', PcKey{3, 0x2E}},
        {"Ctrl-S", 0x1F, false, ctrl, 's', PcKey{19, 0x1F}},
        {"Alt-P: an extended code", 0x19, false, alt, 'p', PcKey{0, 0x19}},
        {"Alt-1", 0x02, false, alt, '1', PcKey{0, 0x78}},
        {"AltGr's character", 0x10, false, alt_gr, '@', PcKey{'@', 0x10}},
        {"Enter", 0x1C, false, plain, ScanEvent::no_character, PcKey{13, 0x1C}},
        {"Ctrl-Enter", 0x1C, false, ctrl, ScanEvent::no_character, PcKey{10, 0x1C}},
        {"keypad Enter", 0x1C, true, plain, ScanEvent::no_character, PcKey{13, 0xE0}},
        {"Escape", 0x01, false, plain, ScanEvent::no_character, PcKey{27, 0x01}},
        {"Backspace", 0x0E, false, plain, ScanEvent::no_character, PcKey{8, 0x0E}},
        {"F1", 0x3B, false, plain, ScanEvent::no_character, PcKey{0, 0x3B}},
        {"Shift-F1", 0x3B, false, shift, ScanEvent::no_character, PcKey{0, 0x54}},
        {"F12", 0x58, false, plain, ScanEvent::no_character, PcKey{0, 0x86}},
        {"the grey Home", 0x47, true, plain, ScanEvent::no_character, PcKey{0xE0, 0x47}},
        {"Ctrl with the grey Right", 0x4D, true, ctrl, ScanEvent::no_character, PcKey{0xE0, 0x74}},
        {"the keypad's Home", 0x47, false, plain, ScanEvent::no_character, PcKey{0, 0x47}},
        {"the keypad's 7 with Num Lock", 0x47, false, plain, '7', PcKey{'7', 0x47}},
        {"the grey Delete", 0x53, true, plain, ScanEvent::no_character, PcKey{0xE0, 0x53}},
        {"the grey /, its character notwithstanding", 0x35, true, plain, '/', PcKey{'/', 0xE0}},
        {"Ctrl-Break: the empty word", 0x46, false, ctrl, ScanEvent::no_character, PcKey{0, 0}},
        {"Ctrl-PrtSc", 0x37, true, ctrl, ScanEvent::no_character, PcKey{0, 0x72}},
        {"PrtSc alone", 0x37, true, plain, ScanEvent::no_character, std::nullopt},
        {"a release", 0x9E, false, plain, ScanEvent::no_character, std::nullopt},
        {"a shift key", 0x2A, false, plain, ScanEvent::no_character, std::nullopt},
        {"Num Lock", 0x45, false, plain, ScanEvent::no_character, std::nullopt},
        {"a character the PC lacks", 0x12, false, plain, ScanEvent::foreign, std::nullopt},
        {"a dead key", 0x1A, false, plain, ScanEvent::silent, std::nullopt},
        {"the Brazilian and Japanese Ro key: its character, its own scan code", 0x73, false, plain,
         '/', PcKey{'/', 0x73}},
        {"the Japanese Yen key", 0x7D, false, shift, '|', PcKey{'|', 0x7D}},
        {"the Ro key without a character: not Ctrl-Left's (0, 0x73)", 0x73, false, plain,
         ScanEvent::no_character, std::nullopt},
        {"Ctrl-1, which has no code", 0x02, false, ctrl, '1', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bios_key(c.code, c.extended, c.shift, c.character), c.pair);
    }
}

TEST(PcKeyboard, KeysComeInOrderWhenTheProgramLooksAndAllThatCameAtOnce) {
    ScanScript script;
    // Six events are queued below, but releases type nothing, so three pairs come out.
    PcKeyboard keyboard(script);
    // Typed before the program looked (a paste, or keys before the start).
    script.arrived_now({press(0x03, '2'), release(0x03), press(0x08, '7'), release(0x08),
                        press(0x1C), release(0x1C)});
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{'2', 0x03}, {'7', 0x08}, {13, 0x1C}}));
    // Nothing there: the wait sleeps until the next key comes.
    script.after_sleep({press(0x1E, 'a')});
    // The buffer was drained above, so this wait has to sleep once, and the sleep delivers the
    // scripted key.
    keyboard.wait_for_key_or_wake();
    EXPECT_EQ(script.sleeps, 1);
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{'a', 0x1E}}));
    // A key already there ends the wait at once; so does a wake.
    script.arrived_now({press(0x1E, 'a')});
    keyboard.wait_for_key_or_wake();
    // Without this the key left in the buffer would end the next wait, and the wake would go
    // untested.
    keyboard.discard_typeahead();
    // The wake comes before the wait, so it has to be remembered; if it were lost, the wait would
    // sleep and the count would reach 2.
    keyboard.wake();
    keyboard.wait_for_key_or_wake();
    EXPECT_EQ(script.sleeps, 1);
    EXPECT_FALSE(keyboard.key_waiting()) << "the discarded key is gone";
}

TEST(PcKeyboard, TheHandlerSeesEveryByteWithTheShiftKeysAsTheyAreHeld) {
    ScanScript script;
    PcKeyboard keyboard(script);
    SeeingHandler handler;
    keyboard.set_key_handler(&handler);
    script.arrived_now({ctrl_down, press(0x2E, 'c'), ctrl_up, pause_key, break_key});
    // Thirteen bytes pass the handler but only Ctrl-C becomes a key; neither Pause nor Break adds
    // a pair.
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{3, 0x2E}}));
    // The first three bytes are Ctrl down, C down and Ctrl up, the next six are Pause, and the
    // last four are Break. The indexes used below count along this list: 5 is 0x45, 8 is 0xC5 and
    // 10 is 0x46.
    EXPECT_EQ(handler.seen, (std::vector<std::uint8_t>{0x1D, 0x2E, 0x9D, 0xE1, 0x1D, 0x45, 0xE1,
                                                       0x9D, 0xC5, 0xE0, 0x46, 0xE0, 0xC6}));
    // The Pause key's first bytes count as Ctrl held: its Num Lock is Ctrl-Num Lock.
    EXPECT_TRUE(handler.shifts[5].ctrl);
    // The 0x9D just before this byte has already let the Pause key's Ctrl go.
    EXPECT_FALSE(handler.shifts[8].ctrl);
    // Break without Ctrl held is Scroll Lock's own code: no Ctrl-Break word.
    EXPECT_FALSE(handler.shifts[10].ctrl);
}

TEST(PcKeyboard, AShiftKeyWhoseReleaseIsSwallowedDoesNotStick) {
    ScanScript script;
    PcKeyboard keyboard(script);
    SeeingHandler handler;
    // The press code 0x38 with its high bit set gives 0xB8.
    handler.swallow = 0xB8;  // the Alt key's release
    keyboard.set_key_handler(&handler);
    script.arrived_now({press(0x38), release(0x38), press(0x1E, 'a')});
    // If Alt were still counted as held, the A key would give the extended pair (0, 0x1E) instead
    // of its character.
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{'a', 0x1E}}));
    EXPECT_EQ(keyboard.shift_state(), ShiftState{});
}

TEST(PcKeyboard, SwallowedKeysPutNothingInTheBuffer) {
    ScanScript script;
    PcKeyboard keyboard(script);
    SeeingHandler handler;
    // Matches the press of the A key only, so the B key after it must still come through.
    handler.swallow = 0x1E;
    keyboard.set_key_handler(&handler);
    script.arrived_now({press(0x1E, 'a'), press(0x30, 'b')});
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{'b', 0x30}}));
}

TEST(PcKeyboard, AltWithTheKeypadsDigitsTypesThatCodeWhenAltGoesUp) {
    const ScanEvent alt_down = press(0x38);
    const ScanEvent alt_up = release(0x38);
    const auto digit = [](std::uint8_t code, char d) {
        return std::vector<ScanEvent>{press(code, d), release(code)};
    };
    struct Case {
        const char* name;
        std::vector<std::vector<ScanEvent>> keys;  // between Alt's press and its release
        std::vector<PcKey> typed;
    };
    const std::vector<ScanEvent> one = digit(0x4F, '1'), three = digit(0x51, '3'),
                                 zero = digit(0x52, '0'), two = digit(0x50, '2');
    // Digits add up in decimal while Alt is held: 3, 0, 2 makes 302, and 302 - 256 = 46. In the
    // fourth case Alt-A types its own pair at once and drops the pending 1, so the later 2 gives
    // code 2 and not 12.
    const Case cases[] = {
        {"Alt 1 3 0: character 130 with scan code 0", {one, three, zero}, {{130, 0}}},
        {"the value modulo 256: Alt 3 0 2 is 46", {three, zero, two}, {{46, 0}}},
        {"code 0 types nothing", {zero}, {}},
        {"a key between starts afresh: Alt 1, Alt-A, 2",
         {one, {press(0x1E, 'a')}, two},
         {{0, 0x1E}, {2, 0}}},
        {"the grey keys are no digits", {{ScanScript::event({0xE0, 0x4F})}}, {{0, 0x9F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script and keyboard for each case, so no half-typed code carries over.
        ScanScript script;
        PcKeyboard keyboard(script);
        // The groups are laid end to end between Alt's press and release, so a typed code can
        // appear only after the last event.
        std::vector<ScanEvent> events{alt_down};
        for (const auto& key : c.keys)
            events.insert(events.end(), key.begin(), key.end());
        events.push_back(alt_up);
        script.arrived_now(events);
        EXPECT_EQ(typed(keyboard), c.typed);
    }
    // Without Alt the keypad's digits are themselves.
    ScanScript script;
    // The digit comes before Alt goes down, so it is typed as itself, and an Alt press with no
    // digits adds nothing.
    PcKeyboard keyboard(script);
    script.arrived_now({press(0x4F, '1'), release(0x4F), alt_down, alt_up});
    EXPECT_EQ(typed(keyboard), (std::vector<PcKey>{{'1', 0x4F}}));
}
