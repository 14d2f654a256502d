// The hardware backend: each operation is one x87 instruction on `long double`,
// whose memory image is the Extended record byte for byte. Every intermediate
// stays in `long double`; the only rounding to a double is the store in
// to_double().
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "arithmetic/extended_x87.h"
#include "arithmetic/x87_format.h"

// Elsewhere this file compiles to nothing: the software backend is the only one.
#if TORVANEX_X87

static_assert(std::numeric_limits<long double>::digits == 64);

namespace x87_backend {
namespace {

long double load(Extended value) {
    long double x;  // the six bytes above the ten copied are padding, never read
    std::memcpy(&x, &value, 10);
    return x;
}

Extended store(long double x) {
    Extended value;
    std::memcpy(static_cast<void*>(&value), &x, 10);  // the record's layout is the format's
    return value;
}

// store() for a value that lives on the register stack: a copy through memory
// would take its address and keep it there between operations.
Extended store_from_register(long double x) {
    Extended value;
    asm("fstpt %0" : "=m"(value) : "t"(x) : "st");  // the record's layout is the format's
    return value;
}

// A record read where it lies, with no copy in between: a table row or a
// constant, so the load waits for no store.
long double load_in_place(const Extended& value) {
    long double x;
    asm("fldt %1" : "=t"(x) : "m"(value));
    return x;
}

// A double made extended, read where it lies; never merged with another load,
// since each load of a signaling NaN marks.
long double load_double(const double& value) {
    long double x;
    asm volatile("fldl %1" : "=t"(x) : "m"(value));
    return x;
}

// Whether x < y, ordered like compare(): any NaN is an invalid operation and
// never less. FCOMI's "above" (CF and ZF clear) says y > x.
bool less(long double x, long double y) {
    bool above;
    asm("fcomi %%st(1), %%st" : "=@cca"(above) : "t"(y), "u"(x));
    return above;
}

}  // namespace

bool available() {
    std::uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    // Precision 64 bits (bits 8-9 = 3), rounding to nearest (bits 10-11 = 0), all six
    // exceptions masked: only then do the results and the sticky marks match the software.
    return (control & 0x0F3F) == 0x033F;
}

unsigned take_exception_flags() {
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status));
    asm volatile("fnclex");
    return status & 0x0D;  // invalid operation, zero divide, overflow
}

Extended from_int64(std::int64_t value) { return store(static_cast<long double>(value)); }

Extended from_double(double value) { return store(static_cast<long double>(value)); }

double to_double(Extended value) { return static_cast<double>(load(value)); }

Extended add(Extended a, Extended b) { return store(load(a) + load(b)); }

Extended sub(Extended a, Extended b) { return store(load(a) - load(b)); }

Extended mul(Extended a, Extended b) { return store(load(a) * load(b)); }

Extended div(Extended a, Extended b) { return store(load(a) / load(b)); }

int compare(Extended a, Extended b) {
    const long double x = load(a);
    const long double y = load(b);
    std::uint16_t status;
    // FCOM, not FUCOM: an ordered comparison, invalid for a quiet NaN too.
    asm volatile("fcom %%st(1)\n\tfnstsw %0" : "=a"(status) : "t"(x), "u"(y));
    switch (status & 0x4500) {  // condition codes C3, C2, C0
    case 0x0000:
        return 1;
    case 0x0100:
        return -1;
    case 0x4000:
        return 0;
    default:
        return 2;
    }
}

namespace {

// v × each factor in turn, on the register stack, each factor read where it lies.
// (No lambda that captures v: its address taken, v would go through memory
// between the products.)
long double multiply_by_factors(long double v, const ExtendedFactors& factors) {
    if (factors.factor[0] != nullptr)
        v *= load_in_place(*factors.factor[0]);
    if (factors.factor[1] != nullptr)
        v *= load_in_place(*factors.factor[1]);
    if (factors.factor[2] != nullptr)
        v *= load_in_place(*factors.factor[2]);
    return v;
}

}  // namespace

SteppedExtended scale_double(double value, const ExtendedFactors& factors, const Extended& ceiling,
                             const Extended& step) {
    long double v = multiply_by_factors(value, factors);
    const bool stepped = !less(v, load_in_place(ceiling));
    if (stepped)
        v *= load_in_place(step);
    return {store_from_register(v), stepped};
}

LimitedDouble scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                              const Extended& limit) {
    // Exact: 64 bits fit the significand.
    const long double v = multiply_by_factors(static_cast<long double>(integer), factors);
    // An 80-bit load is slow and a double's is not: where the limit is a
    // number above the largest double (the conversion's is), a value below
    // that double is below the limit without loading it. A limit that is no
    // number is compared as it is, so that it marks.
    static constexpr double largest = std::numeric_limits<double>::max();
    static constexpr Extended largest_extended{0xFFFFFFFFFFFFF800, 0x43FE};
    const bool limit_above_doubles = limit.sign_exponent < 0x7FFF &&
                                     static_cast<std::int64_t>(limit.significand) < 0 &&
                                     (limit.sign_exponent != largest_extended.sign_exponent
                                          ? limit.sign_exponent > largest_extended.sign_exponent
                                          : limit.significand > largest_extended.significand);
    if (!(limit_above_doubles && less(v, load_double(largest))) && !less(v, load_in_place(limit)))
        return {};
    return {static_cast<double>(v), true};
}

namespace {

// Between two polls every value stays on the register stack; only the
// doubles cross a poll. Each double is loaded where the operations one by
// one would load it, so that a signaling NaN marks each time; the ends' bits
// are kept as integers (a double through the x87 would come back quieted).
[[gnu::always_inline]] inline bool run_pass(const CubeRootInterval& interval, double tolerance,
                                            double target, SearchPoll poll) {
    const std::uint64_t low_bits = std::bit_cast<std::uint64_t>(*interval.low);
    const std::uint64_t high_bits = std::bit_cast<std::uint64_t>(*interval.high);
    if (less(__builtin_fabsl(load_double(*interval.low) - load_double(*interval.high)),
             load_double(tolerance)))
        return false;
    poll();
    *interval.midpoint =
        static_cast<double>((load_double(*interval.low) + load_double(*interval.high)) / 2);
    poll();
    const long double m = load_double(*interval.midpoint);
    const long double t = m * m * m - load_double(target);
    poll();
    const bool below = less(t, 0.0L);
    const double midpoint = *interval.midpoint;
    (below ? *interval.low : *interval.high) = midpoint;
    poll();
    poll();
    // Only the end that took the midpoint can have changed.
    return (below ? low_bits : high_bits) != std::bit_cast<std::uint64_t>(midpoint);
}

}  // namespace

bool cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                    const SearchPoll& poll) {
    return run_pass(interval, tolerance, target, poll);
}

void cube_root_search(const CubeRootInterval& interval, double tolerance, double target,
                      const SearchPoll& poll) {
    const CubeRootInterval local = interval;
    while (run_pass(local, tolerance, target, poll)) {
    }
}

}  // namespace x87_backend

#endif
