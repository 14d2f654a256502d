// A keyboard that has only (character code, scan code) pairs, a terminal's,
// has no Pause key and no Ctrl+PrtSc: keys of its own stand for them.
#pragma once

#include "platform/keyboard.h"

// Which pairs of a keyboard that has only pairs stand for the PC's event
// keys: that keyboard's own choice (the terminal's: Ctrl-S and Alt-P).
struct PairBindings {
    PcKey pause;
    PcKey printer_echo;
};

// Hands one pair to the handler, a bound pair as its event: the pause key
// goes no further; the printer-echo key goes on as the PC's Ctrl+PrtSc, as
// on the PC. Returns true when the key is swallowed.
bool hand_over_pair(KeyHandler& handler, PcKey& key, const PairBindings& bindings);
