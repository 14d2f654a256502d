// The Break poll with nothing pending, against the bare atomic exchange that
// the poll's contract allows it to cost.
#include <atomic>

#include <benchmark/benchmark.h>

#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/run_state.h"

namespace {

void BM_PollBreakNothingPending(benchmark::State& state) {
    MemoryDisplay display;
    MemoryKeyboard keyboard;
    MemoryHost host;
    install_platform(&display, &keyboard, &host);
    reset_run_state();
    reset_key_events();
    run_state().break_checking = true;
    poll_break();  // installs the keyboard handler
    for (auto _ : state)
        poll_break();
    install_platform(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_PollBreakNothingPending);

void BM_BareAtomicExchange(benchmark::State& state) {
    std::atomic<bool> pending{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(pending.exchange(false));
}
BENCHMARK(BM_BareAtomicExchange);

// What the poll's first test costs on its own: a plain load of a clear mark.
void BM_BareAtomicLoad(benchmark::State& state) {
    std::atomic<bool> pending{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(pending.load(std::memory_order_relaxed));
}
BENCHMARK(BM_BareAtomicLoad);

}  // namespace
