#include <optional>

#include "console/input_values.h"
#include "console/line_editor.h"
#include "console/scan_number.h"
#include "console/scan_text_item.h"
#include "console/string_space.h"
#include "console/write_char.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

HeldInput held;

// The message through the text screen; a missing text writes nothing.
void show_message(MessageId id) {
    if (const char* text = message_for(id).text)
        for (const char* c = text; *c; ++c)
            write_char(static_cast<std::uint8_t>(*c));
}

// Gives back the string space of every item not yet taken, and forgets them.
void release_held() {
    for (std::size_t i = held.next; i < held.items.size(); ++i)
        if (held.items[i].type == text_item)
            release_string(held.items[i].text.size());
    held = HeldInput{};
}

// Errors raised while the scope lives come back to the conversion as
// InterceptedError instead of ending the program.
struct InterceptorScope {
    InterceptorScope() { run_state().interceptor = true; }
    ~InterceptorScope() { run_state().interceptor = false; }
    InterceptorScope(const InterceptorScope&) = delete;
    InterceptorScope& operator=(const InterceptorScope&) = delete;
};

// Converts the item at position and holds it; returns its terminator and moves
// position behind the item.
std::uint8_t convert_item(std::string_view line, std::size_t& position, std::uint8_t type) {
    if (type == text_item) {
        const TextScan scan = scan_text_item(line, position);
        claim_string(scan.text.size());
        held.items.push_back(HeldItem{type, 0, std::string(scan.text)});
        position = scan.end;
        return scan.terminator;
    }
    const NumberScan scan = scan_number(line, position, type);
    held.items.push_back(HeldItem{type, scan.value, {}});
    position = scan.end;
    return scan.terminator;
}

struct LineVerdict {
    bool accepted = false;
    std::optional<MessageId> error;  // the error a conversion raised, when one did
};

// Converts the typed line's items in order; each must end with a comma, the
// last with the end of the line.
LineVerdict convert_line(InputDescriptor descriptor) {
    const LineEditor& editor = line_editor();
    const std::string_view line(reinterpret_cast<const char*>(editor.text), editor.length);
    std::size_t position = 0;
    const int count = descriptor.item_count();
    for (int i = 0; i < count; ++i) {
        std::uint8_t terminator = 0;
        try {
            InterceptorScope scope;
            terminator = convert_item(line, position, descriptor.item_type(i));
        } catch (const InterceptedError& error) {
            return {false, error.id};
        }
        const std::uint8_t expected = i == count - 1 ? 0 : ',';
        if (terminator != expected)
            return {};
        ++position;
    }
    return {true, std::nullopt};
}

// The next held item, which the calling order says is of this kind.
HeldItem& take_item(bool text) {
    if (held.next >= held.items.size() || (held.items[held.next].type == text_item) != text)
        raise_error(internal_error);
    return held.items[held.next++];
}

}  // namespace

HeldInput& held_input() { return held; }

void reset_held_input() { held = HeldInput{}; }

void input_values(std::string_view prompt, InputDescriptor descriptor) {
    release_held();
    for (;;) {
        write_text(prompt);
        if (!(descriptor.flags() & no_question_mark)) {
            write_char('?');
            write_char(' ');
        }
        read_line();
        if (!(descriptor.flags() & no_line_end))
            new_line();

        const LineVerdict verdict = convert_line(descriptor);
        if (verdict.accepted)
            return;

        // The line is rejected: its message, then the redo from an empty line.
        if (verdict.error) {
            new_line();
            show_message(*verdict.error);
        }
        new_line();
        show_message(redo_from_start_message);
        new_line();
        release_held();
    }
}

void store_input_double(double& variable) { variable = take_item(false).number; }

void store_input_text(std::string& variable, int fixed_length) {
    HeldItem& item = take_item(true);
    // A fixed-length text lives with the variables, cut or padded to its length.
    if (fixed_length > 0) {
        release_string(item.text.size());
        variable = item.text;
        variable.resize(static_cast<std::size_t>(fixed_length), ' ');
        return;
    }
    // The held copy's room is given back as the item is taken, then the
    // variable's old text, before the variable's own copy is claimed.
    release_string(item.text.size());
    release_string(variable.size());
    variable.clear();
    claim_string(item.text.size());
    variable = std::move(item.text);
}

void end_input() { release_held(); }
