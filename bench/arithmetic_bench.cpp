// The extended arithmetic on each backend, side by side: one pass of the
// cube-root search, and the single operations the number conversion leans on.
// Every benchmark folds what it computed into an integer checksum and checks
// it against an untimed run: a double handed to benchmark::DoNotOptimize can
// be miscompiled (GCC bug 105519), a checked integer cannot hide a lost result.
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "arithmetic/extended.h"

namespace {

// The stored state of one search pass: the interval and the value whose cube root is sought.
struct SearchState {
    double low;
    double high;
    double x;
};

// States taken from real searches over typical values, every pass of each.
const std::vector<SearchState>& search_states() {
    static const std::vector<SearchState> states = [] {
        std::vector<SearchState> all;
        select_arithmetic_backend(ArithmeticBackend::software);
        const Extended two = ext_from_int64(2);
        const Extended zero = ext_from_int64(0);
        for (double x : {27.0, 2.7e25, 0.5, 1000.0, 3.0, 1e-5, 123456.789, 8e300}) {
            double low = 0;
            double high = x < 2 ? 2 : x;
            for (int pass = 0; pass < 64; ++pass) {
                all.push_back({low, high, x});
                const double midpoint =
                    to_double(ext_div(ext_add(ext_from_double(low), ext_from_double(high)), two));
                const Extended m = ext_from_double(midpoint);
                const Extended t = ext_sub(ext_mul(ext_mul(m, m), m), ext_from_double(x));
                (ext_less(t, zero) ? low : high) = midpoint;
            }
        }
        select_arithmetic_backend(ArithmeticBackend::hardware);
        return all;
    }();
    return states;
}

// One pass: the midpoint (sum with a 64-bit significand, halved, stored as a
// double), its cube less X with every step extended, and the sign test. The
// checksum takes the midpoint's bits and the branch taken.
inline std::uint64_t search_pass(const SearchState& s, Extended two, Extended zero) {
    const double midpoint =
        to_double(ext_div(ext_add(ext_from_double(s.low), ext_from_double(s.high)), two));
    const Extended m = ext_from_double(midpoint);
    const Extended t = ext_sub(ext_mul(ext_mul(m, m), m), ext_from_double(s.x));
    return std::bit_cast<std::uint64_t>(midpoint) + (ext_less(t, zero) ? 1 : 0);
}

std::uint64_t search_checksum(const std::vector<SearchState>& states) {
    const Extended two = ext_from_int64(2);
    const Extended zero = ext_from_int64(0);
    std::uint64_t sum = 0;
    for (const SearchState& s : states)
        sum = sum * 31 + search_pass(s, two, zero);
    return sum;
}

bool select(benchmark::State& state, ArithmeticBackend backend) {
    if (backend == ArithmeticBackend::hardware && !hardware_arithmetic_available()) {
        state.SkipWithError("no x87 extended format here");
        return false;
    }
    select_arithmetic_backend(backend);
    return true;
}

void search_pass_bench(benchmark::State& state, ArithmeticBackend backend) {
    const std::vector<SearchState>& states = search_states();
    if (!select(state, backend))
        return;
    const std::uint64_t expected = search_checksum(states);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = search_checksum(states);
        benchmark::DoNotOptimize(sum);
    }
    if (sum != expected)
        state.SkipWithError("the search pass computed something else when timed");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(states.size()));
    state.counters["ns_per_pass"] =
        benchmark::Counter(static_cast<double>(state.iterations() * states.size()),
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

BENCHMARK_CAPTURE(search_pass_bench, hardware, hardware);
BENCHMARK_CAPTURE(search_pass_bench, software, software);
BENCHMARK_CAPTURE(operation_bench, add_hardware, hardware, ext_add);
BENCHMARK_CAPTURE(operation_bench, add_software, software, ext_add);
BENCHMARK_CAPTURE(operation_bench, mul_hardware, hardware, ext_mul);
BENCHMARK_CAPTURE(operation_bench, mul_software, software, ext_mul);
BENCHMARK_CAPTURE(operation_bench, div_hardware, hardware, ext_div);
BENCHMARK_CAPTURE(operation_bench, div_software, software, ext_div);
BENCHMARK_CAPTURE(to_double_bench, hardware, hardware);
BENCHMARK_CAPTURE(to_double_bench, software, software);

}  // namespace
