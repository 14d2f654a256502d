// The cube-root search as the program runs it (step 16 of the main sequence:
// its Break poll, its call sites, the calculator's variables), beside two
// plain loops that give the same bits: one in `long double` on the x87, one
// on a 64-bit significand in integers, each with its five polls as relaxed
// loads of a mark in line.
//
// Each value of the table weighs the same: every iteration runs each value's
// whole search a number of times inversely proportional to its passes, so the
// time per pass is the mean of the values' own times per pass, not that of the
// value with the most passes.
//
// Every benchmark folds its results into an integer checksum and checks it
// against an untimed run: a double handed to benchmark::DoNotOptimize can be
// miscompiled (GCC bug 105519). Before timing, each loop's result and passes
// for every value are checked against the program's own search.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "arithmetic/extended.h"
#include "calculator/cube_root.h"
#include "calculator/main_sequence.h"
#include "calculator/variables.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/run_state.h"

namespace {

constexpr double tolerance = 1E-07;

// Over the whole range: below 1 (brought into [1, 8) by powers of 8), near 1,
// the everyday values, large ones up to 2^87 and beyond (where the ends become
// neighbouring doubles), and negative ones.
const double values[] = {1E-05,   0.5,    0.9999999, 1.0,          1.0000001,
                         2.0,     8.0,    27.0,      1000.0,       123456.789,
                         2.7E+25, 0x1p87, 1E+30,     8E+300,       1.7976931348623157E+308,
                         -8.0,    -1.0,   -2.7E+25,  -1000000000.1};

struct Outcome {
    std::uint64_t midpoint_bits = 0;
    int passes = 0;
    bool operator==(const Outcome&) const = default;
};

// ---- the program's search ----

// The program's own poll counts nothing; the passes come from a run on the
// pass call, with a mark that stays set so that every poll is seen.
int passes_counted = 0;
void count_poll() { ++passes_counted; }
const std::atomic<bool> always_pending{true};

Outcome counted_search(double x) {
    CalculatorVariables v;
    v.tolerance = tolerance;
    v.entered_value = x;
    v.low = 0;
    v.high = x;
    passes_counted = 0;
    search_cube_root(v, SearchPoll{&always_pending, count_poll});
    return {std::bit_cast<std::uint64_t>(v.midpoint), passes_counted / 5};
}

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

// Steps 11 and 15 set the variables, step 16 searches.
double program_search(double x) {
    CalculatorVariables& v = calculator_variables();
    v.tolerance = tolerance;
    v.entered_value = x;
    v.low = 0;
    v.high = x;
    search_step();
    return v.midpoint;
}

// ---- the plain loops ----

std::atomic<bool> plain_pending{false};
[[gnu::noinline]] void plain_poll_taken() { plain_pending.store(false); }
inline void plain_poll() {
    if (plain_pending.load(std::memory_order_relaxed)) [[unlikely]]
        plain_poll_taken();
}

// |x| below 1 brought into [1, 8) by a power of 8, the root scaled back by the
// power of 2; a negative x takes the negated root of its magnitude.
template <typename Bisect> double plain_search(double x, Bisect bisect, int& passes) {
    if (x >= 0 && (x >= 1 || x == 0))
        return bisect(x, passes);
    double scaled = std::fabs(x);
    int k = 0;
    while (scaled < 1) {
        scaled = std::ldexp(scaled, 3);
        ++k;
    }
    const double root = std::ldexp(bisect(scaled, passes), -k);
    return x < 0 ? -root : root;
}

struct X87Bisect {
    double operator()(double x, int& passes) const {
        double low = 0;
        double high = x;
        double midpoint = 0;
        for (;;) {
            const long double width = static_cast<long double>(low) - high;
            if ((width < 0 ? -width : width) < tolerance)
                return midpoint;
            plain_poll();
            midpoint = static_cast<double>((static_cast<long double>(low) + high) / 2);
            plain_poll();
            const long double m = midpoint;
            const long double t = m * m * m - x;
            plain_poll();
            double& end = t < 0 ? low : high;
            const bool changed = end != midpoint;
            end = midpoint;
            plain_poll();
            plain_poll();
            ++passes;
            if (!changed)
                return midpoint;
        }
    }
};

// value = significand × 2^(exponent - 63), the significand's top bit set; zero
// has a zero significand. Normal numbers and zero only, all a search meets.
struct Soft {
    std::uint64_t significand;
    int exponent;
    bool negative;
};

using u128 = unsigned __int128;

Soft soft(double d) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(d);
    if ((bits << 1) == 0)
        return {0, 0, false};
    return {(bits << 11) | (1ull << 63), static_cast<int>((bits >> 52) & 0x7FF) - 1023,
            (bits >> 63) != 0};
}

