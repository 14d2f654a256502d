// The two backends against each other, bit for bit, results and sticky marks:
// every pair of a table of edge values, then seeded random operands shaped to
// reach the hard cases (ties, carries, cancellation, far exponents, the edges
// of the double range, every operand class).
#include <atomic>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"
#include "arithmetic/extended_soft.h"
#include "arithmetic/extended_x87.h"
#include "arithmetic/uint128.h"
#include "console/power_of_ten_table.h"
#include "tests/support/printers.h"

// Only where the compiler has the x87 format is there a hardware backend to
// compare with.
#if TORVANEX_X87

namespace {

constexpr std::uint64_t top = 1ull << 63;

// Random operations of each kind in the default run and in the long sweep.
constexpr long default_count = 100'000;
constexpr long long_count = 10'000'000;

std::string hex(Extended x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.sign_exponent, x.significand);
    return text;
}

std::string hex(double x) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIX64, std::bit_cast<std::uint64_t>(x));
    return text;
}

std::string hex(std::int64_t x) { return std::to_string(x); }

std::string hex(int x) { return std::to_string(x); }

std::string hex(SteppedExtended x) { return hex(x.value) + (x.stepped ? " stepped" : ""); }

std::string hex(LimitedDouble x) {
    return x.below_limit ? hex(x.value) : "not below the limit (" + hex(x.value) + ")";
}

// The operands of one scale_to_double().
struct ScaleOperands {
    std::uint64_t integer;
    ExtendedFactors factors;
    Extended limit;
};

std::string hex(const ScaleOperands& x) {
    std::string text = std::to_string(x.integer);
    for (const Extended* factor : x.factors.factor)
        text += " x " + (factor != nullptr ? hex(*factor) : std::string("none"));
    return text + " below " + hex(x.limit);
}

Extended make(std::uint16_t sign_exponent, std::uint64_t significand) {
    return Extended{significand, sign_exponent};
}

// Edge values of every class: each is tried against each.
const std::vector<Extended>& edge_values() {
    static const std::vector<Extended> values = [] {
        std::vector<Extended> v;
        const std::uint64_t significands[] = {top,
                                              top | 1,
                                              ~0ull,
                                              ~0ull - 1,
                                              0xC000000000000000ull,
                                              0xAAAAAAAAAAAAAAABull,
                                              top | (1ull << 11),
                                              top | 0x400};
        const std::uint16_t exponents[] = {1,      2,      64,     0x3BFF, 0x3BCD,
                                           0x3C00, 0x3C01, 0x3FFE, 0x3FFF, 0x4000,
                                           0x403E, 0x43FE, 0x43FF, 0x7FFD, 0x7FFE};
        for (std::uint16_t e : exponents)
            for (std::uint64_t m : significands)
                for (std::uint16_t sign : {0, 0x8000})
                    v.push_back(make(e | sign, m));
        for (std::uint16_t sign : {0, 0x8000}) {
            v.push_back(make(sign, 0));                               // zero
            v.push_back(make(sign, 1));                               // smallest denormal
            v.push_back(make(sign, top - 1));                         // largest denormal
            v.push_back(make(sign, 0x0000000100000000ull));           // a denormal
            v.push_back(make(sign, top));                             // pseudo-denormal
            v.push_back(make(sign, ~0ull));                           // pseudo-denormal
            v.push_back(make(sign | 0x7FFF, top));                    // infinity
            v.push_back(make(sign | 0x7FFF, 0xC000000000000000ull));  // quiet NaN
            v.push_back(make(sign | 0x7FFF, 0xC000000000000123ull));  // quiet NaN with payload
            v.push_back(make(sign | 0x7FFF, 0xFFFFFFFFFFFFFFFFull));  // quiet NaN, all ones
            v.push_back(make(sign | 0x7FFF, top | 1));                // signaling NaN
            v.push_back(make(sign | 0x7FFF, top | 0x123));            // signaling NaN
            v.push_back(make(sign | 0x7FFF, top | (1ull << 61)));     // signaling NaN, high payload
            v.push_back(make(sign | 0x3FFF, 0x4000000000000000ull));  // unnormal
            v.push_back(make(sign | 0x3FFF, 0));                      // pseudo-zero
            v.push_back(make(sign | 0x7FFF, 0));                      // pseudo-infinity
            v.push_back(make(sign | 0x7FFF, 0x4000000000000000ull));  // pseudo-NaN
        }
        return v;
    }();
    return values;
}

// Random operands shaped towards the cases where rounding is hard.
class OperandSource {
  public:
    explicit OperandSource(std::uint64_t seed) : random_(seed) {}

    std::uint64_t bits() { return random_(); }
    unsigned below(unsigned n) { return static_cast<unsigned>(random_() % n); }

