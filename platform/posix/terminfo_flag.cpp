#include "platform/posix/terminfo_flag.h"

// term.h defines macros named like ordinary words (columns, lines): keep it here.
#include <curses.h>
#include <term.h>

char* terminfo_name(const char* name) { return const_cast<char*>(name); }

bool with_terminfo_entry(const std::string& term, const std::function<void()>& read) {
    if (term.empty())
        return false;
    int error = 0;
    TERMINAL* saved = cur_term;
    if (setupterm(terminfo_name(term.c_str()), -1, &error) != OK) {
        set_curterm(saved);
        return false;
    }
    read();
    TERMINAL* loaded = cur_term;
    set_curterm(saved);
    del_curterm(loaded);
    return true;
}

bool terminfo_flag(const std::string& term, const char* capability) {
    bool set = false;
    with_terminfo_entry(term, [&] { set = tigetflag(terminfo_name(capability)) > 0; });
    return set;
}

std::optional<bool> terminfo_has_string(const std::string& term, const char* capability) {
    bool has = false;
    if (!with_terminfo_entry(term, [&] {
            const char* value = tigetstr(terminfo_name(capability));
            has = value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
        }))
        return std::nullopt;
    return has;
}
