// An unsigned 128-bit integer for the exact products, quotients and shifts of
// the software arithmetic and the printing: the compiler's own type where it
// has one (the 64-bit targets), else PortableUint128, two 64-bit halves with
// the operations those need and the same bits (32-bit targets such as i686).
// PortableUint128 is defined everywhere, so that the tests can hold it against
// the built-in type.
#pragma once

#include <cstdint>

class PortableUint128 {
  public:
    constexpr PortableUint128() = default;
    // Not explicit: integers convert to it as to the built-in type.
    constexpr PortableUint128(std::uint64_t low) : low_(low) {}

    explicit constexpr operator std::uint64_t() const { return low_; }

    friend constexpr bool operator==(PortableUint128 a, PortableUint128 b) = default;
    friend constexpr bool operator<(PortableUint128 a, PortableUint128 b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }

    friend constexpr PortableUint128 operator+(PortableUint128 a, PortableUint128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr PortableUint128 operator-(PortableUint128 a, PortableUint128 b) {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    // The low 128 bits of the product, as the built-in type wraps.
    friend constexpr PortableUint128 operator*(PortableUint128 a, PortableUint128 b) {
        PortableUint128 product = full_product(a.low_, b.low_);
        product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
        return product;
    }
    // Restoring division, one quotient bit per step: only the 32-bit targets
    // take this path, and only the general divisions need it.
    friend constexpr PortableUint128 operator/(PortableUint128 a, PortableUint128 b) {
        PortableUint128 quotient;
        PortableUint128 remainder;
        for (int bit = 127; bit >= 0; --bit) {
            remainder = (remainder << 1) | ((a >> bit) & 1);
            if (!(remainder < b)) {
                remainder = remainder - b;
                quotient = quotient | (PortableUint128(1) << bit);
            }
        }
        return quotient;
    }

    friend constexpr PortableUint128 operator&(PortableUint128 a, PortableUint128 b) {
        return {a.high_ & b.high_, a.low_ & b.low_};
    }
    friend constexpr PortableUint128 operator|(PortableUint128 a, PortableUint128 b) {
        return {a.high_ | b.high_, a.low_ | b.low_};
    }
    // Shift counts from 0 to 127, as for the built-in type.
    friend constexpr PortableUint128 operator<<(PortableUint128 a, int count) {
        if (count == 0)
            return a;
        if (count >= 64)
            return {a.low_ << (count - 64), 0};
        return {a.high_ << count | a.low_ >> (64 - count), a.low_ << count};
    }
    friend constexpr PortableUint128 operator>>(PortableUint128 a, int count) {
        if (count == 0)
            return a;
        if (count >= 64)
            return PortableUint128(a.high_ >> (count - 64));
        return {a.high_ >> count, a.low_ >> count | a.high_ << (64 - count)};
    }

    constexpr PortableUint128& operator<<=(int count) { return *this = *this << count; }
    constexpr PortableUint128& operator>>=(int count) { return *this = *this >> count; }
    constexpr PortableUint128& operator|=(PortableUint128 b) { return *this = *this | b; }
    constexpr PortableUint128& operator+=(PortableUint128 b) { return *this = *this + b; }
    constexpr PortableUint128& operator-=(PortableUint128 b) { return *this = *this - b; }

  private:
    constexpr PortableUint128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    static constexpr PortableUint128 full_product(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a_low = a & 0xFFFFFFFF, a_high = a >> 32;
        const std::uint64_t b_low = b & 0xFFFFFFFF, b_high = b >> 32;
        const std::uint64_t low_low = a_low * b_low;
        const std::uint64_t middle_1 = a_high * b_low + (low_low >> 32);
        const std::uint64_t middle_2 = a_low * b_high + (middle_1 & 0xFFFFFFFF);
        return {a_high * b_high + (middle_1 >> 32) + (middle_2 >> 32),
                (middle_2 << 32) | (low_low & 0xFFFFFFFF)};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__)
using Uint128 = unsigned __int128;
#else
using Uint128 = PortableUint128;
#endif
