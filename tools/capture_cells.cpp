// Turns a tmux capture (capture-pane -p -e -N) into one line per cell,
// "row column U+XXXX foreground background blink", as display_demo --expect
// prints them: colours as ANSI indices (or "d" for the terminal's default),
// "-" for what a blank hides. The SGR state is parsed, not compared as text:
// tmux writes each attribute as a sequence of its own.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Pen {
    int foreground = -1;  // -1: the default
    int background = -1;
    bool blink = false;
};

void apply_sgr(Pen& pen, const std::vector<int>& params) {
    if (params.empty()) {
        pen = Pen{};
        return;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        int p = params[i];
        if (p == 0)
            pen = Pen{};
        else if (p == 5 || p == 6)
            pen.blink = true;
        else if (p == 25)
            pen.blink = false;
        else if (p >= 30 && p <= 37)
            pen.foreground = p - 30;
        else if (p == 39)
            pen.foreground = -1;
        else if (p >= 40 && p <= 47)
            pen.background = p - 40;
        else if (p == 49)
            pen.background = -1;
        else if (p >= 90 && p <= 97)
            pen.foreground = p - 90 + 8;
        else if (p >= 100 && p <= 107)
            pen.background = p - 100 + 8;
        else if ((p == 38 || p == 48) && i + 2 < params.size() && params[i + 1] == 5) {
            (p == 38 ? pen.foreground : pen.background) = params[i + 2];
            i += 2;
        } else if ((p == 38 || p == 48) && i + 4 < params.size() && params[i + 1] == 2) {
            (p == 38 ? pen.foreground : pen.background) = 1000;  // 24-bit: not expected here
            i += 4;
        }
    }
}

std::string colour(int c) { return c < 0 ? "d" : std::to_string(c); }

// The parameters of a CSI sequence that starts at `start` (ESC [): numbers
// separated by semicolons, an empty one as 0. Returns where the final byte is.
std::size_t read_csi_parameters(const std::string& line, std::size_t start,
                                std::vector<int>& parameters) {
    std::size_t at = start + 2;
    int value = -1;  // -1: no digit yet
    while (at < line.size() && ((line[at] >= '0' && line[at] <= '9') || line[at] == ';')) {
        if (line[at] == ';') {
            parameters.push_back(value < 0 ? 0 : value);
            value = -1;
        } else {
            value = (value < 0 ? 0 : value * 10) + (line[at] - '0');
        }
        ++at;
    }
    if (value >= 0 || !parameters.empty())
        parameters.push_back(value < 0 ? 0 : value);
    return at;
}

// The code point of the UTF-8 sequence at `start`; `length` gets its bytes.
char32_t read_code_point(const std::string& line, std::size_t start, int& length) {
    const auto lead = static_cast<unsigned char>(line[start]);
    char32_t code_point;
    if (lead < 0x80)
        code_point = lead, length = 1;
    else if (lead < 0xE0)
        code_point = lead & 0x1F, length = 2;
    else if (lead < 0xF0)
        code_point = lead & 0x0F, length = 3;
    else
        code_point = lead & 0x07, length = 4;
    for (int k = 1; k < length && start + k < line.size(); ++k)
        code_point = code_point << 6 | (static_cast<unsigned char>(line[start + k]) & 0x3F);
    return code_point;
}

void print_cell(int row, int column, char32_t code_point, const Pen& pen) {
    if (code_point == U' ')
        std::printf("%d %d U+0020 - %s -\n", row, column, colour(pen.background).c_str());
    else
        std::printf("%d %d U+%04X %s %s %d\n", row, column, unsigned(code_point),
                    colour(pen.foreground).c_str(), colour(pen.background).c_str(),
                    pen.blink ? 1 : 0);
}

bool starts_csi(const std::string& line, std::size_t at) {
    return line[at] == '\x1B' && at + 1 < line.size() && line[at + 1] == '[';
}

}  // namespace

int main() {
    std::string line;
    int row = 0;
    Pen pen;  // SGR state carries over from one line to the next
    while (std::getline(std::cin, line)) {
        ++row;
        int column = 0;
        for (std::size_t at = 0; at < line.size();) {
            if (starts_csi(line, at)) {
                std::vector<int> parameters;
                const std::size_t final_byte = read_csi_parameters(line, at, parameters);
                if (final_byte < line.size() && line[final_byte] == 'm')
                    apply_sgr(pen, parameters);
                at = final_byte + 1;
                continue;
            }
            int length = 0;
            const char32_t code_point = read_code_point(line, at, length);
            at += static_cast<std::size_t>(length);
            print_cell(row, ++column, code_point, pen);
        }
    }
    return 0;
}
