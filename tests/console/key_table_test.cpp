// What each key of the PC keyboard does to a line being edited: every row of
// the key table, pressed in the middle of a line in insert mode, so that a
// key bound to the wrong action, or to none, shows in the line, the cursor,
// the insert mode, the beeps or the way the line ends.
#include <string>
#include <vector>

#include "console/key_table.h"
#include "tests/console/editor_fixture.h"

namespace {

// "ab cd ef" with the cursor on the "d" (index 4), in insert mode.
const std::string start_line = "ab cd ef";

// How one call of read_line came out: the script ran dry while the editor still waited, the call
// returned, or a ProcessExit ended the program.
enum class Ending { waits, enter, stop };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Ending. A failed comparison of endings then reads in words.
void PrintTo(Ending ending, std::ostream* out) {
    *out << (ending == Ending::waits   ? "waits for the next key"
             : ending == Ending::enter ? "returns the line"
                                       : "stops the program");
}

// The state after the key under test. The defaults describe a key that does nothing to the start
// line, so an expected outcome needs values only up to the last member that differs. The constants
// below fill the members by position, which ties them to this order.
struct Outcome {
    std::string line = start_line;
    int cursor = 4;
    bool insert_mode = true;
    int beeps = 0;
    Ending ending = Ending::waits;
    bool labels = false;  // the key labels are shown
};

// A move keeps the text but switches insert mode off, hence the false. Beeps, ending and labels
// keep their defaults.
Outcome moved_to(int cursor) { return {start_line, cursor, false}; }
// The character goes in at index 4, between "ab c" and "d ef", and the cursor steps to 5. Insert
// mode stays on through the default.
Outcome inserted(std::uint8_t character) {
    return {"ab c" + std::string(1, static_cast<char>(character)) + "d ef", 5};
}

const Outcome unchanged{};
// A refused key costs one beep and, unlike a move, leaves insert mode on.
const Outcome beeped{start_line, 4, true, 1};
// The cursor starts inside "cd", whose first character has index 3.
const Outcome word_left = moved_to(3);
// The next word, "ef", begins at index 6.
const Outcome word_right = moved_to(6);
const Outcome home = moved_to(0);
// One past the last character, as the line has 8.
const Outcome end = moved_to(8);
const Outcome left = moved_to(3);
const Outcome right = moved_to(5);
// The cursor stays at 4; only insert mode changes.
const Outcome insert_off = moved_to(4);
// The 4 characters before the cursor stay, which puts the cursor at the end of the line. Erasing
// ends insert mode, whereas Backspace, Delete and Tab keep it.
const Outcome erased_to_end{"ab c", 4, false};
const Outcome erased_line{"", 0, false};
// The "c" at index 3 goes, and the cursor steps back from 4 to 3.
const Outcome backspaced{"ab d ef", 3, true};
// The "d" at index 4 goes and the cursor stays, now on the blank that followed it.
const Outcome deleted{"ab c ef", 4, true};
// From index 4 it takes 4 blanks to reach 8, and in insert mode they push "d ef" along.
const Outcome tabbed{"ab c    d ef", 8, true};  // to the next multiple of 8 characters
const Outcome labels_shown{start_line, 4, true, 0, Ending::waits, true};
// Enter puts the editor's cursor behind the 8 characters and ends insert mode, although the key
// was pressed at index 4.
const Outcome entered{start_line, 8, false, 0, Ending::enter};
// A stop leaves the line and cursor as Enter does; only the way read_line ends tells the two
// apart.
const Outcome stopped{start_line, 8, false, 0, Ending::stop};

// Tries one key per call on a line built up from nothing, so that a test can run through hundreds
// of keys without one affecting the next.
class KeyTable : public Editor {
  protected:
    // Types the start line, brings the cursor to the "d", switches insert mode on and presses the
    // key as the last stroke. It then runs read_line and compares what the editor, the display and
    // the screen record hold.
    void expect_outcome(PcKey key, bool enhanced, const Outcome& expected) {
        reset_all_records();
        // A new keyboard drops strokes that an earlier key left unread. It has to come before the
        // enhanced flag is set, since the assignment would overwrite the flag.
        keyboard = MemoryKeyboard{};
        keyboard.enhanced_keyboard = enhanced;
        display.beeps = 0;
        init_screen();
        script({typed(start_line), pressed(home_key)});
        // Four steps from index 0 over "ab c" reach the "d".
        for (int i = 0; i < 4; ++i)
            script({pressed(right_key)});
        // Insert follows the moves because each of them would switch insert mode off again. The
        // tested key comes last, so one that does not end the line leaves the editor waiting on an
        // empty script.
        script({pressed(insert_key), pressed(key)});
        // This value stands when ScriptExhausted is caught: the key was handled and read_line
        // asked for another.
        Ending ending = Ending::waits;
        try {
            read_line();
            ending = Ending::enter;
        } catch (const ScriptExhausted&) {
        } catch (const ProcessExit& exit) {
            // A stop is an orderly end, with exit code 0 and the break message as the recorded
            // error. An exit for another reason fails here, though its ending would also read as a
            // stop.
            EXPECT_EQ(exit.exit_code, 0);
            EXPECT_EQ(run_state().error, break_message);
            ending = Ending::stop;
        }
        // The line is read from the editor's record, which still holds it after read_line has
        // thrown.
        EXPECT_EQ(line(), expected.line);
        EXPECT_EQ(line_editor().cursor, expected.cursor);
        EXPECT_EQ(line_editor().insert_mode, expected.insert_mode);
        EXPECT_EQ(display.beeps, expected.beeps);
        EXPECT_EQ(ending, expected.ending);
        EXPECT_EQ(text_screen().label_row_on, expected.labels);
    }
};

// Both codes appear in decimal, while the tables write scan codes in hexadecimal: scan 0x35 shows
// as 53.
std::string describe(PcKey key, bool enhanced) {
    return "character " + std::to_string(key.character) + ", scan " + std::to_string(key.scan) +
           (enhanced ? ", enhanced keyboard" : "");
}

// Character codes 1 to 31 (with a typical scan code) and the pair (0, 0).
struct ControlKey {
    const char* name;
    PcKey key;
    Outcome outcome;
};
// clang-format off
const ControlKey control_keys[] = {
    {"Ctrl-Break as the BIOS stores it", {0, 0x00},  stopped      },
    {"Ctrl-A",                           {1, 0x1E},  inserted(1)  },
    {"Ctrl-B",                           {2, 0x30},  word_left    },
    {"Ctrl-C",                           {3, 0x2E},  stopped      },
    {"Ctrl-D",                           {4, 0x20},  inserted(4)  },
    {"Ctrl-E",                           {5, 0x12},  erased_to_end},
    {"Ctrl-F",                           {6, 0x21},  word_right   },
    {"Ctrl-G",                           {7, 0x22},  beeped       },
    {"Backspace",                        {8, 0x0E},  backspaced   },
    {"Tab",                              {9, 0x0F},  tabbed       },
    {"Ctrl-Enter",                       {10, 0x1C}, insert_off   },
    {"Ctrl-K",                           {11, 0x25}, home         },
    {"Ctrl-L",                           {12, 0x26}, beeped       },
    {"Enter",                            {13, 0x1C}, entered      },
    {"Ctrl-N",                           {14, 0x31}, end          },
    {"Ctrl-O",                           {15, 0x18}, inserted(15) },
    {"Ctrl-P",                           {16, 0x19}, inserted(16) },
    {"Ctrl-Q",                           {17, 0x10}, inserted(17) },
    {"Ctrl-R",                           {18, 0x13}, insert_off   },
    {"Ctrl-S",                           {19, 0x1F}, inserted(19) },
    {"Ctrl-T",                           {20, 0x14}, labels_shown },
    {"Ctrl-U",                           {21, 0x16}, erased_line  },
    {"Ctrl-V",                           {22, 0x2F}, inserted(22) },
    {"Ctrl-W",                           {23, 0x11}, inserted(23) },
    {"Ctrl-X",                           {24, 0x2D}, inserted(24) },
    {"Ctrl-Y",                           {25, 0x15}, inserted(25) },
    {"Ctrl-Z",                           {26, 0x2C}, inserted(26) },
    {"Esc",                              {27, 0x01}, erased_line  },
    {"Ctrl-backslash",                   {28, 0x2B}, right        },
    {"Ctrl-]",                           {29, 0x1B}, left         },
    {"Ctrl-^",                           {30, 0x07}, beeped       },
    {"Ctrl-_",                           {31, 0x0C}, beeped       },
};
// clang-format on

TEST_F(KeyTable, EachControlCharacterActsOnTheLineOnEitherKeyboard) {
    for (bool enhanced : {false, true}) {
        for (const ControlKey& c : control_keys) {
            SCOPED_TRACE(std::string(c.name) + ": " + describe(c.key, enhanced));
            expect_outcome(c.key, enhanced, c.outcome);
        }
    }
}

TEST_F(KeyTable, RedirectedInputsControlCharactersMeanWhatTheKeysMean) {
    // A byte 1 to 31 of a redirected standard input goes through the same
    // table as the key that types it.
    for (const ControlKey& c : control_keys) {
        // The pair (0, 0) has no character code, so there is no byte to compare it with.
        if (c.key.character == 0)
            continue;
        SCOPED_TRACE(c.name);
        // Compares the translated actions directly, without editing a line. Checking both keyboard
        // kinds shows that the flag makes no difference to these codes.
        EXPECT_EQ(translate_control_code(c.key.character), translate_key(c.key, true));
        EXPECT_EQ(translate_control_code(c.key.character), translate_key(c.key, false));
    }
}

TEST_F(KeyTable, EveryOtherCharacterIsTypedButTheDiscardedAndTheExtendedMarks) {
    for (bool enhanced : {false, true}) {
        // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would
        // not end.
        for (int code = 32; code <= 255; ++code) {
            const PcKey key{static_cast<std::uint8_t>(code), 0x35};
            SCOPED_TRACE(describe(key, enhanced));
            // 253 is dropped; on an enhanced keyboard 224 and 240 mark an
            // extended key, and scan 0x35 is no key of the table.
            const bool dropped = code == 253 || (enhanced && (code == 224 || code == 240));
            // A dropped code must leave all of the defaults in place, without even a beep.
            expect_outcome(key, enhanced, dropped ? unchanged : inserted(key.character));
        }
    }
    // Extended keys always come with their scan code; 224 and 240 without one
    // are the characters themselves, as a typed alpha or identity sign arrives.
    expect_outcome({224, 0}, true, inserted(224));
    expect_outcome({240, 0}, true, inserted(240));
}

// Extended keys by scan code: each range of scan codes, at both of its ends.
struct ExtendedKey {
    const char* name;
    // Both ends belong to the range, and a single key has the same code twice. Only the ends are
    // pressed: for 0x78 to 0x83 these are 0x78 and 0x83.
    std::uint8_t first;
    std::uint8_t last;
    Outcome outcome;
};
// clang-format off
const ExtendedKey extended_keys[] = {
    {"Home",                            0x47, 0x47, home         },
    {"End",                             0x4F, 0x4F, end          },
    {"Left",                            0x4B, 0x4B, left         },
    {"Right",                           0x4D, 0x4D, right        },
    {"Insert",                          0x52, 0x52, insert_off   },
    {"Delete",                          0x53, 0x53, deleted      },
    {"Ctrl-Left",                       0x73, 0x73, word_left    },
    {"Ctrl-Right",                      0x74, 0x74, word_right   },
    {"Ctrl-End",                        0x75, 0x75, erased_to_end},
    {"Up",                              0x48, 0x48, beeped       },
    {"Down",                            0x50, 0x50, beeped       },
    {"Ctrl-Home",                       0x77, 0x77, beeped       },
    {"Ctrl-PgDn",                       0x76, 0x76, beeped       },
    {"Ctrl-2",                          0x03, 0x03, beeped       },
    {"Shift-Tab",                       0x0F, 0x0F, beeped       },
    {"PgUp",                            0x49, 0x49, beeped       },
    {"PgDn",                            0x51, 0x51, beeped       },
    {"Ctrl-PrtSc",                      0x72, 0x72, beeped       },
    {"Alt-1 to Alt-=",                  0x78, 0x83, beeped       },
    {"Ctrl-PgUp",                       0x84, 0x84, beeped       },
    {"Shift-, Ctrl-, Alt-F1 to F10",    0x54, 0x71, beeped       },
    {"F1 to F10: their text is empty",  0x3B, 0x44, unchanged    },
    {"F11, F12",                        0x85, 0x86, unchanged    },
    {"Shift-, Ctrl-, Alt-F11 and F12",  0x87, 0x8C, beeped       },
    {"Alt-Q to Alt-P",                  0x10, 0x19, beeped       },
    {"Alt-A to Alt-L",                  0x1E, 0x26, beeped       },
    {"Alt-Z to Alt-M",                  0x2C, 0x32, beeped       },
    {"scan codes in no row",            0x01, 0x02, unchanged    },
    {"",                                0x04, 0x0E, unchanged    },
    {"",                                0x1A, 0x1D, unchanged    },
    {"",                                0x27, 0x2B, unchanged    },
    {"",                                0x33, 0x3A, unchanged    },
    {"",                                0x45, 0x46, unchanged    },
    {"",                                0x4A, 0x4A, unchanged    },
    {"",                                0x4C, 0x4C, unchanged    },
    {"",                                0x4E, 0x4E, unchanged    },
    {"",                                0x8D, 0xFF, unchanged    },
};
// clang-format on

TEST_F(KeyTable, EachExtendedKeyActsOnTheLineByItsScanCode) {
    for (const ExtendedKey& c : extended_keys) {
        for (std::uint8_t scan : {c.first, c.last}) {
            SCOPED_TRACE(std::string(c.name) + ", scan " + std::to_string(scan));
            // Character 0 marks an extended key on either keyboard, while 224 and 240 do so on an
            // enhanced one only.
            expect_outcome({0, scan}, false, c.outcome);
            expect_outcome({0, scan}, true, c.outcome);
            expect_outcome({224, scan}, true, c.outcome);
            expect_outcome({240, scan}, true, c.outcome);
            // Without an enhanced keyboard 224 and 240 are characters like any other.
            expect_outcome({224, scan}, false, inserted(224));
            expect_outcome({240, scan}, false, inserted(240));
        }
    }
}

}  // namespace