    // A significand with its top bit set: fully random, short (few bits, so that
    // sums and products land exactly on ties), or a run of ones (carries).
    std::uint64_t significand() {
        switch (below(6)) {
        case 0: {
            const unsigned length = 1 + below(64);  // bits kept from the top
            return top | (length == 64 ? bits() : bits() & ~(~0ull >> length));
        }
        case 1:
            return ~0ull << below(64);
        case 2:
            return top | (bits() & 0xFFFull) << below(52);
        default:
            return top | bits();
        }
    }

    std::uint16_t exponent() {
        switch (below(8)) {
        case 0:
            return static_cast<std::uint16_t>(1 + below(0x7FFE));  // anywhere
        case 1:
            return static_cast<std::uint16_t>(1 + below(80));  // near the denormals
        case 2:
            return static_cast<std::uint16_t>(0x7FFE - below(80));  // near overflow
        case 3:
            // the doubles' subnormals
            return static_cast<std::uint16_t>(0x3FFF - 1022 - 80 + below(120));
        case 4:
            return static_cast<std::uint16_t>(0x3FFF + 1023 - 40 + below(60));  // double overflow
        default:
            return static_cast<std::uint16_t>(0x3FFF - 70 + below(140));  // everyday sizes
        }
    }

    std::uint16_t sign() { return below(2) != 0 ? 0x8000 : 0; }

    // Any operand: mostly normal, sometimes one of the special classes.
    Extended any() {
        const unsigned kind = below(40);
        if (kind < 2)
            return edge_values()[below(static_cast<unsigned>(edge_values().size()))];
        if (kind < 4)  // denormal or pseudo-denormal
            return make(sign(), kind == 2 ? bits() >> (1 + below(63)) : top | bits());
        if (kind < 5)  // NaN of either kind, any payload
            return make(sign() | 0x7FFF, top | (bits() >> below(3)));
        return make(sign() | exponent(), significand());
    }

    // A second operand near the first: the same size give or take a few places
    // (cancellation), a significand a few units off, or far away (a huge
    // exponent difference).
    Extended partner(Extended a) {
        const int e = a.biased_exponent();
        switch (below(6)) {
        case 0: {
            const int delta = static_cast<int>(below(7)) - 3;
            const std::uint64_t m =
                a.significand + static_cast<std::uint64_t>(static_cast<std::int64_t>(below(9)) - 4);
            return make(static_cast<std::uint16_t>(sign() | clamp(e + delta)), m | top);
        }
        case 1: {
            const int delta = static_cast<int>(below(200)) - 100;
            return make(static_cast<std::uint16_t>(sign() | clamp(e + delta)), significand());
        }
        case 2: {  // a shift just past the significand: the lost bits make the tie or break it
            const int delta = 60 + static_cast<int>(below(10));
            return make(static_cast<std::uint16_t>(sign() | clamp(e - delta)), significand());
        }
        default:
            return any();
        }
    }

    // A double of any class, biased towards the subnormals and the range ends.
    double any_double() {
        switch (below(5)) {
        case 0:
            return std::bit_cast<double>(bits());  // any pattern, NaNs included
        case 1:
            // subnormal
            return std::bit_cast<double>((bits() & 0x800FFFFFFFFFFFFFull) >> below(53));
        case 2:
            return std::bit_cast<double>((bits() & 0x800FFFFFFFFFFFFFull) |
                                         static_cast<std::uint64_t>(0x7FE - below(3)) << 52);
        default:
            return std::bit_cast<double>((bits() & 0x800FFFFFFFFFFFFFull) |
                                         static_cast<std::uint64_t>(1 + below(0x7FE)) << 52);
        }
    }

    // A 64-bit integer of any length.
    std::int64_t any_int64() {
        const std::uint64_t x = bits() >> below(64);
        return static_cast<std::int64_t>(below(2) != 0 ? 0 - x : x);
    }

    // An extended value headed for a double: its cut (at bit 11, or further up
    // for a subnormal result) lands on an exact tie, a unit either side of it,
    // or anywhere.
    Extended towards_double() {
        Extended x = any();
        if (below(4) == 0)
            return x;
        const unsigned e = below(2) != 0 ? 0x3FFF - 1022 - below(70) : x.biased_exponent();
        x.sign_exponent = static_cast<std::uint16_t>((x.sign_exponent & 0x8000) | e);
        const int double_exponent = static_cast<int>(e) - 0x3FFF + 1023;
        const int cut = double_exponent >= 1 ? 11 : 12 - double_exponent;
        if (cut > 64)
            return x;
        const std::uint64_t half = 1ull << (cut - 1);
        x.significand = (x.significand & ~(2 * half - 1)) | half | top;
        x.significand += static_cast<std::uint64_t>(static_cast<std::int64_t>(below(3)) - 1);
        return x;
    }

