// Turning a full 80x25 screen of mixed colours into terminal bytes: the whole
// screen repainted (as after SIGWINCH), text in every cell, the colour
// changing every few cells.
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/posix/screen_renderer.h"

namespace {

// run: cells per colour; 1 changes the colour on every cell.
void fill_mixed(ScreenRenderer& screen, int run) {
    std::mt19937 random(7);
    static constexpr std::uint8_t attributes[] = {0x07, 0x1F, 0x0F, 0x8E, 0x0C, 0x03, 0x05, 0x4E};
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; c += run) {
            std::uint8_t text[80];
            int count = std::min(run, 81 - c);
            for (int i = 0; i < count; ++i)
                text[i] = static_cast<std::uint8_t>(33 + random() % 94);
            screen.write_cells(r, c, text, static_cast<std::size_t>(count),
                               attributes[random() % 8]);
        }
    }
}

void repaint(benchmark::State& state, TerminalTraits traits) {
    ScreenRenderer screen(80, 25, traits, 80, 25);
    fill_mixed(screen, static_cast<int>(state.range(0)));
    std::string bytes;
    bytes.reserve(1 << 16);
    std::size_t size = 0;
    for (auto _ : state) {
        screen.forget_terminal();
        bytes.clear();
        screen.render(bytes);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_FullScreenToBytes16Colours(benchmark::State& state) {
    repaint(state, TerminalTraits{GlyphTable::Form::utf8, false, false, true});
}
BENCHMARK(BM_FullScreenToBytes16Colours)->Arg(8)->Arg(1);

void BM_FullScreenToBytesTruecolor(benchmark::State& state) {
    repaint(state, TerminalTraits{GlyphTable::Form::utf8, true, false, true});
}
BENCHMARK(BM_FullScreenToBytesTruecolor)->Arg(8)->Arg(1);

}  // namespace
