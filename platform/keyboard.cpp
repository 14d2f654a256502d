/*
 * Raises handler events for the bound pause and printer-echo pairs; true means the key is
 * swallowed.
 */
#include "platform/keyboard.h"

namespace {
constexpr PcKey ctrl_prtsc{0, 0x72};
}  // namespace

bool hand_over_pair(KeyHandler& handler, PcKey& key, const PairBindings& bindings) {
    if (key == bindings.pause) {
        handler.on_event(KeyHandler::Event::pause);
        return true;
    }
    if (key == bindings.printer_echo) {
        handler.on_event(KeyHandler::Event::printer_echo);
        // Unlike pause, this key still goes to on_key, rewritten for the caller too.
        key = ctrl_prtsc;
    }
    return handler.on_key(key);
}