  private:
    static int clamp(int e) { return e < 1 ? 1 : e > 0x7FFE ? 0x7FFE : e; }

    std::mt19937_64 random_;
};

// Compares one operation on both backends, results and marks; reports at most
// a few mismatches per kind, with the operands.
class Differential {
  public:
    explicit Differential(const char* kind) : kind_(kind) {
        x87_backend::take_exception_flags();
        soft_backend::take_exception_flags();
    }
    ~Differential() {
        if (mismatches_ > 0)
            ADD_FAILURE() << kind_ << ": " << mismatches_ << " mismatches in " << checked_;
    }

    template <typename First, typename Second, typename Result>
    void check(Result hardware, Result software, First a, Second b) {
        const unsigned hardware_marks = x87_backend::take_exception_flags();
        const unsigned software_marks = soft_backend::take_exception_flags();
        ++checked_;
        if (same(hardware, software) && hardware_marks == software_marks)
            return;
        if (++mismatches_ <= 10)
            ADD_FAILURE() << kind_ << "(" << hex(a) << ", " << hex(b) << "): x87 " << hex(hardware)
                          << " marks " << hardware_marks << ", software " << hex(software)
                          << " marks " << software_marks;
    }

  private:
    static bool same(Extended x, Extended y) { return x == y; }
    static bool same(double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    }
    static bool same(int x, int y) { return x == y; }
    static bool same(SteppedExtended x, SteppedExtended y) {
        return x.stepped == y.stepped && x.value == y.value;
    }
    static bool same(LimitedDouble x, LimitedDouble y) {
        return x.below_limit == y.below_limit && same(x.value, y.value);
    }

    const char* kind_;
    long checked_ = 0;
    long mismatches_ = 0;
};

class ArithmeticBackends : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!hardware_arithmetic_available())
            GTEST_SKIP() << "no x87 extended format here: nothing to compare against";
    }
};

using BinaryOperation = Extended (*)(Extended, Extended);
struct BinaryKind {
    const char* name;
    BinaryOperation hardware;
    BinaryOperation software;
};
const BinaryKind binary_kinds[] = {
    {"add", x87_backend::add, soft_backend::add},
    {"sub", x87_backend::sub, soft_backend::sub},
    {"mul", x87_backend::mul, soft_backend::mul},
    {"div", x87_backend::div, soft_backend::div},
};

void run_binary_sweep(std::uint64_t seed, long count) {
    for (const BinaryKind& kind : binary_kinds) {
        OperandSource source(seed);
        Differential differential(kind.name);
        for (long i = 0; i < count; ++i) {
            const Extended a = source.any();
            const Extended b = source.partner(a);
            // Both orders: the partner relation is not symmetric.
            differential.check(kind.hardware(a, b), kind.software(a, b), a, b);
            differential.check(kind.hardware(b, a), kind.software(b, a), b, a);
        }
    }
    OperandSource source(seed);
    Differential differential("compare");
    for (long i = 0; i < count; ++i) {
        const Extended a = source.any();
        const Extended b = source.below(8) == 0 ? a : source.partner(a);
        differential.check(x87_backend::compare(a, b), soft_backend::compare(a, b), a, b);
    }
}

void run_conversion_sweep(std::uint64_t seed, long count) {
    OperandSource source(seed);
    {
        Differential differential("from_int64");
        for (long i = 0; i < count; ++i) {
            const std::int64_t v = source.any_int64();
            differential.check(x87_backend::from_int64(v), soft_backend::from_int64(v), v, v);
        }
    }
    {
        Differential differential("from_double");
        for (long i = 0; i < count; ++i) {
            const double v = source.any_double();
            differential.check(x87_backend::from_double(v), soft_backend::from_double(v), v, v);
        }
    }
    {
        Differential differential("to_double");
        for (long i = 0; i < count; ++i) {
            const Extended v = source.towards_double();
            differential.check(x87_backend::to_double(v), soft_backend::to_double(v), v, v);
        }
    }
}

// The conversion's chain, spelt out as the operations one by one on one backend.
template <Extended (*mul)(Extended, Extended), int (*compare)(Extended, Extended),
          double (*to_double)(Extended)>
LimitedDouble scale_one_by_one(const ScaleOperands& x) {
    int shift = x.integer == 0 ? 0 : std::countl_zero(x.integer);
    Extended v = x.integer == 0
                     ? Extended{}
                     : Extended{x.integer << shift, static_cast<std::uint16_t>(16383 + 63 - shift)};
    for (const Extended* factor : x.factors.factor)
        if (factor != nullptr)
            v = mul(v, *factor);
    if (compare(v, x.limit) != -1)
        return {};
    return {to_double(v), true};
}

