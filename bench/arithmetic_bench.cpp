// The extended arithmetic on each backend, side by side: one pass of the
// cube-root search (with the program's Break poll, against two references: a
// plain x87 loop and a straightforward 64-bit-significand one, each with its
// five polls as relaxed loads in line), and the single operations that the
// fused calls are checked against.
// Every benchmark folds what it computed into an integer checksum and checks
// it against an untimed run: a double handed to benchmark::DoNotOptimize can
// be miscompiled (GCC bug 105519), a checked integer cannot hide a lost result.
#include <atomic>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "arithmetic/extended.h"
#include "arithmetic/uint128.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/run_state.h"

namespace {

constexpr double tolerance = 1E-07;

// Typical values (X of 1 and more, as the search brings every X there): each
// benchmark runs the whole search for each, pass after pass, as the program
// does, so that every pass waits for the one before it.
const double search_targets[] = {27.0, 2.7e25, 1000.0, 3.0, 123456.789, 8e300, 2.0, 7.5};

// ---- the fused pass with the program's Break poll ----

// The poll as the search makes it: a real call, nothing pending.
[[gnu::noinline]] void search_poll() { poll_break(); }

void arm_break_poll() {
    static MemoryDisplay display;
    static MemoryKeyboard keyboard;
    static MemoryHost host;
    install_platform(&display, &keyboard, &host);
    reset_run_state();
    reset_key_events();
    run_state().break_checking = true;
    poll_break();  // installs the keyboard handler: from here on nothing is pending
}

bool fused_pass(double& low, double& high, double& midpoint, double x) {
    return ext_cube_root_pass(CubeRootInterval{&low, &high, &midpoint}, tolerance, x, search_poll);
}

// ---- the two references, with five polls each as relaxed loads in line ----

std::atomic<bool> reference_pending{false};
[[gnu::noinline]] void reference_poll_taken() { reference_pending.store(false); }
inline void reference_poll() {
    if (reference_pending.load(std::memory_order_relaxed)) [[unlikely]]
        reference_poll_taken();
}

// The program's poll as a real call (a direct one: no cheaper call exists).
inline void called_poll() { search_poll(); }

// The same operations as plain `long double` code, every value in registers
// between two polls.
// The end that takes the midpoint, then the last two polls: whether the end changed.
template <void (*poll)()> bool move_end(double& end, double midpoint) {
    const bool changed =
        std::bit_cast<std::uint64_t>(end) != std::bit_cast<std::uint64_t>(midpoint);
    end = midpoint;
    poll();
    poll();
    return changed;
}

template <void (*poll)()>
bool x87_reference_pass(double& low, double& high, double& midpoint, double x) {
    const long double width = static_cast<long double>(low) - high;
    if ((width < 0 ? -width : width) < tolerance)
        return false;
    poll();
    midpoint = static_cast<double>((static_cast<long double>(low) + high) / 2);
    poll();
    const long double m = midpoint;
    const long double t = m * m * m - x;
    poll();
    return move_end<poll>(t < 0 ? low : high, midpoint);
}

// A straightforward 64-bit-significand arithmetic for the values a search
// meets (zero and normal numbers, rounding to nearest, ties to even), with
// nothing for the special cases.
struct Plain {
    bool negative;
    int exponent;               // the value is significand × 2^(exponent - 63)
    std::uint64_t significand;  // top bit set, or 0 for zero
};

using Wide = Uint128;

Plain plain(double d) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    if ((bits << 1) == 0)
        return {false, 0, 0};
    return {(bits >> 63) != 0, static_cast<int>((bits >> 52) & 0x7FF) - 1023,
            (1ull << 63) | (bits << 11)};
}

// wide × 2^(exponent - 127), rounded to 64 bits.
Plain round_plain(bool negative, int exponent, Wide wide) {
    const std::uint64_t high = static_cast<std::uint64_t>(wide >> 64);
    const int leading = high != 0 ? std::countl_zero(high)
                                  : 64 + std::countl_zero(static_cast<std::uint64_t>(wide));
    wide <<= leading;
    exponent -= leading;
    std::uint64_t kept = static_cast<std::uint64_t>(wide >> 64);
    const std::uint64_t below = static_cast<std::uint64_t>(wide);
    if (below > (1ull << 63) || (below == (1ull << 63) && (kept & 1) != 0)) {
        if (++kept == 0) {
            kept = 1ull << 63;
            ++exponent;
        }
    }
    return {negative, exponent, kept};
}

