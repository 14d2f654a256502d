/*
 * Turns bound pairs into handler events and passes the rest to on_key.
 */
#include "platform/pc/pair_bindings.h"

#include "platform/pc/pc_keys.h"

bool hand_over_pair(KeyHandler& handler, PcKey& key, const PairBindings& bindings) {
    if (key == bindings.pause) {
        handler.on_event(KeyHandler::Event::pause);
        return true;
    }
    if (key == bindings.printer_echo) {
        handler.on_event(KeyHandler::Event::printer_echo);
        // Rewrites the caller's key too, to {0, 0x72}.
        key = *pc_key_pair(pc_scan::keypad_star, true, KeyForm::ctrl);  // Ctrl+PrtSc
    }
    return handler.on_key(key);
}