// The printing's chain, spelt out as ext_mul one by one on one backend.
template <Extended (*mul)(Extended, Extended)>
Extended scale_steps(Extended v, const ExtendedFactors& factors) {
    for (const Extended* factor : factors.factor)
        if (factor != nullptr)
            v = mul(v, *factor);
    return v;
}

// The printing's call spelt out: the chain from a double, then one more
// product when the value is not below the ceiling (the operands' limit).
template <Extended (*from_double)(double), Extended (*mul)(Extended, Extended),
          int (*compare)(Extended, Extended)>
SteppedExtended stepped_steps(double d, const ScaleOperands& x, Extended step) {
    const Extended v = scale_steps<mul>(from_double(d), x.factors);
    if (compare(v, x.limit) == -1)
        return {v, false};
    return {mul(v, step), true};
}

// 2^1024 - 2^970: where a decimal conversion stops with "Overflow".
constexpr Extended double_overflow_limit{0xFFFFFFFFFFFFFC00ull, 0x43FE};

// Operands for scale_to_double(): mostly what a decimal conversion gives it (18
// digits, powers of ten from the table, the double overflow limit), and around
// that every class of operand, products that tie or carry out of the top bit,
// products on the edges of the extended range (and back from below it), exact
// ties for the double, and results on the limit itself.
class ScaleSource {
  public:
    explicit ScaleSource(std::uint64_t seed) : source_(seed) {}

    ScaleOperands next() {
        ScaleOperands x{integer(), {}, double_overflow_limit};
        switch (source_.below(10)) {
        case 0:  // any factors, null ones anywhere
            for (const Extended*& factor : x.factors.factor)
                factor = source_.below(4) == 0 ? nullptr : keep(source_.any());
            break;
        case 1: {  // a power of two: an exact product, so the double's rounding meets the
                   // integer's own bits, ties included, at any size
            x.integer = (source_.bits() | top) >> source_.below(12);
            x.integer = (x.integer & ~0x7FFull) | 0x400 | (source_.below(2) != 0 ? 0x800 : 0);
            x.integer +=
                static_cast<std::uint64_t>(static_cast<std::int64_t>(source_.below(3)) - 1);
            const int scale = static_cast<int>(source_.below(2300)) - 1150;
            x.factors.factor[source_.below(3)] =
                keep(make(static_cast<std::uint16_t>(0x3FFF + scale), top));
            break;
        }
        case 2:  // the limit reached exactly, or a unit either side of it
            x.integer = double_overflow_limit.significand +
                        static_cast<std::uint64_t>(static_cast<std::int64_t>(source_.below(3)) - 1);
            x.factors.factor[0] = keep(make(0x3FFF + 1023 - 63, top));
            break;
        case 3: {  // a product that carries out of the top bit: (2^63 + c) × (2^64 - 2c) is
                   // just below 2^127
            const std::uint64_t c = 1 + source_.below(1000);
            x.integer = top + c;
            x.factors.factor[source_.below(3)] =
                keep(make(source_.exponent(), 0 - 2 * c - source_.below(2)));
            break;
        }
        case 4: {  // a product on an exact tie that the double's rounding sees
            const auto [integer, factor] = tie_seen_by_the_double();
            x.integer = integer;
            x.factors.factor[source_.below(3)] = keep(factor);
            break;
        }
        case 5:  // anywhere near the ends of the extended range
            for (const Extended*& factor : x.factors.factor)
                factor =
                    source_.below(3) == 0
                        ? nullptr
                        : keep(make(source_.below(2) != 0 ? clamp(1 + source_.below(2400))
                                                          : clamp(0x7FFE - source_.below(2400)),
                                    source_.significand()));
            break;
        case 6: {  // a product a few places either side of an end of the normal range
            if (x.integer == 0)
                x.integer = 1;
            const int integer_exponent = 0x3FFF + 63 - std::countl_zero(x.integer);
            const int off = static_cast<int>(source_.below(9)) - 4;
            const bool carry = source_.below(2) != 0;  // then the significands carry, as above
            if (carry)
                x.integer = top + 1 + source_.below(1000);
            const std::uint64_t significand =
                carry ? 0 - 2 * (x.integer - top) : source_.significand();
            if (source_.below(2) != 0) {
                // Down to the denormals after a first product by a tiny factor, and
                // sometimes back into the range of doubles by a huge third one.
                const int first = integer_exponent + 1 - 0x3FFF + 1;
                x.factors.factor[0] = keep(make(1, top));
                x.factors.factor[1] = keep(make(clamp(off - first + 0x3FFF), significand));
                if (source_.below(2) != 0)
                    x.factors.factor[2] =
                        keep(make(clamp(0x7FFE - source_.below(40)), source_.significand()));
            } else {  // up to overflow
                x.factors.factor[source_.below(3)] =
                    keep(make(clamp(0x7FFE + off - integer_exponent + 0x3FFF), significand));
            }
            break;
        }
        default:  // a decimal conversion's own chain
            x.factors = power_of_ten_chain(static_cast<int>(source_.below(661)) - 346);
            break;
        }
        switch (source_.below(10)) {
        case 0:
            x.limit = source_.any();
            break;
        case 1:
            x.limit = source_.partner(x.limit);
            break;
        default:
            break;
        }
        return x;
    }

