// Runs the whole program on the in-memory platform with a scripted list of
// keys and prints the screen at every key wait, one JSON line each, in the
// shapes the web edition's test hook gives (window.torvanex.cells()), so that
// the browser tests compare the page with this run screen by screen.
//
//   web_reference [--no87 TEXT] [--cols 40|80] [--rows 25|43|50] STEP...
//
// Each STEP is what arrives at one wait: a key name as the browser tests
// send it ("Enter", "2", "Home", "Control+Pause", "Control+c"), a button of
// the page ("#key-break", "#key-pause", "#key-prtsc", "#key-ctrl-t"), or
// several keys that arrive together, joined by spaces ("2 7 Enter") or typed
// as one text ("paste:abc"). Each key is pressed and released, as the PC's
// scan codes, through the same keyboard as the page's. The run stops at the
// first wait the script has no step for, after printing it, or at the end of
// the program, with one last line of state "ended" and its exit code.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/main_sequence.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "platform/web/pc_keyboard.h"
#include "platform/web/web_backend.h"
#include "runtime/run_state.h"
#include "runtime/start_program.h"
#include "tests/support/scan_script.h"
#include "tools/page_buttons.h"

namespace {

// The script has no step for the wait the program reached.

const char* cursor_shape_name(CursorShape shape) {
    if (shape.start_line >= 6)
        return "underline";
    if (shape.start_line >= 3)
        return "half";
    return "block";
}

std::string json_escaped(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The screen as one JSON line, with the state, the count of waits so far and
// what the printer received.
void print_screen(int waits, const char* state, std::optional<int> exit_code = {}) {
    Display& display = *platform().display;
    const std::string& printer = static_cast<MemoryHost&>(*platform().host).printer_bytes;
    const DisplayMode mode = display.mode();
    const CursorState cursor = display.cursor();
    std::string line = "{\"wait\":" + std::to_string(waits) + ",\"state\":\"" + state + "\"";
    if (exit_code)
        line += ",\"exitCode\":" + std::to_string(*exit_code);
    line += ",\"printer\":\"" + json_escaped(printer) + "\"";
    line += ",\"width\":" + std::to_string(mode.columns) +
            ",\"height\":" + std::to_string(mode.rows) + ",\"rows\":[";
    for (int row = 1; row <= mode.rows; ++row) {
        line += row > 1 ? ",[" : "[";
        for (int column = 1; column <= mode.columns; ++column) {
            const Cell cell = display.cell(row, column);
            line += column > 1 ? ",[" : "[";
            line += std::to_string(cell.character) + "," + std::to_string(cell.attribute) + "]";
        }
        line += "]";
    }
    line += "],\"cursor\":{\"row\":" + std::to_string(cursor.row) +
            ",\"column\":" + std::to_string(cursor.column) +
            ",\"visible\":" + (cursor.visible ? "true" : "false") + ",\"shape\":\"" +
            cursor_shape_name(cursor.shape) + "\"}}\n";
    std::fputs(line.c_str(), stdout);
}

// What a step delivers: the key events, in order, as the page's keyboard
// makes them of the browser's key presses and releases.
using Step = std::vector<ScanEvent>;

// The events arrive only while the program sleeps, one step per sleep, as in
// the browser: the program runs to its next wait before the page's event
// handlers see the next key. Each sleep prints the screen as it stands first.
struct ScriptedEvents : ScanScript {
    void sleep(bool paused) override {
        print_screen(sleeps + 1, paused ? "paused" : "waiting");
        ScanScript::sleep(paused);
    }
};

// The keys by the names the browser tests send (KeyboardEvent.key values as
// playwright names them, a US layout), with the PC's scan codes (set 1).
struct NamedKey {
    const char* name;
    std::uint8_t code;
    bool grey = false;  // sent after 0xE0
};
constexpr NamedKey named_keys[] = {
    {"Escape", 0x01},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"Enter", 0x1C},
    {"Control", 0x1D},
    {"Shift", 0x2A},
    {"Alt", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"NumLock", 0x45},
    {"ScrollLock", 0x46},
    {"Home", 0x47, true},
    {"ArrowUp", 0x48, true},
    {"PageUp", 0x49, true},
    {"ArrowLeft", 0x4B, true},
    {"ArrowRight", 0x4D, true},
    {"End", 0x4F, true},
    {"ArrowDown", 0x50, true},
    {"PageDown", 0x51, true},
    {"Insert", 0x52, true},
    {"Delete", 0x53, true},
    {"PrintScreen", 0x37, true},
};

// A key's press and release; the character its press types, if any.
struct KeyStroke {
    ScanEvent press;
    std::optional<ScanEvent> release;
};

// Ctrl only changes what the Pause key sends.
std::optional<KeyStroke> stroke_of(std::string_view key, bool ctrl) {
    // The Pause key sends its whole sequence on the press and nothing on the
    // release; with Ctrl it is the Break key.
    if (key == "Pause") {
        return KeyStroke{ctrl ? pc_keys::break_key : pc_keys::pause_key, std::nullopt};
    }
    for (const NamedKey& named : named_keys) {
        if (key != named.name)
            continue;
        const int character = key == "Space"       ? ' '
                              : key == "Enter"     ? 13
                              : key == "Backspace" ? 8
                              : key == "Tab"       ? 9
                              : key == "Escape"    ? 27
                                                   : -1;
        const auto release = static_cast<std::uint8_t>(named.code | 0x80);
        if (named.grey)
            return KeyStroke{ScanScript::event({0xE0, named.code}),
                             ScanScript::event({0xE0, release})};
        return KeyStroke{ScanScript::event({named.code}, character), ScanScript::event({release})};
    }
    if (key == " ")
        return stroke_of("Space", false);
    // A character: the US key that types it, as the memory keyboard has them;
    // the browser reports the character itself, Shift already applied.
    const PcKey us_key =
        key.size() == 1 ? pc_key_for_character(static_cast<unsigned char>(key[0])) : PcKey{};
    if (us_key.scan != 0)
        return KeyStroke{ScanScript::event({us_key.scan}, us_key.character),
                         ScanScript::event({static_cast<std::uint8_t>(us_key.scan | 0x80)})};
    return std::nullopt;
}

// "Control+Shift+x": the modifiers pressed in order, the key pressed and
// released, the modifiers released in reverse order.
bool add_key(std::string_view name, Step& step) {
    std::vector<std::string_view> modifiers;
    for (std::size_t plus; (plus = name.find('+')) != std::string_view::npos && plus > 0;) {
        modifiers.push_back(name.substr(0, plus));
        name = name.substr(plus + 1);
    }
    const bool ctrl = std::find(modifiers.begin(), modifiers.end(), "Control") != modifiers.end();
    std::vector<KeyStroke> held;
    for (std::string_view modifier : modifiers) {
        if (modifier != "Control" && modifier != "Shift" && modifier != "Alt")
            return false;
        held.push_back(*stroke_of(modifier, false));
    }
    std::optional<KeyStroke> stroke = stroke_of(name, ctrl);
    if (!stroke)
        return false;
    for (const KeyStroke& modifier : held)
        step.push_back(modifier.press);
    step.push_back(stroke->press);
    if (stroke->release)
        step.push_back(*stroke->release);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        step.push_back(*it->release);
    return true;
}

std::optional<Step> step_for(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    Step step;
    if (text.starts_with("paste:")) {
        if (text.size() == 6)
            return std::nullopt;
        for (char c : text.substr(6)) {
            if (!add_key(std::string_view(&c, 1), step))
                return std::nullopt;
        }
        return step;
    }
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        std::string_view name = text.substr(0, end);
        for (const PageButton& button : page_buttons) {
            if (name == button.id)
                name = button.keys;
        }
        if (!add_key(name, step))
            return std::nullopt;
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return step;
}

int usage(const char* problem) {
    std::fprintf(stderr,
                 "web_reference: %s\nusage: web_reference [--no87 TEXT] [--cols 40|80] "
                 "[--rows 25|43|50] STEP...\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> no87;
    int columns = 80;
    int rows = 25;
    ScriptedEvents events;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--no87" || argument == "--cols" || argument == "--rows") {
            if (i + 1 == argc)
                return usage("an option without its value");
            const std::string value = argv[++i];
            if (argument == "--no87")
                no87 = value;
            else if (argument == "--cols" && (value == "40" || value == "80"))
                columns = std::stoi(value);
            else if (argument == "--rows" && (value == "25" || value == "43" || value == "50"))
                rows = std::stoi(value);
            else
                return usage(("no such text mode: " + std::string(argument) + " " + value).c_str());
            continue;
        }
        std::optional<Step> step = step_for(argument);
        if (!step)
            return usage(("no such key: " + std::string(argument)).c_str());
        events.after_sleep(std::move(*step));
    }

    MemoryDisplay display(columns, rows);
    PcKeyboard keyboard(events);
    MemoryHost host;
    if (no87)
        host.environment_variables["NO87"] = *no87;
    // The browser's start: the software arithmetic.
    static WebSystem system;
    install_platform(&display, &keyboard, &host, &system);
    install_calculator();
    try {
        start_program();
    } catch (const ProcessExit& exit) {
        print_screen(events.sleeps, "ended", exit.exit_code);
    } catch (const ScriptExhausted&) {
    }
    return 0;
}
