/*
 * Carries the program's output to the page's script and brings key events and settings back,
 * through small JavaScript functions that work directly on the program's memory. Output crosses as
 * an address and a size. Events and text come back into buffers that the C++ side provides, with a
 * count or length telling how much is there. Each sleep is followed by a call that tells the page
 * the program runs again.
 */
#include "platform/web/browser/page.h"

#include <emscripten.h>

#include <cstdlib>

// Each function hands over to the page's script (Module.page, set by page.js).
// The two sleeps suspend the program (ASYNCIFY) and give the browser back its
// thread until the page wakes them: nothing runs while the program waits.
// The bodies are JavaScript, which the C++ formatter would take apart.
// clang-format off

EM_JS(void, page_show,
      (const std::uint8_t* cells, int columns, int rows, int cursor_row, int cursor_column,
       int visible, int start_line, int end_line),
      {
          Module.page.show(HEAPU8.subarray(cells, cells + columns * rows * 2), columns, rows, {
              row : cursor_row,
              column : cursor_column,
              visible : visible != 0,
              start : start_line,
              end : end_line
          });
      });
EM_JS(void, page_beep, (), { Module.page.beep(); });
// slice copies the bytes, so the page may keep them after the call; page_show passes a view of the
// live memory instead.
EM_JS(void, page_print, (const char* bytes, int count),
      { Module.page.print(HEAPU8.slice(bytes, bytes + count)); });
EM_JS(void, page_end, (int exit_code), { Module.page.end(exit_code); });
// Returns 0 and leaves both outputs alone when no event waits. Codes beyond the capacity are
// dropped. HEAP32 counts in 4-byte units, hence the shift: address 4096 is index 1024.
EM_JS(int, page_next_event, (std::uint8_t * codes, int capacity, int* character), {
    var event = Module.page.takeEvent();
    if (!event)
        return 0;
    var count = Math.min(event.codes.length, capacity);
    HEAPU8.set(event.codes.slice(0, count), codes);
    HEAP32[character >> 2] = event.character;
    return count;
});
EM_JS(int, page_any_event, (), { return Module.page.anyEvent() ? 1 : 0; });
EM_JS(void, page_sleep_for_key, (int paused), {
    Asyncify.handleSleep(function(wake_up) { Module.page.sleepForKey(paused != 0, wake_up); });
});
EM_JS(void, page_sleep_ms, (int milliseconds), {
    Asyncify.handleSleep(function(wake_up) { Module.page.sleepFor(milliseconds, wake_up); });
});
EM_JS(void, page_running, (), { Module.page.running(); });
EM_JS(int, page_columns, (), { return Module.page.columns; });
EM_JS(int, page_rows, (), { return Module.page.rows; });
// -1 stands for no text at all, which keeps it apart from an empty one of length 0.
EM_JS(int, page_no87_length, (),
      { return Module.page.no87Bytes === null ? -1 : Module.page.no87Bytes.length; });
// Writes the bytes without a terminator or a bounds check: the buffer must have the length
// page_no87_length gave.
EM_JS(void, page_no87, (char* text), { HEAPU8.set(Module.page.no87Bytes, text); });
// clang-format on

void BrowserPage::show(const std::vector<std::uint8_t>& cells, int columns, int rows,
                       const CursorState& cursor) {
    // The script reads two bytes for each cell, so 80 by 25 needs 4000 bytes in the vector.
    page_show(cells.data(), columns, rows, cursor.row, cursor.column, cursor.visible ? 1 : 0,
              cursor.shape.start_line, cursor.shape.end_line);
}

void BrowserPage::beep() { page_beep(); }

void BrowserPage::print(std::string_view bytes) {
    page_print(bytes.data(), static_cast<int>(bytes.size()));
}

void BrowserPage::end(int exit_code) {
    // The page hears of the end first, while the program can still call it.
    page_end(exit_code);
    emscripten_force_exit(exit_code);
    // Keeps the noreturn promise should the exit call come back.
    std::abort();
}

void BrowserPage::sleep_ms(int milliseconds) {
    page_sleep_ms(milliseconds);
    page_running();
}

bool BrowserPage::next(ScanEvent& event) {
    // Stays in place when no event is taken, so the caller then sees a count of 0 and no
    // character.
    int character = ScanEvent::no_character;
    const int count =
        page_next_event(event.codes.data(), static_cast<int>(event.codes.size()), &character);
    event.count = static_cast<std::uint8_t>(count);
    event.character = character;
    return count > 0;
}

bool BrowserPage::any() { return page_any_event() != 0; }

void BrowserPage::sleep(bool paused) {
    page_sleep_for_key(paused ? 1 : 0);
    page_running();
}

DisplayMode BrowserPage::text_mode() { return {true, page_columns(), page_rows()}; }

std::optional<std::string> BrowserPage::no87() {
    const int length = page_no87_length();
    if (length < 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    page_no87(text.data());
    return text;
}

void BrowserPage::running() { page_running(); }
