#include "platform/posix/terminfo_keys.h"

#include "platform/pc/pc_keys.h"
#include "platform/posix/terminfo_flag.h"

namespace {

// The capabilities of the keys the program uses, with each key's PC pair.
// Shifted and other modified F keys are left out: what terminfo numbers
// F13 and above differs between terminals, and the built-in table knows them.
struct KeyCapability {
    const char* name;
    std::uint8_t scan;
    bool extended;  // a grey key: after 0xE0
    KeyForm form = KeyForm::plain;
};
constexpr KeyCapability key_capabilities[] = {
    {"kcuu1", pc_scan::up, true},
    {"kcud1", pc_scan::down, true},
    {"kcub1", pc_scan::left, true},
    {"kcuf1", pc_scan::right, true},
    {"khome", pc_scan::home, true},
    {"kend", pc_scan::end, true},
    {"kich1", pc_scan::insert, true},
    {"kdch1", pc_scan::del, true},
    {"kpp", pc_scan::page_up, true},
    {"knp", pc_scan::page_down, true},
    {"kf1", pc_scan::f1, false},
    {"kf2", pc_scan::f1 + 1, false},
    {"kf3", pc_scan::f1 + 2, false},
    {"kf4", pc_scan::f1 + 3, false},
    {"kf5", pc_scan::f1 + 4, false},
    {"kf6", pc_scan::f1 + 5, false},
    {"kf7", pc_scan::f1 + 6, false},
    {"kf8", pc_scan::f1 + 7, false},
    {"kf9", pc_scan::f1 + 8, false},
    {"kf10", pc_scan::f1 + 9, false},
    {"kf11", pc_scan::f11, false},
    {"kf12", pc_scan::f12, false},
    {"kcbt", pc_scan::tab, false, KeyForm::shift},
    {"kent", pc_scan::enter, true},
    // xterm's extended names for the Ctrl forms of the cursor block.
    {"kLFT5", pc_scan::left, true, KeyForm::ctrl},
    {"kRIT5", pc_scan::right, true, KeyForm::ctrl},
    {"kEND5", pc_scan::end, true, KeyForm::ctrl},
    {"kHOM5", pc_scan::home, true, KeyForm::ctrl},
    {"kPRV5", pc_scan::page_up, true, KeyForm::ctrl},
    {"kNXT5", pc_scan::page_down, true, KeyForm::ctrl},
};

}  // namespace

std::vector<TerminfoKey> terminfo_keys(const std::string& term) {
    std::vector<TerminfoKey> keys;
    with_terminfo_entry(term, [&] {
        for (const KeyCapability& capability : key_capabilities) {
            const char* sequence = terminfo_string_of_entry(capability.name);
            if (sequence == nullptr)
                continue;
            // Single bytes stay the control keys (and the erase key) they are.
            if (sequence[0] != '\x1b' || sequence[1] == '\0')
                continue;
            if (std::optional<PcKey> key =
                    pc_key_pair(capability.scan, capability.extended, capability.form))
                keys.push_back(TerminfoKey{sequence, *key});
        }
    });
    return keys;
}
