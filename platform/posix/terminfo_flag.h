// Capabilities of a terminal type from the terminfo database.
#pragma once

#include <optional>
#include <string>

// False when TERM is empty or unknown to the database, or the flag is absent.
bool terminfo_flag(const std::string& term, const char* capability);
// Whether the entry has a string capability; nullopt when TERM is empty or
// unknown to the database, so that the caller can keep its own assumption.
std::optional<bool> terminfo_has_string(const std::string& term, const char* capability);
