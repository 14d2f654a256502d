// The number conversion and the printed form of a double, line by line, for
// checking them against large corpora.
//
//   build/numconv           each line of standard input is what a user types at
//                           the value prompt; prints the double's bit pattern
//                           (16 hex digits), a tab and the printed item in
//                           double quotes, or "Overflow", "Type mismatch" or
//                           "Redo from start"
//   build/numconv --format  each line is a 16-hex-digit bit pattern; prints the
//                           printed item in double quotes
//
// With NO87 in the environment the software arithmetic is used.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "arithmetic/extended.h"
#include "console/format_double.h"
#include "runtime/message_table.h"
#include "tools/typed_value.h"

namespace {

// Whole blocks in, whole blocks out: a million lines take a few seconds.
class LineInput {
  public:
    // The next line without its line feed; false at the end of the input.
    bool next(std::string_view& line) {
        for (;;) {
            const char* start = buffer_.data() + begin_;
            const char* newline = static_cast<const char*>(
                std::memchr(buffer_.data() + scanned_, '\n', buffer_.size() - scanned_));
            if (newline != nullptr) {
                line = std::string_view(start, static_cast<std::size_t>(newline - start));
                begin_ += line.size() + 1;
                scanned_ = begin_;
                return true;
            }
            scanned_ = buffer_.size();
            if (at_end_) {
                if (begin_ == buffer_.size())
                    return false;
                line = std::string_view(start, buffer_.size() - begin_);  // no final line feed
                begin_ = scanned_ = buffer_.size();
                return true;
            }
            refill();
        }
    }

  private:
    void refill() {
        buffer_.erase(0, begin_);
        scanned_ -= begin_;
        begin_ = 0;
        std::size_t kept = buffer_.size();
        buffer_.resize(kept + block_size);
        std::size_t got = std::fread(buffer_.data() + kept, 1, block_size, stdin);
        buffer_.resize(kept + got);
        if (got == 0)
            at_end_ = true;
    }

    static constexpr std::size_t block_size = 1 << 16;
    std::string buffer_;       // read but not yet handed out
    std::size_t begin_ = 0;    // where the next line starts
    std::size_t scanned_ = 0;  // no line feed between begin_ and here
    bool at_end_ = false;
};

class Output {
  public:
    ~Output() { flush(); }
    void put(std::string_view text) {
        if (buffer_.size() + text.size() > block_size)
            flush();
        buffer_.append(text);
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    void flush() {
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
        buffer_.clear();
    }

  private:
    static constexpr std::size_t block_size = 1 << 16;
    std::string buffer_;
};

void put_hex(Output& out, std::uint64_t bits) {
    char text[16];
    for (int i = 15; i >= 0; --i, bits >>= 4)
        text[i] = "0123456789ABCDEF"[bits & 15];
    out.put(std::string_view(text, 16));
}

// The print_number item: the printed text and one blank, in double quotes.
// A value that cannot be printed gets the message of its error instead.
void put_item(Output& out, double value) {
    run_state().interceptor = true;
    try {
        DoubleText text = format_double(value);
        out.put('"');
        out.put(text.view());
        out.put(" \"");
    } catch (const InterceptedError& error) {
        out.put(message_for(error.id).text);
    }
    run_state().interceptor = false;
}

void convert_typed_line(Output& out, std::string_view line) {
    TypedValue typed = read_typed_value(line);
    switch (typed.outcome) {
    case TypedValue::accepted:
        put_hex(out, std::bit_cast<std::uint64_t>(typed.value));
        out.put('\t');
        put_item(out, typed.value);
        break;
    case TypedValue::refused:
        out.put(message_for(typed.error).text);
        break;
    case TypedValue::redo:
        out.put(find_message(redo_from_start_message));
        break;
    }
    out.put('\n');
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Exactly 16 hex digits, blanks around them allowed.
bool parse_bit_pattern(std::string_view line, std::uint64_t& bits) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.size() != 16)
        return false;
    bits = 0;
    for (char c : line) {
        int digit = hex_digit(c);
        if (digit < 0)
            return false;
        bits = bits << 4 | static_cast<std::uint64_t>(digit);
    }
    return true;
}

void format_bit_pattern_line(Output& out, std::string_view line) {
    std::uint64_t bits = 0;
    if (parse_bit_pattern(line, bits))
        put_item(out, std::bit_cast<double>(bits));
    else
        out.put("Not a bit pattern");
    out.put('\n');
}

}  // namespace

int main(int argc, char** argv) {
    bool format_mode = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--format") == 0) {
            format_mode = true;
        } else {
            std::fprintf(stderr, "usage: numconv [--format] < lines\n");
            return 2;
        }
    }
    select_arithmetic_backend(std::getenv("NO87") != nullptr ? ArithmeticBackend::software
                                                             : ArithmeticBackend::hardware);
    LineInput input;
    Output out;
    std::string_view line;
    while (input.next(line)) {
        if (format_mode)
            format_bit_pattern_line(out, line);
        else
            convert_typed_line(out, line);
    }
    return 0;
}