  private:
    static std::uint16_t clamp(int e) {
        return static_cast<std::uint16_t>(e < 1 ? 1 : e > 0x7FFE ? 0x7FFE : e);
    }

    // a × b with 65 bits, the last one set: a tie between two extended values, whose
    // last 11 bits are about half the double's last place, so that rounding the tie
    // to even or otherwise gives another double. b has 32 bits (below 1.5 × 2^31),
    // a 34 (below 2^65 / b), its low 12 bits chosen for the product's.
    std::pair<std::uint64_t, Extended> tie_seen_by_the_double() {
        // Bit 30 clear keeps b below 1.5 x 2^31, so that a third of the a's below 2^34
        // give a 65-bit product; a is drawn among those.
        const std::uint64_t b = (source_.bits() & 0x3FFFFFFFull) | 1ull << 31 | 1;
        std::uint64_t inverse = b;  // b^-1 modulo 2^64, by Newton's iteration
        for (int i = 0; i < 5; ++i)
            inverse *= 2 - b * inverse;
        const std::uint64_t kept_low = 0x3FF + 2 * source_.below(2);  // 0x3FF or 0x401
        const std::uint64_t a_low = ((kept_low << 1 | 1) * inverse) & 0xFFF;
        const std::uint64_t a_limit = static_cast<std::uint64_t>(
            ((static_cast<Uint128>(1) << 65) - 1) / b);  // a × b below 2^65
        const std::uint64_t a =
            ((1ull << 33) + source_.bits() % (a_limit - (1ull << 33) - 0x1000)) & ~0xFFFull;
        return {a | a_low,
                make(static_cast<std::uint16_t>(0x3FFF - 100 + source_.below(200)), b << 32)};
    }

    // An integer of any length, mostly of 18 digits.
    std::uint64_t integer() {
        switch (source_.below(4)) {
        case 0:
            return source_.bits() >> source_.below(64) >> source_.below(2);
        case 1:
            return ~0ull - source_.below(3);
        default:
            return 100000000000000000ull + source_.bits() % 900000000000000000ull;
        }
    }

    // The factors live here until the next operands are drawn.
    const Extended* keep(Extended value) {
        kept_[next_kept_] = value;
        const Extended* kept = &kept_[next_kept_];
        next_kept_ = (next_kept_ + 1) % 3;
        return kept;
    }

    OperandSource source_;
    Extended kept_[3];
    int next_kept_ = 0;
};

// Each check pairs one computation on the x87 with one in software, so that
// each backend's marks belong to one side: the two chains, and each chain
// against the other backend's operations one by one.
void run_scale_sweep(std::uint64_t seed, long count) {
    constexpr auto x87_steps =
        scale_one_by_one<x87_backend::mul, x87_backend::compare, x87_backend::to_double>;
    constexpr auto software_steps =
        scale_one_by_one<soft_backend::mul, soft_backend::compare, soft_backend::to_double>;
    ScaleSource source(seed);
    Differential chains("scale_to_double");
    Differential against_x87_steps("scale_to_double against the x87 operations one by one");
    Differential against_software_steps(
        "scale_to_double against the software operations one by one");
    // The same factors applied to any double made extended.
    OperandSource values(seed ^ 0x5CA1E);
    Differential double_scales("scale_double");
    Differential double_scales_against_steps(
        "scale_double against the other backend's operations one by one");
    for (long i = 0; i < count; ++i) {
        const ScaleOperands x = source.next();
        const double d = values.any_double();
        const Extended step = values.any();
        double_scales.check(x87_backend::scale_double(d, x.factors, x.limit, step),
                            soft_backend::scale_double(d, x.factors, x.limit, step), d, x);
        double_scales_against_steps.check(
            stepped_steps<x87_backend::from_double, x87_backend::mul, x87_backend::compare>(d, x,
                                                                                            step),
            soft_backend::scale_double(d, x.factors, x.limit, step), d, x);
        double_scales_against_steps.check(
            x87_backend::scale_double(d, x.factors, x.limit, step),
            stepped_steps<soft_backend::from_double, soft_backend::mul, soft_backend::compare>(
                d, x, step),
            d, x);
        chains.check(x87_backend::scale_to_double(x.integer, x.factors, x.limit),
                     soft_backend::scale_to_double(x.integer, x.factors, x.limit), x, x);
        against_x87_steps.check(x87_steps(x),
                                soft_backend::scale_to_double(x.integer, x.factors, x.limit), x, x);
        against_software_steps.check(x87_backend::scale_to_double(x.integer, x.factors, x.limit),
                                     software_steps(x), x, x);
    }
}

