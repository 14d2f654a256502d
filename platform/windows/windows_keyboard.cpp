#include "platform/windows/windows_keyboard.h"

#include <vector>

ConsoleKeyEvents::ConsoleKeyEvents(WindowsConsole& console, WindowsDisplay& display)
    : console_(console), display_(display), signal_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    ended_ = !console.has_input();
}

ConsoleKeyEvents::~ConsoleKeyEvents() {
    if (signal_ != nullptr)
        CloseHandle(signal_);
}

void ConsoleKeyEvents::break_signalled() {
    break_pending_.store(true);
    if (signal_ != nullptr)
        SetEvent(signal_);
}

void ConsoleKeyEvents::read_records() {
    if (ended_)
        return;
    console_.take_input();
    std::vector<ScanEvent> events;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(console_.input(), &waiting)) {
            ended_ = true;
            break;
        }
        if (waiting == 0)
            break;
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(console_.input(), records, 64, &got)) {
            ended_ = true;
            break;
        }
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT)
                continue;
            const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
            if (key.wVirtualKeyCode == VK_CANCEL) {
                break_records_seen_ = true;
                break_pending_.store(false);
            }
            keys_.translate(key, events);
        }
    }
    // A Ctrl-Break event whose key record never came: the Break as the PC
    // keyboard sends it, Ctrl around it.
    if (break_pending_.exchange(false) && !break_records_seen_) {
        ScanEvent ctrl_down, brk, ctrl_up;
        ctrl_down.codes = {0x1D};
        ctrl_down.count = 1;
        brk.codes = {0xE0, 0x46, 0xE0, 0xC6};
        brk.count = 4;
        ctrl_up.codes = {0x9D};
        ctrl_up.count = 1;
        events.insert(events.end(), {ctrl_down, brk, ctrl_up});
    }
    events_.insert(events_.end(), events.begin(), events.end());
}

bool ConsoleKeyEvents::next(ScanEvent& event) {
    if (events_.empty())
        read_records();
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool ConsoleKeyEvents::any() {
    if (events_.empty())
        read_records();
    return !events_.empty();
}

void ConsoleKeyEvents::sleep(bool) {
    if (!events_.empty())
        return;
    if (ended_) {
        // Nothing can come; only the blink goes on, and not for ever.
        Sleep(50);
        return;
    }
    HANDLE handles[2] = {console_.input(), signal_};
    const DWORD count = signal_ != nullptr ? 2 : 1;
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, display_.blink_timeout());
    if (result == WAIT_TIMEOUT)
        display_.blink_tick();
    else if (result == WAIT_FAILED)
        ended_ = true;
}
