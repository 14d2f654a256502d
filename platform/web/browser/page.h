// The page in the browser, as the web backends see it (the page's script,
// page.js, on the other side): shows the cells, plays the beep, fills the
// printer panel, hands over the key events and wakes the program when one
// comes. Only the browser build has it.
#pragma once

#include <optional>
#include <string>

#include "platform/web/pc_keyboard.h"
#include "platform/web/web_backend.h"

class BrowserPage : public WebPage, public ScanEventSource {
  public:
    void show(const std::vector<std::uint8_t>& cells, int columns, int rows,
              const CursorState& cursor) override;
    void beep() override;
    void print(std::string_view bytes) override;
    [[noreturn]] void end(int exit_code) override;
    void sleep_ms(int milliseconds) override;

    bool next(ScanEvent& event) override;
    bool any() override;
    void sleep(bool paused) override;

    // What the page's address asks for.
    static DisplayMode text_mode();
    static std::optional<std::string> no87();
    // The program runs (after a wait, or from the start).
    static void running();
};