// ---- the cube-root search pass ----

// Where a pass stands: the variables it writes, and the marks since the last
// snapshot (both backends' taken, so that a pass on either answers alike).
struct PassSnapshot {
    std::uint64_t low;
    std::uint64_t high;
    std::uint64_t midpoint;
    unsigned marks;
    bool operator==(const PassSnapshot&) const = default;
};

// What a pass did: a snapshot at each poll and one at its end, and its answer.
struct PassRecord {
    std::vector<PassSnapshot> snapshots;
    bool another_pass;
    bool operator==(const PassRecord&) const = default;
};

struct PassOperands {
    double low;
    double high;
    double tolerance;
    double target;
};

std::string hex(const PassOperands& x) {
    return "low " + hex(x.low) + " high " + hex(x.high) + " tolerance " + hex(x.tolerance) +
           " target " + hex(x.target);
}

std::string hex(const PassRecord& r) {
    std::string text = r.another_pass ? "another pass;" : "last pass;";
    for (const PassSnapshot& s : r.snapshots) {
        char line[80];
        std::snprintf(line, sizeof line, " [%016" PRIX64 " %016" PRIX64 " %016" PRIX64 " %u]",
                      s.low, s.high, s.midpoint, s.marks);
        text += line;
    }
    return text;
}

// The variables a pass works on, reachable from the poll (a plain function).
struct PassVariables {
    double low, high, midpoint;
    std::vector<PassSnapshot>* snapshots;
};
PassVariables pass_variables;

PassSnapshot snapshot() {
    const unsigned marks =
        x87_backend::take_exception_flags() | soft_backend::take_exception_flags();
    return {std::bit_cast<std::uint64_t>(pass_variables.low),
            std::bit_cast<std::uint64_t>(pass_variables.high),
            std::bit_cast<std::uint64_t>(pass_variables.midpoint), marks};
}

void snapshot_poll() { pass_variables.snapshots->push_back(snapshot()); }
// A mark that stays set: every poll takes a snapshot.
const std::atomic<bool> always_pending{true};

using PassFunction = bool (*)(const CubeRootInterval&, double, double, const SearchPoll&);

PassRecord record_pass(PassFunction pass, const PassOperands& x) {
    PassRecord record;
    x87_backend::take_exception_flags();
    soft_backend::take_exception_flags();
    pass_variables = {x.low, x.high, 0.5, &record.snapshots};
    const CubeRootInterval interval{&pass_variables.low, &pass_variables.high,
                                    &pass_variables.midpoint};
    record.another_pass =
        pass(interval, x.tolerance, x.target, SearchPoll{&always_pending, snapshot_poll});
    record.snapshots.push_back(snapshot());
    return record;
}

// The pass as the operations one by one on one backend, as the search spelt it out.
template <Extended (*from_double)(double), Extended (*add)(Extended, Extended),
          Extended (*sub)(Extended, Extended), Extended (*mul)(Extended, Extended),
          Extended (*div)(Extended, Extended), int (*compare)(Extended, Extended),
          double (*to_double)(Extended)>
bool pass_one_by_one(const CubeRootInterval& v, double tolerance, double target,
                     const SearchPoll& poll) {
    const Extended two = from_double(2);
    const Extended zero = from_double(0);
    const Extended width = ext_abs(sub(from_double(*v.low), from_double(*v.high)));
    if (compare(width, from_double(tolerance)) == -1)
        return false;
    poll();
    *v.midpoint = to_double(div(add(from_double(*v.low), from_double(*v.high)), two));
    poll();
    const Extended m = from_double(*v.midpoint);
    const Extended t = sub(mul(mul(m, m), m), from_double(target));
    poll();
    const double low_before = *v.low;
    const double high_before = *v.high;
    if (compare(t, zero) == -1)
        *v.low = *v.midpoint;
    else
        *v.high = *v.midpoint;
    poll();
    poll();
    return std::bit_cast<std::uint64_t>(*v.low) != std::bit_cast<std::uint64_t>(low_before) ||
           std::bit_cast<std::uint64_t>(*v.high) != std::bit_cast<std::uint64_t>(high_before);
}

constexpr PassFunction x87_pass_steps =
    pass_one_by_one<x87_backend::from_double, x87_backend::add, x87_backend::sub, x87_backend::mul,
                    x87_backend::div, x87_backend::compare, x87_backend::to_double>;
