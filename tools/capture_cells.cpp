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

}  // namespace

int main() {
    std::string line;
    int row = 0;
    Pen pen;
    while (std::getline(std::cin, line)) {
        ++row;
        int column = 0;
        for (std::size_t i = 0; i < line.size();) {
            auto b = static_cast<unsigned char>(line[i]);
            if (b == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t j = i + 2;
                std::vector<int> params;
                int value = -1;
                while (j < line.size() && ((line[j] >= '0' && line[j] <= '9') || line[j] == ';')) {
                    if (line[j] == ';') {
                        params.push_back(value < 0 ? 0 : value);
                        value = -1;
                    } else {
                        value = (value < 0 ? 0 : value * 10) + (line[j] - '0');
                    }
                    ++j;
                }
                if (value >= 0 || !params.empty())
                    params.push_back(value < 0 ? 0 : value);
                if (j < line.size() && line[j] == 'm')
                    apply_sgr(pen, params);
                i = j + 1;
                continue;
            }
            char32_t cp;
            int length;
            if (b < 0x80)
                cp = b, length = 1;
            else if (b < 0xE0)
                cp = b & 0x1F, length = 2;
            else if (b < 0xF0)
                cp = b & 0x0F, length = 3;
            else
                cp = b & 0x07, length = 4;
            for (int k = 1; k < length && i + k < line.size(); ++k)
                cp = cp << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            i += static_cast<std::size_t>(length);
            ++column;
            if (cp == U' ')
                std::printf("%d %d U+0020 - %s -\n", row, column, colour(pen.background).c_str());
            else
                std::printf("%d %d U+%04X %s %s %d\n", row, column, unsigned(cp),
                            colour(pen.foreground).c_str(), colour(pen.background).c_str(),
                            pen.blink ? 1 : 0);
        }
    }
    return 0;
}
