// The key strings of the terminal's terminfo entry, for the key decoder.
#pragma once

#include <string>
#include <vector>

#include "platform/posix/key_decoder.h"

// The key strings terminfo gives for TERM (cursor block, F1-F12, Shift-Tab,
// keypad Enter), as far as they are escape sequences; empty when TERM is
// unknown. Leaves libtinfo's current terminal as it found it.
std::vector<TerminfoKey> terminfo_keys(const std::string& term);
