// Extended precision: a 64-bit significand with an explicit top bit and a
// 15-bit exponent (bias 16383), every operation rounded to nearest, ties to
// even, infinities affine. Two backends give bit-identical results: the x87
// `long double` where the compiler has that format, and portable integer code
// everywhere else and whenever the software backend is selected. A value
// becomes a double only through the visible call to_double().
#pragma once

#include <atomic>
#include <cstdint>

#include "arithmetic/x87_format.h"

struct Extended {
    std::uint64_t significand = 0;    // top bit set for every normal value
    std::uint16_t sign_exponent = 0;  // bit 15 the sign, bits 0-14 the biased exponent
    bool operator==(const Extended&) const = default;

    std::uint16_t biased_exponent() const { return sign_exponent & 0x7FFF; }
    bool negative() const { return (sign_exponent & 0x8000) != 0; }
};

enum class ArithmeticBackend { hardware, software };

// Whether this machine's `long double` is the 64-bit-significand format and its
// precision control is set to extended (with rounding to nearest and every
// exception masked, which the sticky marks below rely on).
bool hardware_arithmetic_available();
// Selects the backend for every operation below (software when the hardware
// one is not available, whatever is asked). Until the first call the hardware
// backend is used wherever the compiler has the x87 format.
void select_arithmetic_backend(ArithmeticBackend backend);
ArithmeticBackend arithmetic_backend();

Extended ext_from_int64(std::int64_t value);  // exact
Extended ext_from_double(double value);       // exact
double to_double(Extended value);             // nearest, ties to even; subnormals per IEEE 754

Extended ext_add(Extended a, Extended b);
Extended ext_sub(Extended a, Extended b);
Extended ext_mul(Extended a, Extended b);
Extended ext_div(Extended a, Extended b);
Extended ext_abs(Extended a);
Extended ext_neg(Extended a);

// -1, 0 or 1; unordered (a NaN) compares as 2.
int ext_compare(Extended a, Extended b);
inline bool ext_less(Extended a, Extended b) { return ext_compare(a, b) == -1; }

// Up to three factors of a chain of products, in the order they apply; a
// null one is skipped.
struct ExtendedFactors {
    const Extended* factor[3] = {};
};

// What printing does with a double, as one call: v = ext_from_double(value)
// times each factor in turn, then, when ext_compare(v, ceiling) is not -1,
// v = ext_mul(v, step). The same bits and sticky marks as those operations
// one by one; each backend keeps v in registers from the first to the last.
struct SteppedExtended {
    Extended value;
    bool stepped = false;  // whether v reached the ceiling and took the step
};
SteppedExtended ext_scale_double(double value, const ExtendedFactors& factors,
                                 const Extended& ceiling, const Extended& step);

// A chain of products rounded to a double, held back at a limit.
struct LimitedDouble {
    double value = 0;          // to_double of the product when it is below the limit, else 0
    bool below_limit = false;  // whether the product compared below the limit
};

// What a decimal conversion does once its digits are scanned, as one call:
// v = integer (exact), then v = ext_mul(v, factor) for each factor in turn,
// then to_double(v) only when ext_compare(v, limit) is -1. The same bits and
// the same sticky marks as those operations one by one; each backend keeps v
// in registers from the first operation to the last.
LimitedDouble ext_scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                                  const Extended& limit);

// The interval of a cube-root bisection where its caller keeps it: the ends
// and the midpoint are doubles, everything between them is extended.
struct CubeRootInterval {
    double* low;
    double* high;
    double* midpoint;
};

// The search's Break poll, run in line: one relaxed load of the pending mark,
// and a call of taken() only when it reads true. A call for every poll would
// cost the pass a third of its time; the mark is what the poll itself reads.
struct SearchPoll {
    const std::atomic<bool>* pending;
    void (*taken)();

    void operator()() const {
        if (pending->load(std::memory_order_relaxed)) [[unlikely]]
            taken();
    }
};

// One pass of the bisection for the cube root of target, as one call:
//   if |low - high| < tolerance: return false, nothing polled;
//   poll; midpoint = to_double((low + high) / 2); poll;
//   t = midpoint * midpoint * midpoint - target; poll;
//   (t < 0 ? low : high) = midpoint; poll; poll;
//   return whether an end changed (a pass that changes nothing ends the search).
// Every operand is the stored double made extended; the same bits, the same
// sticky marks and the same stores between the same polls as those operations
// one by one. taken() must not write the interval (the backends may read it
// before the polls).
bool ext_cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                        const SearchPoll& poll);

// The passes one after another until one returns false: the whole search.
void ext_cube_root_search(const CubeRootInterval& interval, double tolerance, double target,
                          const SearchPoll& poll);

// Sticky exception marks of the operations since the last take, as the
// floating-point support reports them: 0x81 invalid operation, 0x83 division
// by zero, 0x84 overflow (the first one found in that order), 0 for none.
int take_arithmetic_exception();
