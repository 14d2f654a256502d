#include "platform/web/pc_keyboard.h"

#include "platform/platform.h"

void PcKeyboard::arrive(const ScanEvent& event) {
    for (std::uint8_t i = 0; i < event.count; ++i)
        if (std::optional<PcKey> key = reader_.read(event.codes[i], event.character, handler_))
            typeahead_.push_back(*key);
    // A character the PC cannot show is not typed, and the user hears so.
    if (reader_.take_refusal())
        if (Display* display = platform().display)
            display->beep();
}

void PcKeyboard::arrive_all() {
    ScanEvent event;
    while (source_.next(event))
        arrive(event);
}

bool PcKeyboard::key_waiting() {
    arrive_all();
    return !typeahead_.empty();
}

PcKey PcKeyboard::take_key() {
    arrive_all();
    if (typeahead_.empty())
        return {};
    PcKey key = typeahead_.front();
    typeahead_.pop_front();
    return key;
}

// Keys pressed before this moment are typed ahead too: they pass the handler
// first and are dropped with the rest.
void PcKeyboard::discard_typeahead() {
    arrive_all();
    typeahead_.clear();
}

void PcKeyboard::wait_for_key_or_wake() {
    if (woken_) {
        woken_ = false;
        return;
    }
    if (!typeahead_.empty() || source_.any())
        return;
    source_.sleep(false);
}

void PcKeyboard::wait_for_wake() {
    for (;;) {
        arrive_all();
        if (woken_) {
            woken_ = false;
            return;
        }
        source_.sleep(true);
    }
}
