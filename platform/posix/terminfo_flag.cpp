#include "platform/posix/terminfo_flag.h"

// term.h defines macros named like ordinary words (columns, lines): keep it here.
#include <curses.h>
#include <term.h>

namespace {

// Runs `read` on TERM's entry; nullopt when there is none. Leaves libtinfo's
// current terminal as it found it.
template <typename Read>
auto with_entry(const std::string& term, Read read) -> std::optional<decltype(read())> {
    if (term.empty())
        return std::nullopt;
    int error = 0;
    // No descriptor: the entry is only read, nothing is asked of a terminal.
    TERMINAL* saved = cur_term;
    if (setupterm(term.c_str(), -1, &error) != OK) {
        set_curterm(saved);
        return std::nullopt;
    }
    auto value = read();
    TERMINAL* loaded = cur_term;
    set_curterm(saved);
    del_curterm(loaded);
    return value;
}

}  // namespace

bool terminfo_flag(const std::string& term, const char* capability) {
    return with_entry(term, [&] { return tigetflag(capability) > 0; }).value_or(false);
}

std::optional<bool> terminfo_has_string(const std::string& term, const char* capability) {
    return with_entry(term, [&] {
        const char* value = tigetstr(capability);
        return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
    });
}
