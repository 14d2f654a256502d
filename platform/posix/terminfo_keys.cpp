#include "platform/posix/terminfo_keys.h"

#include "platform/posix/terminfo_flag.h"

// term.h defines macros named like ordinary words (columns, lines): keep it here.
#include <curses.h>
#include <term.h>

namespace {

// The capabilities of the keys the program uses, with each key's PC pair.
// Shifted and other modified F keys are left out: what terminfo numbers
// F13 and above differs between terminals, and the built-in table knows them.
struct KeyCapability {
    const char* name;
    PcKey key;
};
// clang-format off
constexpr KeyCapability key_capabilities[] = {
    {"kcuu1", {0xE0, 0x48}}, {"kcud1", {0xE0, 0x50}}, {"kcub1", {0xE0, 0x4B}},
    {"kcuf1", {0xE0, 0x4D}}, {"khome", {0xE0, 0x47}}, {"kend", {0xE0, 0x4F}},
    {"kich1", {0xE0, 0x52}}, {"kdch1", {0xE0, 0x53}}, {"kpp", {0xE0, 0x49}},
    {"knp", {0xE0, 0x51}},   {"kf1", {0x00, 0x3B}},   {"kf2", {0x00, 0x3C}},
    {"kf3", {0x00, 0x3D}},   {"kf4", {0x00, 0x3E}},   {"kf5", {0x00, 0x3F}},
    {"kf6", {0x00, 0x40}},   {"kf7", {0x00, 0x41}},   {"kf8", {0x00, 0x42}},
    {"kf9", {0x00, 0x43}},   {"kf10", {0x00, 0x44}},  {"kf11", {0x00, 0x85}},
    {"kf12", {0x00, 0x86}},  {"kcbt", {0x00, 0x0F}},  {"kent", {0x0D, 0xE0}},
    // xterm's extended names for the Ctrl forms of the cursor block.
    {"kLFT5", {0xE0, 0x73}}, {"kRIT5", {0xE0, 0x74}}, {"kEND5", {0xE0, 0x75}},
    {"kHOM5", {0xE0, 0x77}}, {"kPRV5", {0xE0, 0x84}}, {"kNXT5", {0xE0, 0x76}},
};
// clang-format on

}  // namespace

std::vector<TerminfoKey> terminfo_keys(const std::string& term) {
    std::vector<TerminfoKey> keys;
    with_terminfo_entry(term, [&] {
        for (const KeyCapability& capability : key_capabilities) {
            char* sequence = tigetstr(terminfo_name(capability.name));
            if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1))
                continue;
            // Single bytes stay the control keys (and the erase key) they are.
            if (sequence[0] != '\x1b' || sequence[1] == '\0')
                continue;
            keys.push_back(TerminfoKey{sequence, capability.key});
        }
    });
    return keys;
}
