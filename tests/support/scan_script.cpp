/*
 * Plays a test's scripted key events to the keyboard backend. Batches wait in script_; each sleep
 * moves the front one to arrived_, from which next() hands out single events in order.
 */
#include "tests/support/scan_script.h"

#include "platform/memory/memory_keyboard.h"

ScanEvent ScanScript::event(std::initializer_list<std::uint8_t> codes, int character) {
    ScanEvent event;
    for (std::uint8_t code : codes)
        event.codes[event.count++] = code;
    event.character = character;
    return event;
}

void ScanScript::arrived_now(std::vector<ScanEvent> batch) {
    arrived_.insert(arrived_.end(), batch.begin(), batch.end());
}

void ScanScript::after_sleep(std::vector<ScanEvent> batch) { script_.push_back(std::move(batch)); }

bool ScanScript::next(ScanEvent& event) {
    if (arrived_.empty())
        return false;
    event = arrived_.front();
    arrived_.pop_front();
    return true;
}

void ScanScript::sleep(bool /*paused*/) {
    // Counted before the check, so the sleep that finds the script empty counts too. The exception
    // then ends a wait that nothing would satisfy.
    ++sleeps;
    if (script_.empty())
        throw ScriptExhausted();
    arrived_now(std::move(script_.front()));
    script_.pop_front();
}
