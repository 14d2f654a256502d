// The display and the operating system of the browser edition: the cells
// live here and the page shows them; standard output is the PC's teletype on
// those cells; the printer is the page's printer panel.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/memory/memory_display.h"
#include "platform/system.h"

// What the page does for the backends (browser/page.cpp in the browser).
class WebPage {
  public:
    virtual ~WebPage() = default;
    // Shows the cells: per cell its character and its attribute, row by row.
    virtual void show(const std::vector<std::uint8_t>& cells, int columns, int rows,
                      const CursorState& cursor) = 0;
    virtual void beep() = 0;
    virtual void print(std::string_view bytes) = 0;
    // The run is over with this exit code; nothing of the program runs after.
    [[noreturn]] virtual void end(int exit_code) = 0;
    virtual void sleep_ms(int milliseconds) = 0;
};

class WebDisplay : public MemoryDisplay {
  public:
    WebDisplay(WebPage& page, int columns, int rows) : MemoryDisplay(columns, rows), page_(page) {}

    void beep() override { page_.beep(); }
    void present() override;
    // The last screen stays as it is: the page shows it under the end line.
    void release() override { present(); }

  private:
    WebPage& page_;
    std::vector<std::uint8_t> shown_;
};

class WebHost : public Host {
  public:
    WebHost(WebPage& page, Display& display, std::optional<std::string> no87)
        : page_(page), display_(display), no87_(std::move(no87)) {}

    bool stdin_is_console() override { return true; }
    bool stdout_is_console() override { return true; }
    // Before the console has the display (the NO87 text, a start-up failure)
    // the bytes go into the cells as the PC's teletype puts them there.
    DeviceFailure write_stdout(std::string_view bytes) override;
    // Diagnostics go where standard output goes: the page has no other place.
    void write_stderr(std::string_view bytes) override { (void)write_stdout(bytes); }
    // The keyboard is the input: there is no standard input to read.
    InputByte read_stdin_byte() override { return {}; }
    DeviceError write_printer(std::string_view bytes) override;
    std::optional<std::string> environment(const char* name) override;
    void sleep_ms(int milliseconds) override { page_.sleep_ms(milliseconds); }

  private:
    [[noreturn]] void end_process(int exit_code) override {
        page_.end(exit_code);
        std::abort();  // the page's end does not return; the compiler cannot tell
    }

    WebPage& page_;
    Display& display_;
    std::optional<std::string> no87_;
};

// The browser changes nothing at start-up: it has no signals, no console
// modes and no Break of its own. Its machine has no x87 unit: the
// arithmetic is the software one, whatever is asked.
class WebSystem : public System {
  public:
    FloatingPoint start_floating_point(bool) override { return FloatingPoint::software; }
};