Plain add_plain(Plain a, Plain b) {
    if (a.significand == 0)
        return b;
    if (b.significand == 0)
        return a;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand))
        std::swap(a, b);
    // One place of headroom for the carry; the bits shifted out folded into the lowest.
    const Wide large = static_cast<Wide>(a.significand) << 63;
    const int shift = a.exponent - b.exponent;
    Wide small = static_cast<Wide>(b.significand) << 63;
    if (shift >= 127)
        small = 1;
    else if (shift > 0)
        small = (small >> shift) | ((small << (128 - shift)) != 0 ? 1 : 0);
    if (a.negative == b.negative)
        return round_plain(a.negative, a.exponent + 1, large + small);
    if (large == small)
        return {false, 0, 0};
    return round_plain(a.negative, a.exponent + 1, large - small);
}

Plain mul_plain(Plain a, Plain b) {
    if (a.significand == 0 || b.significand == 0)
        return {false, 0, 0};
    return round_plain(a.negative != b.negative, a.exponent + b.exponent + 1,
                       static_cast<Wide>(a.significand) * b.significand);
}

double double_of(Plain a) {
    if (a.significand == 0)
        return 0;
    std::uint64_t kept = a.significand >> 11;
    const std::uint64_t below = a.significand & 0x7FF;
    if (below > 0x400 || (below == 0x400 && (kept & 1) != 0))
        ++kept;  // a carry into bit 53 moves on into the exponent
    const std::uint64_t bits = (static_cast<std::uint64_t>(a.exponent + 1023 - 1) << 52) + kept;
    return std::bit_cast<double>(bits | (a.negative ? 1ull << 63 : 0));
}

// The magnitudes' order: -1, 0 or 1.
int order_plain(Plain a, Plain b) {
    if (a.significand == 0 || b.significand == 0)
        return (a.significand != 0) - (b.significand != 0);
    if (a.exponent != b.exponent)
        return a.exponent < b.exponent ? -1 : 1;
    return (a.significand > b.significand) - (a.significand < b.significand);
}

bool less_plain(Plain a, Plain b) {
    const bool a_negative = a.negative && a.significand != 0;
    const bool b_negative = b.negative && b.significand != 0;
    if (a_negative != b_negative)
        return a_negative;
    const int order = order_plain(a, b);
    return a_negative ? order > 0 : order < 0;
}

template <void (*poll)()>
bool software_reference_pass(double& low, double& high, double& midpoint, double x) {
    Plain width = add_plain(plain(low), plain(-high));
    width.negative = false;
    if (less_plain(width, plain(tolerance)))
        return false;
    poll();
    Plain half = add_plain(plain(low), plain(high));
    --half.exponent;
    midpoint = double_of(half);
    poll();
    const Plain m = plain(midpoint);
    const Plain t = add_plain(mul_plain(mul_plain(m, m), m), plain(-x));
    poll();
    return move_end<poll>(less_plain(t, Plain{false, 0, 0}) ? low : high, midpoint);
}

using SearchPass = bool (*)(double& low, double& high, double& midpoint, double x);

// Whole searches; the checksum takes each result's bits and its count of passes.
template <SearchPass pass> std::uint64_t search_checksum() {
    std::uint64_t sum = 0;
    for (const double x : search_targets) {
        double low = 0;
        double high = x;
        double midpoint = 0;
        std::uint64_t passes = 0;
        while (pass(low, high, midpoint, x))
            ++passes;
        sum = sum * 31 + std::bit_cast<std::uint64_t>(midpoint) + passes;
    }
    return sum;
}

std::int64_t search_passes() {
    std::int64_t passes = 0;
    for (const double x : search_targets) {
        double low = 0;
        double high = x;
        double midpoint = 0;
        while (ext_cube_root_pass(CubeRootInterval{&low, &high, &midpoint}, tolerance, x, [] {}))
            ++passes;
    }
    return passes;
}

bool select(benchmark::State& state, ArithmeticBackend backend) {
    if (backend == ArithmeticBackend::hardware && !hardware_arithmetic_available()) {
        state.SkipWithError("no x87 extended format here");
        return false;
    }
    select_arithmetic_backend(backend);
    return true;
}