// wide × 2^(exponent - 127), its top bit at bit 127, rounded to 64 bits:
// nearest, ties to even.
Soft round_soft(bool negative, int exponent, u128 wide) {
    auto kept = static_cast<std::uint64_t>(wide >> 64);
    const auto below = static_cast<std::uint64_t>(wide);
    if (below > (1ull << 63) || (below == (1ull << 63) && (kept & 1) != 0)) {
        if (++kept == 0) {
            kept = 1ull << 63;
            ++exponent;
        }
    }
    return {kept, exponent, negative};
}

// Brings a nonzero wide's top bit to bit 127.
u128 normalized(u128 wide, int& exponent) {
    const auto high = static_cast<std::uint64_t>(wide >> 64);
    const int shift = high != 0 ? std::countl_zero(high)
                                : 64 + std::countl_zero(static_cast<std::uint64_t>(wide));
    exponent -= shift;
    return wide << shift;
}

[[gnu::always_inline]] inline Soft add(Soft a, Soft b) {
    if (b.significand == 0)
        return a;
    if (a.significand == 0)
        return b;
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand))
        std::swap(a, b);
    // Bit 126 holds the larger one's top bit: one place for the carry, 63 below the last place.
    const u128 large = static_cast<u128>(a.significand) << 63;
    u128 small = static_cast<u128>(b.significand) << 63;
    const int shift = a.exponent - b.exponent;
    if (shift >= 127)
        small = 1;
    else if (shift > 0)
        small = (small >> shift) | ((small << (128 - shift)) != 0);
    int exponent = a.exponent + 1;
    if (a.negative == b.negative) {
        u128 sum = large + small;
        if ((sum >> 127) == 0) {
            sum <<= 1;
            --exponent;
        }
        return round_soft(a.negative, exponent, sum);
    }
    if (large == small)
        return {0, 0, false};
    const u128 difference = normalized(large - small, exponent);
    return round_soft(a.negative, exponent, difference);
}

Soft negate(Soft a) { return {a.significand, a.exponent, !a.negative}; }

[[gnu::always_inline]] inline Soft multiply(Soft a, Soft b) {
    if (a.significand == 0 || b.significand == 0)
        return {0, 0, a.negative != b.negative};
    u128 product = static_cast<u128>(a.significand) * b.significand;
    int exponent = a.exponent + b.exponent + 1;
    if ((product >> 127) == 0) {
        product <<= 1;
        --exponent;
    }
    return round_soft(a.negative != b.negative, exponent, product);
}

// A normal double's worth: the top 53 bits, rounded to nearest, ties to even.
double to_double(Soft a) {
    if (a.significand == 0)
        return 0;
    std::uint64_t kept = a.significand >> 11;
    const std::uint64_t below = a.significand & 0x7FF;
    if (below > 0x400 || (below == 0x400 && (kept & 1) != 0))
        ++kept;  // a carry into bit 53 moves on into the exponent
    const std::uint64_t bits = (static_cast<std::uint64_t>(a.exponent + 1022) << 52) + kept;
    return std::bit_cast<double>(bits | (a.negative ? 1ull << 63 : 0));
}

