// The fixture of the line-editor and input tests: the memory platform with the
// screen initialised, and a script language for what the user does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "platform/memory/memory_keyboard.h"
#include "runtime/run_state.h"
#include "tests/support/memory_platform.h"
#include "tests/support/screen_check.h"

// Extended keys as the keyboard delivers them.
inline constexpr PcKey home_key{0, 0x47}, end_key{0, 0x4F}, left_key{0, 0x4B}, right_key{0, 0x4D},
    up_key{0, 0x48}, insert_key{0, 0x52}, delete_key{0, 0x53}, ctrl_left{0, 0x73},
    ctrl_right{0, 0x74}, ctrl_end{0, 0x75}, f1_key{0, 0x3B}, backspace_key{8, 0x0E},
    tab_key{9, 0x0F}, escape_key{27, 0x01}, enter_key{13, 0x1C}, ctrl_t{20, 0x14}, ctrl_c{3, 0x2E},
    ctrl_break{0, 0};

// One thing the user does: characters typed one by one (each entered before
// the next arrives), a burst of characters (a paste), or one key.
struct Stroke {
    std::string text;
    PcKey key{};
    bool is_key = false;
    bool pasted = false;
};
inline Stroke typed(std::string text) { return {std::move(text)}; }
inline Stroke pasted(std::string text) { return {std::move(text), {}, false, true}; }
inline Stroke pressed(PcKey key) { return {{}, key, true}; }

using Position = std::pair<int, int>;

class Editor : public MemoryPlatform {
  protected:
    Editor() { init_screen(); }

    // Lays the strokes out on the scripted keyboard. Before each stroke the
    // user pauses: the editor finds no key waiting, brings the line up to date
    // and sleeps until the stroke arrives.
    void script(const std::vector<Stroke>& strokes) {
        const auto pause = [this] { keyboard.act([] {}); };
        for (const Stroke& stroke : strokes) {
            if (stroke.is_key) {
                pause();
                keyboard.type(stroke.key);
            } else if (stroke.pasted) {
                pause();
                keyboard.paste(stroke.text);
            } else {
                for (char c : stroke.text) {
                    pause();
                    keyboard.type(pc_key_for_character(static_cast<unsigned char>(c)));
                }
            }
        }
    }

    // Edits a line from the strokes; true if Enter ended it, false if the
    // editor was left waiting for the next key when the script ran out.
    bool edit(const std::vector<Stroke>& strokes) {
        script(strokes);
        try {
            read_line();
        } catch (const ScriptExhausted&) {
            return false;
        }
        return true;
    }

    std::string line() const {
        const LineEditor& editor = line_editor();
        return std::string(reinterpret_cast<const char*>(editor.text), editor.length);
    }

    Position position() const { return {text_screen().row, text_screen().column}; }
    Position display_cursor() {
        const CursorState cursor = display.cursor();
        return {cursor.row, cursor.column};
    }

    void redirect_stdin(std::string bytes) {
        host.stdin_redirected = true;
        run_state().stdin_redirected = true;
        host.stdin_bytes = std::move(bytes);
    }
    void redirect_stdout() {
        host.stdout_redirected = true;
        run_state().stdout_redirected = true;
    }
};
