// Capabilities of a terminal type from the terminfo database.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Runs `read` with TERM's entry loaded as libtinfo's current terminal (only
// read: nothing is asked of a terminal), then puts back the terminal that was
// current; false, without running it, when TERM is empty or unknown.
bool with_terminfo_entry(const std::string& term, const std::function<void()>& read);

// A name for the terminfo calls, whose parameters some systems declare
// `char*` and others `const char*` (none writes through them).
char* terminfo_name(const char* name);

// Within with_terminfo_entry's `read`: the loaded entry's flag, and its
// string capability (nullptr where it has none).
bool terminfo_flag_of_entry(const char* capability);
const char* terminfo_string_of_entry(const char* capability);

// False when TERM is empty or unknown to the database, or the flag is absent.
bool terminfo_flag(const std::string& term, const char* capability);
// Whether the entry has a string capability; nullopt when TERM is empty or
// unknown to the database, so that the caller can keep its own assumption.
std::optional<bool> terminfo_has_string(const std::string& term, const char* capability);
