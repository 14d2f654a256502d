// Runs the whole program on the in-memory platform with a scripted list of
// keys and prints the screen at every key wait, one JSON line each, in the
// shapes the web edition's test hook gives (window.torvanex.cells()), so that
// the browser tests compare the page with this run screen by screen.
//
//   web_reference [--no87 TEXT] [--cols 40|80] [--rows 25|43|50] STEP...
//
// Each STEP is what arrives at one wait: a key name as the browser tests send
// it ("Enter", "2", "Home", "Control+Pause", "Control+c"), a button of the page
// ("#key-break", "#key-pause", "#key-prtsc", "#key-ctrl-t"), or several keys
// that arrive together, joined by spaces ("2 7 Enter") or typed as one text
// ("paste:abc"). The run stops at the first wait the script has no step for,
// after printing it, or at the end of the program, with one last line of
// state "ended" and its exit code.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/run_state.h"
#include "runtime/start_program.h"
#include "runtime/startup_system.h"

namespace {

// The script has no step for the wait the program reached.
struct ScriptDone {};

// One thing that arrives: a key for the type-ahead buffer, or an event that
// the keyboard handler records (the keys that never reach the buffer).
struct Arrival {
    std::optional<PcKey> key;
    std::function<void()> event;
};
using Step = std::vector<Arrival>;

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

// A keyboard whose keys arrive only while the program waits, one step per
// wait, as the browser delivers them: the program runs to its next wait before
// the page's event handlers see the next key.
class ScriptedKeyboard : public Keyboard {
  public:
    explicit ScriptedKeyboard(std::deque<Step> steps) : steps_(std::move(steps)) {}

    bool key_waiting() override { return !typeahead_.empty(); }
    PcKey take_key() override {
        PcKey key = typeahead_.front();
        typeahead_.pop_front();
        return key;
    }
    bool enhanced() override { return true; }
    void discard_typeahead() override { typeahead_.clear(); }
    void wait_for_key_or_wake() override {
        if (!woken_ && typeahead_.empty())
            block();
        woken_ = false;
    }
    void wake() override { woken_ = true; }
    void wait_for_wake() override {
        while (!woken_)
            block();
        woken_ = false;
    }
    void set_key_handler(KeyHandler* handler) override { handler_ = handler; }

    int waits = 0;

  private:
    // The program blocks here: the screen as it stands, then the next step.
    void block() {
        ++waits;
        print_screen(waits, run_state().paused ? "paused" : "waiting");
        if (steps_.empty())
            throw ScriptDone{};
        Step step = std::move(steps_.front());
        steps_.pop_front();
        for (Arrival& arrival : step) {
            if (arrival.event) {
                arrival.event();
                continue;
            }
            PcKey key = *arrival.key;
            if (handler_ == nullptr || !handler_->on_key(key))
                typeahead_.push_back(key);
        }
    }

    std::deque<Step> steps_;
    std::deque<PcKey> typeahead_;
    KeyHandler* handler_ = nullptr;
    bool woken_ = false;
};

// The keys by the names the browser tests send (KeyboardEvent.key values,
// modifiers joined by "+"), as the BIOS keyboard service of an enhanced
// keyboard delivers them.
struct NamedKey {
    const char* name;
    PcKey key;
};
constexpr NamedKey named_keys[] = {
    {"Enter", {13, 0x1C}},
    {"Backspace", {8, 0x0E}},
    {"Escape", {27, 0x01}},
    {"Tab", {9, 0x0F}},
    {"Home", {0xE0, 0x47}},
    {"End", {0xE0, 0x4F}},
    {"Insert", {0xE0, 0x52}},
    {"Delete", {0xE0, 0x53}},
    {"ArrowLeft", {0xE0, 0x4B}},
    {"ArrowRight", {0xE0, 0x4D}},
    {"ArrowUp", {0xE0, 0x48}},
    {"ArrowDown", {0xE0, 0x50}},
    {"Control+ArrowLeft", {0xE0, 0x73}},
    {"Control+ArrowRight", {0xE0, 0x74}},
    {"Control+End", {0xE0, 0x75}},
    {"Control+Home", {0xE0, 0x77}},
    {"Control+c", {3, 0x2E}},
    {"Control+s", {19, 0x1F}},
    {"Control+t", {20, 0x14}},
    {"Alt+p", {0, 0x19}},
};

// The keys the keyboard handler takes before the buffer, by what it records.
constexpr PcKey pause_key{19, 0x1F};
constexpr PcKey printer_echo_key{0, 0x19};
struct NamedEvent {
    const char* name;
    std::optional<PcKey> key;  // none: the stop
};
constexpr NamedEvent named_events[] = {
    {"Control+Pause", {}},
    {"#key-break", {}},
    {"Control+ScrollLock", {}},
    {"Pause", pause_key},
    {"Control+NumLock", pause_key},
    {"#key-pause", pause_key},
    {"Control+PrintScreen", printer_echo_key},
    {"#key-prtsc", printer_echo_key},
};

std::optional<Arrival> arrival_for(std::string_view name) {
    for (const NamedKey& named : named_keys) {
        if (name == named.name)
            return Arrival{named.key, {}};
    }
    for (const NamedEvent& named : named_events) {
        if (name == named.name && named.key)
            return Arrival{named.key, {}};
        if (name == named.name)
            return Arrival{{}, record_stop_event};
    }
    if (name == "#key-ctrl-t")
        return Arrival{PcKey{20, 0x14}, {}};
    if (name == "Space")
        return Arrival{pc_key_for_character(' '), {}};
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
        return Arrival{pc_key_for_character(static_cast<unsigned char>(name[0])), {}};
    return std::nullopt;
}

std::optional<Step> step_for(std::string_view text) {
    Step step;
    if (text.starts_with("paste:")) {
        for (char c : text.substr(6))
            step.push_back(Arrival{pc_key_for_character(static_cast<unsigned char>(c)), {}});
        return step;
    }
    while (!text.empty()) {
        const std::size_t end = text.find(' ');
        std::optional<Arrival> arrival = arrival_for(text.substr(0, end));
        if (!arrival)
            return std::nullopt;
        step.push_back(std::move(*arrival));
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
    std::deque<Step> steps;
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
        steps.push_back(std::move(*step));
    }

    MemoryDisplay display(columns, rows);
    ScriptedKeyboard keyboard(std::move(steps));
    MemoryHost host;
    if (no87)
        host.environment_variables["NO87"] = *no87;
    install_platform(&display, &keyboard, &host);
    // The browser has no x87 unit: its arithmetic is the software one.
    startup_system().start_floating_point = [](ArithmeticBackend) {
        select_arithmetic_backend(ArithmeticBackend::software);
        return true;
    };
    try {
        start_program();
    } catch (const ProcessExit& exit) {
        print_screen(keyboard.waits, "ended", exit.exit_code);
    } catch (const ScriptDone&) {
    }
    return 0;
}