bool magnitude_below(Soft a, Soft b) {
    if (a.significand == 0 || b.significand == 0)
        return b.significand != 0 && a.significand == 0;
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

struct SoftBisect {
    double operator()(double x, int& passes) const {
        double low = 0;
        double high = x;
        double midpoint = 0;
        const Soft limit = soft(tolerance);
        for (;;) {
            if (magnitude_below(add(soft(low), negate(soft(high))), limit))
                return midpoint;
            plain_poll();
            Soft sum = add(soft(low), soft(high));
            --sum.exponent;
            midpoint = to_double(sum);
            plain_poll();
            const Soft m = soft(midpoint);
            const Soft t = add(multiply(multiply(m, m), m), negate(soft(x)));
            plain_poll();
            double& end = t.negative && t.significand != 0 ? low : high;
            const bool changed = end != midpoint;
            end = midpoint;
            plain_poll();
            plain_poll();
            ++passes;
            if (!changed)
                return midpoint;
        }
    }
};

// ---- the table's weights and the benchmark ----

struct Weighted {
    double value;
    int times;  // whole searches per iteration
};

std::vector<Weighted> weighted;
std::int64_t passes_per_iteration = 0;

// About 1,200 passes of each value per iteration.
void weigh() {
    if (!weighted.empty())
        return;
    for (const double x : values) {
        const int passes = counted_search(x).passes;
        const int times = std::max(1, static_cast<int>(std::lround(1200.0 / std::max(passes, 1))));
        weighted.push_back({x, times});
        passes_per_iteration += static_cast<std::int64_t>(times) * passes;
    }
}

enum class Search { program, x87_plain, software_plain };

template <Search kind> double search_once(double x) {
    int passes = 0;
    if constexpr (kind == Search::program)
        return program_search(x);
    else if constexpr (kind == Search::x87_plain)
        return plain_search(x, X87Bisect{}, passes);
    else
        return plain_search(x, SoftBisect{}, passes);
}

template <Search kind> std::uint64_t checksum() {
    std::uint64_t sum = 0;
    for (const Weighted& w : weighted)
        for (int i = 0; i < w.times; ++i)
            sum = sum * 31 + std::bit_cast<std::uint64_t>(search_once<kind>(w.value));
    return sum;
}

std::string describe(const char* what, double x, const Outcome& got, const Outcome& wanted) {
    char text[200];
    std::snprintf(text, sizeof text, "%s for %.17g: %016llx after %d passes, not %016llx after %d",
                  what, x, static_cast<unsigned long long>(got.midpoint_bits), got.passes,
                  static_cast<unsigned long long>(wanted.midpoint_bits), wanted.passes);
    return text;
}

// Each plain loop's result and passes for every value against the program's.
std::string check_plain_loops() {
    for (const double x : values) {
        const Outcome program = counted_search(x);
        if (std::bit_cast<std::uint64_t>(program_search(x)) != program.midpoint_bits)
            return "the search step gives another result than its passes for " + std::to_string(x);
        Outcome x87;
        Outcome software;
        x87.midpoint_bits = std::bit_cast<std::uint64_t>(plain_search(x, X87Bisect{}, x87.passes));
        software.midpoint_bits =
            std::bit_cast<std::uint64_t>(plain_search(x, SoftBisect{}, software.passes));
        if (software != program)
            return describe("the plain software loop", x, software, program);
        if (hardware_arithmetic_available() && x87 != program)
            return describe("the plain x87 loop", x, x87, program);
    }
    return {};
}

template <Search kind> void run_search_bench(benchmark::State& state, ArithmeticBackend backend) {
    if (backend == ArithmeticBackend::hardware && !hardware_arithmetic_available()) {
        state.SkipWithError("no x87 extended format here");
        return;
    }
    arm_break_poll();
    select_arithmetic_backend(backend);
    weigh();
    if (const std::string fault = check_plain_loops(); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    const std::uint64_t expected = checksum<Search::program>();
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = checksum<kind>();
        benchmark::DoNotOptimize(sum);
    }
    if (sum != expected)
        state.SkipWithError("the search computed something else when timed");
    state.SetItemsProcessed(state.iterations() * passes_per_iteration);
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

void search_bench(benchmark::State& state, Search kind, ArithmeticBackend backend) {
    switch (kind) {
    case Search::program:
        return run_search_bench<Search::program>(state, backend);
    case Search::x87_plain:
        return run_search_bench<Search::x87_plain>(state, backend);
    case Search::software_plain:
        return run_search_bench<Search::software_plain>(state, backend);
    }
}

constexpr ArithmeticBackend hardware = ArithmeticBackend::hardware;
constexpr ArithmeticBackend software = ArithmeticBackend::software;

BENCHMARK_CAPTURE(search_bench, hardware, Search::program, hardware);
BENCHMARK_CAPTURE(search_bench, x87_plain, Search::x87_plain, hardware);
BENCHMARK_CAPTURE(search_bench, software, Search::program, software);
BENCHMARK_CAPTURE(search_bench, software_plain, Search::software_plain, software);

}  // namespace
