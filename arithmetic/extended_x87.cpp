// The hardware backend: each operation is one x87 instruction on `long double`,
// whose memory image is the Extended record byte for byte. Every intermediate
// stays in `long double`; the only rounding to a double is the store in
// to_double().
#include <cstdint>
#include <cstring>
#include <limits>

#include "arithmetic/extended_x87.h"
#include "arithmetic/x87_format.h"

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

// A record read where it lies, with no copy in between: a table row or a
// constant, so the load waits for no store.
long double load_in_place(const Extended& value) {
    long double x;
    asm("fldt %1" : "=t"(x) : "m"(value));
    return x;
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

LimitedDouble scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                              const Extended& limit) {
    long double v = static_cast<long double>(integer);  // exact: 64 bits fit the significand
    const auto multiply = [&v](const Extended* factor) {
        if (factor != nullptr)
            v *= load_in_place(*factor);
    };
    multiply(factors.factor[0]);
    multiply(factors.factor[1]);
    multiply(factors.factor[2]);
    // FCOMI is ordered like the FCOM of compare(): any NaN is an invalid operation.
    // "Above" (CF and ZF clear) says limit > v, which an unordered pair never is.
    const long double ceiling = load_in_place(limit);
    bool below;
    asm("fcomi %%st(1), %%st" : "=@cca"(below) : "t"(ceiling), "u"(v));
    if (!below)
        return {};
    return {static_cast<double>(v), true};
}

}  // namespace x87_backend

#endif
