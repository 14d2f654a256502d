// One boolean capability of a terminal type from the terminfo database.
#pragma once

#include <string>

// False when TERM is empty or unknown to the database, or the flag is absent.
bool terminfo_flag(const std::string& term, const char* capability);