constexpr PassFunction software_pass_steps =
    pass_one_by_one<soft_backend::from_double, soft_backend::add, soft_backend::sub,
                    soft_backend::mul, soft_backend::div, soft_backend::compare,
                    soft_backend::to_double>;

// Checks both fused passes against each other and against the other backend's
// operations one by one: every variable at every poll, the marks between two
// polls, the answer. Returns the software's pass.
PassRecord check_pass(const PassOperands& x, long& mismatches) {
    const PassRecord hardware = record_pass(x87_backend::cube_root_pass, x);
    const PassRecord software = record_pass(soft_backend::cube_root_pass, x);
    const PassRecord hardware_steps = record_pass(x87_pass_steps, x);
    const PassRecord software_steps = record_pass(software_pass_steps, x);
    if ((hardware != software || hardware != software_steps || software != hardware_steps) &&
        ++mismatches <= 10)
        ADD_FAILURE() << "cube_root_pass(" << hex(x) << "):\n  x87 " << hex(hardware)
                      << "\n  software " << hex(software) << "\n  x87 steps " << hex(hardware_steps)
                      << "\n  software steps " << hex(software_steps);
    return software;
}

// Zeros, infinities, NaNs of both kinds, the ends of the range, and a few
// everyday values.
constexpr std::uint64_t pass_specials[] = {
    0x0000000000000000ull, 0x8000000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull,
    0x7FF8000000000000ull, 0xFFF8000000000001ull, 0x7FF0000000000001ull, 0xFFF4000000000000ull,
    0x0000000000000001ull, 0x7FEFFFFFFFFFFFFFull, 0x0010000000000000ull, 0x4000000000000000ull,
    0xBFF0000000000000ull};

// Every pair of those as the ends, with tolerances and targets among them.
void check_edge_passes() {
    long mismatches = 0;
    for (std::uint64_t low : pass_specials)
        for (std::uint64_t high : pass_specials)
            for (double tolerance : {1E-07, 0.0, -1.0, std::bit_cast<double>(pass_specials[4])})
                for (std::uint64_t target : pass_specials)
                    check_pass({std::bit_cast<double>(low), std::bit_cast<double>(high), tolerance,
                                std::bit_cast<double>(target)},
                               mismatches);
    EXPECT_EQ(mismatches, 0) << "cube_root_pass on edge values";
}

// A double of any class, one of those one time in four.
double pass_double(OperandSource& source) {
    const auto& specials = pass_specials;
    if (source.below(4) == 0)
        return std::bit_cast<double>(specials[source.below(std::size(specials))]);
    return source.any_double();
}

// Whole searches of targets of every size from 0 up (every pass of each), then
// passes from random states: ends and targets of every class, neighbouring
// and equal ends, tolerances of any size.
void run_search_pass_sweep(std::uint64_t seed, long count) {
    OperandSource source(seed);
    long mismatches = 0;
    long checked = 0;
    while (checked < count) {
        PassOperands x{0, 0, 1E-07, 0};
        switch (source.below(4)) {
        case 0: {  // a whole search, as the calculator runs it
            x.target = std::abs(source.any_double());
            if (!(x.target >= 1))
                x.target = std::ldexp(1.0 + source.below(7), static_cast<int>(source.below(8)));
            x.high = x.target;
            for (int pass = 0; pass < 1200 && checked < count; ++pass, ++checked) {
                const PassRecord r = check_pass(x, mismatches);
                if (!r.another_pass)
                    break;
                x.low = std::bit_cast<double>(r.snapshots.back().low);
                x.high = std::bit_cast<double>(r.snapshots.back().high);
            }
            continue;
        }
        case 1:  // neighbouring or equal ends
            x.low = source.any_double();
            x.high = std::bit_cast<double>(std::bit_cast<std::uint64_t>(x.low) + source.below(3));
            x.target = source.any_double();
            break;
        default:
            x.low = pass_double(source);
            x.high = pass_double(source);
            x.target = source.below(2) != 0 ? pass_double(source) : x.high;
            if (source.below(4) == 0)
                x.tolerance = pass_double(source);
            break;
        }
        check_pass(x, mismatches);
        ++checked;
    }
    if (mismatches > 0)
        ADD_FAILURE() << "cube_root_pass: " << mismatches << " mismatches in " << checked;
}

TEST_F(ArithmeticBackends, AgreeOnEveryPairOfEdgeValues) {
    const std::vector<Extended>& values = edge_values();
    for (const BinaryKind& kind : binary_kinds) {
        Differential differential(kind.name);
        for (Extended a : values)
            for (Extended b : values)
                differential.check(kind.hardware(a, b), kind.software(a, b), a, b);
    }
    Differential compare("compare");
    for (Extended a : values)
        for (Extended b : values)
            compare.check(x87_backend::compare(a, b), soft_backend::compare(a, b), a, b);
    Differential to_double("to_double");
    for (Extended a : values)
        to_double.check(x87_backend::to_double(a), soft_backend::to_double(a), a, a);
    check_edge_passes();
}

