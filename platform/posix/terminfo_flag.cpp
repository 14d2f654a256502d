#include "platform/posix/terminfo_flag.h"

#if defined(TORVANEX_TERMINFO_LIBRARY)
#include <dlfcn.h>
#endif

// term.h defines macros named like ordinary words (columns, lines): keep it here.
#include <curses.h>
#include <term.h>

namespace {

// The terminfo calls the program makes. Typed after the system's own
// declarations, whichever parameters they take.
struct TerminfoCalls {
    decltype(&::setupterm) setupterm;
    decltype(&::set_curterm) set_curterm;
    decltype(&::del_curterm) del_curterm;
    decltype(&::tigetflag) tigetflag;
    decltype(&::tigetstr) tigetstr;
};

#if defined(TORVANEX_TERMINFO_LIBRARY)
// The library is opened by its name on the first question, not mapped by
// the loader at start: a run without a terminal (a scripted one) asks none
// and never loads it. The package declares the dependency on it.
template <typename Call> bool find(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

const TerminfoCalls* terminfo_calls() {
    static const TerminfoCalls* const calls = []() -> const TerminfoCalls* {
        static TerminfoCalls found{};
        void* library = ::dlopen(TORVANEX_TERMINFO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;  // as if no terminal type were known
        if (find(library, "setupterm", found.setupterm) &&
            find(library, "set_curterm", found.set_curterm) &&
            find(library, "del_curterm", found.del_curterm) &&
            find(library, "tigetflag", found.tigetflag) &&
            find(library, "tigetstr", found.tigetstr))
            return &found;
        return nullptr;
    }();
    return calls;
}
#else
const TerminfoCalls* terminfo_calls() {
    static const TerminfoCalls linked{::setupterm, ::set_curterm, ::del_curterm, ::tigetflag,
                                      ::tigetstr};
    return &linked;
}
#endif

const TerminfoCalls* loaded_calls = nullptr;  // while an entry is loaded

}  // namespace

char* terminfo_name(const char* name) { return const_cast<char*>(name); }

bool with_terminfo_entry(const std::string& term, const std::function<void()>& read) {
    const TerminfoCalls* calls = terminfo_calls();
    if (term.empty() || calls == nullptr)
        return false;
    int error = 0;
    // The current terminal is taken out (and put back after): setupterm
    // makes a new one.
    TERMINAL* saved = calls->set_curterm(nullptr);
    if (calls->setupterm(terminfo_name(term.c_str()), -1, &error) != OK) {
        calls->set_curterm(saved);
        return false;
    }
    loaded_calls = calls;
    read();
    loaded_calls = nullptr;
    TERMINAL* loaded = calls->set_curterm(saved);
    calls->del_curterm(loaded);
    return true;
}

bool terminfo_flag(const std::string& term, const char* capability) {
    bool set = false;
    with_terminfo_entry(term, [&] { set = terminfo_flag_of_entry(capability); });
    return set;
}

bool terminfo_flag_of_entry(const char* capability) {
    return loaded_calls != nullptr && loaded_calls->tigetflag(terminfo_name(capability)) > 0;
}

const char* terminfo_string_of_entry(const char* capability) {
    if (loaded_calls == nullptr)
        return nullptr;
    const char* value = loaded_calls->tigetstr(terminfo_name(capability));
    if (value == reinterpret_cast<const char*>(-1))
        return nullptr;  // not a string capability
    return value;
}

std::optional<bool> terminfo_has_string(const std::string& term, const char* capability) {
    bool has = false;
    if (!with_terminfo_entry(term, [&] {
            const char* value = terminfo_string_of_entry(capability);
            has = value != nullptr && *value != '\0';
        }))
        return std::nullopt;
    return has;
}
