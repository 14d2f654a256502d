#include "runtime/error_report.h"

#include <charconv>
#include <string_view>

#include "runtime/end_road.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/startup_record.h"
#include "runtime/teletype.h"

std::optional<std::uint16_t> find_line(std::span<const LineEntry> lines, std::uint16_t offset) {
    std::optional<LineEntry> best;
    for (const LineEntry& entry : lines) {
        if (entry.code_offset == 0)
            break;
        if (entry.code_offset >= offset)
            continue;
        if (!best || entry.code_offset > best->code_offset ||
            (entry.code_offset == best->code_offset && entry.line > best->line))
            best = entry;
    }
    if (!best)
        return std::nullopt;
    return best->line;
}

namespace {

void write_decimal(unsigned value) {
    char text[8];
    char* end = std::to_chars(text, text + sizeof text, value).ptr;
    teletype_write(std::string_view(text, static_cast<std::size_t>(end - text)));
}

void write_hex4(std::uint16_t value) {
    constexpr char hex_digits[] = "0123456789ABCDEF";
    char text[4];
    for (int i = 0; i < 4; ++i)
        text[i] = hex_digits[(value >> (12 - 4 * i)) & 0xF];
    teletype_write(std::string_view(text, 4));
}

void write_location(MessageId error, const ModuleHeader& module, CallSite site) {
    // Class 0x94 is itself the missing line: the module and address follow it.
    if (report_shows_line(error)) {
        write_message(in_word);
        if (!module.lines.empty()) {
            // "line " comes before the lookup, whatever the lookup finds.
            write_message(line_word);
            if (std::optional<std::uint16_t> line = find_line(module.lines, site.offset)) {
                write_decimal(*line);
                write_message(of_word);
            } else {
                write_message(no_line_number_message);
            }
        }
    }
    write_message(module_word);
    teletype_write(std::string_view(module.name, sizeof module.name));
    write_message(at_address_words);
    write_hex4(site.segment);
    teletype_write(":");
    write_hex4(site.offset);
}

}  // namespace

void write_error_report(MessageId error, const ModuleHeader& module, CallSite site) {
    teletype_line_end();
    write_message(error);
    if (report_shows_location(error))
        write_location(error, module, site);
    teletype_line_end();
}

[[noreturn]] void report_error() {
    // Only the program's code moves the call site, so the one in place now is
    // the return point of the call the failing step made into the run time.
    write_error_report(run_state().error, program_module(), current_call_site());
    take_end_road();
}