// Every variant is checked against the fused pass on the software backend,
// computed untimed: the references do exactly the same work.
void search_pass_bench(benchmark::State& state, ArithmeticBackend backend,
                       std::uint64_t (*checksum)()) {
    arm_break_poll();
    select_arithmetic_backend(ArithmeticBackend::software);
    const std::uint64_t expected = search_checksum<fused_pass>();
    const std::int64_t passes = search_passes();
    if (!select(state, backend))
        return;
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = checksum();
        benchmark::DoNotOptimize(sum);
    }
    if (sum != expected)
        state.SkipWithError("the search pass computed something else when timed");
    state.SetItemsProcessed(state.iterations() * passes);
    state.counters["ns_per_pass"] =
        benchmark::Counter(static_cast<double>(state.iterations() * passes),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

// Operand pairs of everyday sizes for the single operations.
const std::vector<Extended>& operands() {
    static const std::vector<Extended> values = [] {
        std::mt19937_64 random(4711);
        std::vector<Extended> v;
        for (int i = 0; i < 1024; ++i)
            v.push_back(Extended{random() | (1ull << 63),
                                 static_cast<std::uint16_t>(0x3FFF - 60 + random() % 120)});
        return v;
    }();
    return values;
}

using Operation = Extended (*)(Extended, Extended);

std::uint64_t fold(const std::vector<Extended>& v, Operation operation) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const Extended r = operation(v[i], v[i + 1]);
        sum = sum * 31 + r.significand + r.sign_exponent;
    }
    return sum;
}

void operation_bench(benchmark::State& state, ArithmeticBackend backend, Operation operation) {
    const std::vector<Extended>& v = operands();
    if (!select(state, backend))
        return;
    const std::uint64_t expected = fold(v, operation);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = fold(v, operation);
        benchmark::DoNotOptimize(sum);
    }
    if (sum != expected)
        state.SkipWithError("the operation computed something else when timed");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

std::uint64_t fold_to_double(const std::vector<Extended>& v) {
    std::uint64_t sum = 0;
    for (const Extended& x : v)
        sum = sum * 31 + std::bit_cast<std::uint64_t>(to_double(x));
    return sum;
}

void to_double_bench(benchmark::State& state, ArithmeticBackend backend) {
    const std::vector<Extended>& v = operands();
    if (!select(state, backend))
        return;
    const std::uint64_t expected = fold_to_double(v);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = fold_to_double(v);
        benchmark::DoNotOptimize(sum);
    }
    if (sum != expected)
        state.SkipWithError("to_double computed something else when timed");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

constexpr ArithmeticBackend hardware = ArithmeticBackend::hardware;
constexpr ArithmeticBackend software = ArithmeticBackend::software;

BENCHMARK_CAPTURE(search_pass_bench, hardware, hardware, search_checksum<fused_pass>);
BENCHMARK_CAPTURE(search_pass_bench, software, software, search_checksum<fused_pass>);
BENCHMARK_CAPTURE(search_pass_bench, x87_reference, hardware,
                  search_checksum<x87_reference_pass<reference_poll>>);
BENCHMARK_CAPTURE(search_pass_bench, software_reference, software,
                  search_checksum<software_reference_pass<reference_poll>>);
// What five real calls of the poll cost each reference: the limit of a pass that keeps them.
BENCHMARK_CAPTURE(search_pass_bench, x87_reference_with_calls, hardware,
                  search_checksum<x87_reference_pass<called_poll>>);
BENCHMARK_CAPTURE(search_pass_bench, software_reference_with_calls, software,
                  search_checksum<software_reference_pass<called_poll>>);
BENCHMARK_CAPTURE(operation_bench, add_hardware, hardware, ext_add);
BENCHMARK_CAPTURE(operation_bench, add_software, software, ext_add);
BENCHMARK_CAPTURE(operation_bench, mul_hardware, hardware, ext_mul);
BENCHMARK_CAPTURE(operation_bench, mul_software, software, ext_mul);
BENCHMARK_CAPTURE(operation_bench, div_hardware, hardware, ext_div);
BENCHMARK_CAPTURE(operation_bench, div_software, software, ext_div);
BENCHMARK_CAPTURE(to_double_bench, hardware, hardware);
BENCHMARK_CAPTURE(to_double_bench, software, software);

}  // namespace
