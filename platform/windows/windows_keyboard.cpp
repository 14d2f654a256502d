/*
 * Collects the console's key records into the type-ahead buffer and blocks while there are none.
 * Looking for a key, taking one and waiting all begin with arrive_all(), which empties the
 * console's queue; sleep() only blocks, and the records are read by the next arrive_all().
 * Ctrl-Break arrives on another thread, which just leaves a flag and sets an event; the stop
 * handler itself runs inside arrive_all().
 */
#include "platform/windows/windows_keyboard.h"

WindowsKeyboard::WindowsKeyboard(WindowsConsole& console, WindowsDisplay& display)
    : console_(console), display_(display), ended_(!console.has_input()),
      signal_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WindowsKeyboard::~WindowsKeyboard() {
    if (signal_ != nullptr)
        CloseHandle(signal_);
}

void WindowsKeyboard::break_signalled() {
    // The flag goes first, so that the thread the event wakes finds it set.
    break_pending_.store(true);
    if (signal_ != nullptr)
        SetEvent(signal_);
}

void WindowsKeyboard::arrive_all() {
    if (!ended_) {
        console_.take_input();
        for (;;) {
            DWORD waiting = 0;
            INPUT_RECORD records[64];
            DWORD got = 0;
            // Counted before reading, because ReadConsoleInputW blocks on an empty queue. 100
            // records take two reads, 64 and 36, and a third count of 0 ends the loop.
            if (!GetNumberOfConsoleInputEvents(console_.input(), &waiting) ||
                (waiting > 0 && !ReadConsoleInputW(console_.input(), records, 64, &got))) {
                ended_ = true;
                break;
            }
            if (waiting == 0)
                break;
            for (DWORD i = 0; i < got; ++i) {
                // Mouse, focus and size records are read and dropped; left in the queue, they
                // would keep the input handle signalled and the waits from sleeping.
                if (records[i].EventType != KEY_EVENT)
                    continue;
                const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
                // Nothing resets this: after the first such record the system's Ctrl-Break event
                // no longer calls the stop handler.
                if (key.wVirtualKeyCode == VK_CANCEL)
                    break_records_seen_ = true;
                arrived_.clear();
                keys_.translate(key, arrived_);
                for (const KeyBytes& bytes : arrived_)
                    for (std::uint8_t b = 0; b < bytes.count; ++b)
                        if (std::optional<PcKey> pair =
                                reader_.read(bytes.codes[b], bytes.character, handler_))
                            typeahead_.push_back(*pair);
            }
        }
        // A character the PC cannot show is not typed, and the user hears so.
        if (reader_.take_refusal())
            display_.beep();
    }
    // The system's Ctrl-Break event whose key record never came.
    if (break_pending_.exchange(false) && !break_records_seen_ && on_stop_ != nullptr)
        on_stop_();
}

bool WindowsKeyboard::key_waiting() {
    arrive_all();
    return !typeahead_.empty();
}

PcKey WindowsKeyboard::take_key() {
    arrive_all();
    if (typeahead_.empty())
        return {};
    const PcKey key = typeahead_.front();
    typeahead_.pop_front();
    return key;
}

// Keys pressed before this moment are typed ahead too: they pass the handler
// first and are dropped with the rest.
void WindowsKeyboard::discard_typeahead() {
    arrive_all();
    typeahead_.clear();
}

void WindowsKeyboard::sleep() {
    if (ended_) {
        // Nothing can come: the callers take it as the end of the input.
        return;
    }
    HANDLE handles[2] = {console_.input(), signal_};
    // If the event could not be created, the wait is on the input alone.
    const DWORD count = signal_ != nullptr ? 2 : 1;
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, display_.blink_timeout());
    if (result == WAIT_TIMEOUT)
        display_.blink_tick();
    else if (result == WAIT_FAILED)
        ended_ = true;
}

void WindowsKeyboard::wait_for_key_or_wake() {
    arrive_all();
    if (woken_) {
        woken_ = false;
        return;
    }
    if (!typeahead_.empty())
        return;
    // Sleeps once at most, and a blink phase or a mouse record ends it too, so the caller must
    // look for a key again.
    sleep();
}

void WindowsKeyboard::wait_for_wake() {
    for (;;) {
        arrive_all();
        // Tested right after arrive_all(), whose handlers may call wake(), so that such a wake is
        // not slept through.
        if (woken_) {
            woken_ = false;
            return;
        }
        if (ended_)
            return;
        sleep();
    }
}