TEST_F(ArithmeticBackends, AgreeOnEdgeIntegersAndDoubles) {
    const std::int64_t integers[] = {0,
                                     1,
                                     -1,
                                     INT64_MAX,
                                     INT64_MIN,
                                     INT64_MIN + 1,
                                     1ll << 53,
                                     (1ll << 53) + 1,
                                     -(1ll << 62),
                                     0x123456789ABCDEFll};
    Differential from_int64("from_int64");
    for (std::int64_t v : integers)
        from_int64.check(x87_backend::from_int64(v), soft_backend::from_int64(v), v, v);
    const std::uint64_t doubles[] = {0,
                                     1ull << 63,
                                     1,
                                     0x000FFFFFFFFFFFFFull,
                                     0x0010000000000000ull,
                                     0x7FEFFFFFFFFFFFFFull,
                                     0x7FF0000000000000ull,
                                     0xFFF0000000000000ull,
                                     0x7FF8000000000000ull,
                                     0xFFF8000000000001ull,
                                     0x7FF0000000000001ull,
                                     0xFFF7FFFFFFFFFFFFull,
                                     0x3FF0000000000000ull};
    Differential from_double("from_double");
    for (std::uint64_t bits : doubles) {
        const double v = std::bit_cast<double>(bits);
        from_double.check(x87_backend::from_double(v), soft_backend::from_double(v), v, v);
    }
}

// A whole search as one call against its passes one after another, on each
// backend: the same ends, midpoint, polls and marks, from ends and targets of
// every class (the loop keeps the ends in registers between its passes).
using SearchFunction = void (*)(const CubeRootInterval&, double, double, const SearchPoll&);
int search_polls = 0;
void count_search_poll() { ++search_polls; }

struct SearchRecord {
    std::uint64_t low, high, midpoint;
    int polls;
    unsigned marks;
    bool operator==(const SearchRecord&) const = default;
};

SearchRecord run_search(const PassOperands& x, PassFunction pass, SearchFunction search,
                        unsigned (*take_marks)()) {
    double low = x.low, high = x.high, midpoint = 0.5;
    const CubeRootInterval interval{&low, &high, &midpoint};
    const SearchPoll poll{&always_pending, count_search_poll};
    take_marks();
    search_polls = 0;
    if (search != nullptr) {
        search(interval, x.tolerance, x.target, poll);
    } else {
        while (pass(interval, x.tolerance, x.target, poll)) {
        }
    }
    return {std::bit_cast<std::uint64_t>(low), std::bit_cast<std::uint64_t>(high),
            std::bit_cast<std::uint64_t>(midpoint), search_polls, take_marks()};
}

TEST_F(ArithmeticBackends, AWholeSearchIsItsPassesOneAfterAnother) {
    struct Backend {
        const char* name;
        PassFunction pass;
        SearchFunction search;
        unsigned (*take_marks)();
    };
    const Backend backends[] = {
        {"x87", x87_backend::cube_root_pass, x87_backend::cube_root_search,
         x87_backend::take_exception_flags},
        {"software", soft_backend::cube_root_pass, soft_backend::cube_root_search,
         soft_backend::take_exception_flags},
    };
    OperandSource source(20270102);
    int mismatches = 0;
    for (int i = 0; i < 300; ++i) {
        PassOperands x{0, 0, 1E-07, 0};
        if (source.below(2) == 0) {  // as the calculator starts one
            x.target = source.any_double();
            x.high = x.target;
        } else {
            x.low = pass_double(source);
            x.high = pass_double(source);
            x.target = pass_double(source);
            if (source.below(4) == 0)
                x.tolerance = pass_double(source);
        }
        for (const Backend& b : backends) {
            const SearchRecord whole = run_search(x, b.pass, b.search, b.take_marks);
            const SearchRecord passes = run_search(x, b.pass, nullptr, b.take_marks);
            if (whole != passes && ++mismatches <= 5)
                ADD_FAILURE() << b.name << " search(" << hex(x) << "): " << whole.polls
                              << " polls against " << passes.polls;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(ArithmeticBackends, AgreeOnRandomOperations) {
    run_binary_sweep(20240601, default_count);
    run_conversion_sweep(20240602, default_count);
    run_scale_sweep(20240603, default_count);
    run_search_pass_sweep(20240604, default_count);
}

TEST_F(ArithmeticBackends, DISABLED_LongAgreeOnRandomOperations) {
    run_binary_sweep(77001, long_count);
    run_conversion_sweep(77002, long_count);
    run_scale_sweep(77003, long_count);
    run_search_pass_sweep(77004, long_count);
}

}  // namespace

#endif
