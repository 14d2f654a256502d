// The single extended operations on each backend, side by side (the search
// itself is timed in search_bench.cpp).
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

// The choice of backend is shared state that the ext_ operations and to_double() read, so it must
// be made before the first fold. On false the benchmark is already marked as skipped, and the
// caller must return without entering its timing loop.
bool select(benchmark::State& state, ArithmeticBackend backend) {
    if (backend == ArithmeticBackend::hardware && !hardware_arithmetic_available()) {
        state.SkipWithError("no x87 extended format here");
        return false;
    }
    select_arithmetic_backend(backend);
    return true;
}

// Operand pairs of everyday sizes for the single operations.
const std::vector<Extended>& operands() {
    // Built once, on the first call, which both benchmarks make before their timing loops. The
    // fixed seed gives each backend the same operands.
    static const std::vector<Extended> values = [] {
        std::mt19937_64 random(4711);
        std::vector<Extended> v;
        // Setting bit 63 keeps each significand normalized. The exponent field runs from 0x3FFF -
        // 60 to 0x3FFF + 59 with the sign bit clear, so the values are positive and their sums,
        // products and quotients stay far from overflow and underflow.
        for (int i = 0; i < 1024; ++i)
            v.push_back(Extended{random() | (1ull << 63),
                                 static_cast<std::uint16_t>(0x3FFF - 60 + random() % 120)});
        return v;
    }();
    return values;
}

using Operation = Extended (*)(Extended, Extended);

// Neighbours form the pairs, so 1024 values give 1023 operations. Multiplying by 31 makes the
// checksum depend on the order of the results; the unsigned sum wraps harmlessly.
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
    // Computed after select(), so the timed runs are checked against the same backend, not against
    // the other one.
    const std::uint64_t expected = fold(v, operation);
    std::uint64_t sum = 0;
    for (auto _ : state) {
        sum = fold(v, operation);
        benchmark::DoNotOptimize(sum);
    }
    // Each iteration overwrites the sum, so this checks the last one.
    if (sum != expected)
        state.SkipWithError("the operation computed something else when timed");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size() - 1));
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

// Adds the bit patterns, so even results that compare equal, such as 0.0 and -0.0, change the
// checksum.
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
    // One conversion per value, with no pairing: 1024 items an iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

constexpr ArithmeticBackend hardware = ArithmeticBackend::hardware;
constexpr ArithmeticBackend software = ArithmeticBackend::software;

BENCHMARK_CAPTURE(operation_bench, add_hardware, hardware, ext_add);
BENCHMARK_CAPTURE(operation_bench, add_software, software, ext_add);
BENCHMARK_CAPTURE(operation_bench, mul_hardware, hardware, ext_mul);
BENCHMARK_CAPTURE(operation_bench, mul_software, software, ext_mul);
BENCHMARK_CAPTURE(operation_bench, div_hardware, hardware, ext_div);
BENCHMARK_CAPTURE(operation_bench, div_software, software, ext_div);
BENCHMARK_CAPTURE(to_double_bench, hardware, hardware);
BENCHMARK_CAPTURE(to_double_bench, software, software);

}  // namespace
