// What a terminal answers to the program's start-up queries: the cursor
// position (row 1, column 1) and the primary device attributes (a VT220 with
// colour); as tmux, the secondary device attributes too. The cursor style
// query has no answer. Asked about synchronized updates (DECRQM 2026), it
// says it does not know the mode (0, as libvterm does), tmux says nothing;
// a terminal that has them says the mode is reset (2).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The answers to the queries in `received` after `answered`, in order, which
// then moves past the last of them.
std::string terminal_answers(std::string_view received, std::size_t& answered, bool tmux = false,
                             bool synchronized_updates = false);
