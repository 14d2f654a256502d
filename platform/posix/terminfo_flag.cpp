#include "platform/posix/terminfo_flag.h"

// term.h defines macros named like ordinary words (columns, lines): keep it here.
#include <curses.h>
#include <term.h>

bool terminfo_flag(const std::string& term, const char* capability) {
    if (term.empty())
        return false;
    int error = 0;
    // No descriptor: the entry is only read, nothing is asked of a terminal.
    TERMINAL* saved = cur_term;
    if (setupterm(term.c_str(), -1, &error) != OK) {
        set_curterm(saved);
        return false;
    }
    int value = tigetflag(capability);
    TERMINAL* loaded = cur_term;
    set_curterm(saved);
    del_curterm(loaded);
    return value > 0;
}
