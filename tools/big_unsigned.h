// A small unsigned big integer for the tools and the tests: exact powers of
// ten and two, and the few operations needed to round them or to compare
// rationals built from them. Slow and simple on purpose; it is an oracle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Holds an unsigned integer of any size as 32-bit limbs and does exact arithmetic on it. Zero is
// the empty vector, and no value keeps a zero limb on top; comparison, the zero test and the bit
// length all rely on this, so an operation that may leave such limbs trims its result. Sums and
// products of limbs are formed in 64 bits, the low half being stored and the high half carried.
// Division is built from the shift, comparison, addition and subtraction.
class BigUnsigned {
  public:
    BigUnsigned() = default;
    BigUnsigned(std::uint64_t value) {  // NOLINT: implicit, as for a built-in integer
        // Takes 32 bits at a time from the low end: 0x100000002 becomes the limbs 2, 1, and zero
        // adds none.
        while (value != 0) {
            limbs_.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    static BigUnsigned power_of_ten(int exponent) {
        // An exponent of zero or below leaves the result at 1.
        BigUnsigned result{1};
        for (int i = 0; i < exponent; ++i)
            result.multiply_small(10);
        return result;
    }
    static BigUnsigned power_of_two(int exponent) { return BigUnsigned{1} << exponent; }

    bool is_zero() const { return limbs_.empty(); }
    int bit_length() const {
        if (limbs_.empty())
            return 0;
        // The count of leading zeros is undefined for 0, which the nonzero top limb rules out. For
        // 2^32, limbs 0, 1, the result is 32 + 1 = 33.
        int top = 32 - __builtin_clz(limbs_.back());
        return static_cast<int>(limbs_.size() - 1) * 32 + top;
    }
    bool bit(int index) const {
        std::size_t limb = static_cast<std::size_t>(index) / 32;
        // Bits above the top limb read as 0.
        return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
    }
    // The value as a 64-bit integer; only meaningful when it fits.
    std::uint64_t low64() const {
        std::uint64_t value = 0;
        if (limbs_.size() > 1)
            value = static_cast<std::uint64_t>(limbs_[1]) << 32;
        if (!limbs_.empty())
            value |= limbs_[0];
        return value;
    }

    void multiply_small(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            std::uint64_t product = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0)
            limbs_.push_back(static_cast<std::uint32_t>(carry));
        // Needed for a factor of 0, which turns every limb into zero.
        trim();
    }

    friend BigUnsigned operator*(const BigUnsigned& a, const BigUnsigned& b) {
        BigUnsigned result;
        if (a.is_zero() || b.is_zero())
            return result;
        // A product has at most as many limbs as its factors together.
        result.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                // This cannot overflow: with every term at its largest, (2^32 - 1)^2 + 2 × (2^32 -
                // 1) is exactly 2^64 - 1.
                std::uint64_t sum = static_cast<std::uint64_t>(a.limbs_[i]) * b.limbs_[j] +
                                    result.limbs_[i + j] + carry;
                result.limbs_[i + j] = static_cast<std::uint32_t>(sum);
                carry = sum >> 32;
            }
            // Earlier rounds reached only the limb below this one, so the carry is stored, not
            // added.
            result.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        result.trim();
        return result;
    }

    friend BigUnsigned operator+(const BigUnsigned& a, const BigUnsigned& b) {
        BigUnsigned result;
        std::size_t size = std::max(a.limbs_.size(), b.limbs_.size());
        // One limb more than the longer operand, for the last carry: 0xFFFFFFFF + 1 gives 0, 1.
        result.limbs_.resize(size + 1);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size; ++i) {
            std::uint64_t sum = carry;
            if (i < a.limbs_.size())
                sum += a.limbs_[i];
            if (i < b.limbs_.size())
                sum += b.limbs_[i];
            result.limbs_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        result.limbs_[size] = static_cast<std::uint32_t>(carry);
        result.trim();
        return result;
    }

    // a - b; the caller makes sure that a >= b.
    friend BigUnsigned operator-(const BigUnsigned& a, const BigUnsigned& b) {
        BigUnsigned result = a;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
            // A negative difference borrows 2^32 from the next limb. For 2^32 - 1 the low limb
            // gives 0 - 1 = -1, stored as 0xFFFFFFFF with a borrow; the next gives 1 - 1 = 0 and
            // is trimmed.
            std::int64_t difference = static_cast<std::int64_t>(result.limbs_[i]) - borrow -
                                      (i < b.limbs_.size() ? b.limbs_[i] : 0);
            borrow = difference < 0 ? 1 : 0;
            result.limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
        }
        result.trim();
        return result;
    }

    friend BigUnsigned operator<<(const BigUnsigned& a, int shift) {
        // Shifting zero would otherwise append zero limbs and break the form of zero.
        if (a.is_zero())
            return a;
        BigUnsigned result;
        // The shift, which must not be negative, splits into whole limbs and remaining bits: 3 <<
        // 33 puts one zero limb below 3 << 1, giving 0, 6.
        std::size_t whole = static_cast<std::size_t>(shift) / 32;
        int part = shift % 32;
        result.limbs_.assign(whole, 0);
        std::uint32_t carry = 0;
        for (std::uint32_t limb : a.limbs_) {
            // A part of 0 is handled apart, since shifting a 32-bit limb by 32 is undefined.
            result.limbs_.push_back(part == 0 ? limb : (limb << part) | carry);
            carry = part == 0 ? 0 : limb >> (32 - part);
        }
        // No trim is needed: if the top limb shifts to zero, its bits are all in this carry.
        if (carry != 0)
            result.limbs_.push_back(carry);
        return result;
    }

    friend BigUnsigned operator>>(const BigUnsigned& a, int shift) {
        BigUnsigned result;
        std::size_t whole = static_cast<std::size_t>(shift) / 32;
        int part = shift % 32;
        for (std::size_t i = whole; i < a.limbs_.size(); ++i) {
            // The next limb supplies the bits that move down into this one. Shifting the limbs 0,
            // 6 right by 33 skips one limb and gives 6 >> 1 = 3.
            std::uint64_t pair = a.limbs_[i];
            if (i + 1 < a.limbs_.size())
                pair |= static_cast<std::uint64_t>(a.limbs_[i + 1]) << 32;
            result.limbs_.push_back(static_cast<std::uint32_t>(pair >> part));
        }
        result.trim();
        return result;
    }

    friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
        // With no zero limbs on top, the longer number is the larger.
        if (a.limbs_.size() != b.limbs_.size())
            return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        // The highest limb that differs decides, so the search runs downwards.
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }
    friend bool operator==(const BigUnsigned& a, const BigUnsigned& b) {
        return compare(a, b) == 0;
    }
    friend bool operator<(const BigUnsigned& a, const BigUnsigned& b) { return compare(a, b) < 0; }
    friend bool operator<=(const BigUnsigned& a, const BigUnsigned& b) {
        return compare(a, b) <= 0;
    }

    // Quotient and remainder by schoolbook binary long division.
    static void divide(const BigUnsigned& dividend, const BigUnsigned& divisor,
                       BigUnsigned& quotient, BigUnsigned& remainder) {
        // The results are cleared before the inputs are read, so they must be other objects than
        // the dividend and divisor.
        quotient = BigUnsigned{};
        remainder = BigUnsigned{};
        // Brings down one dividend bit at a time from the top. For 7 / 2 the remainder goes 1,
        // then 3 - 2 = 1, then 3 - 2 = 1, while the quotient goes 0, 1, 3.
        for (int i = dividend.bit_length() - 1; i >= 0; --i) {
            remainder = remainder << 1;
            if (dividend.bit(i))
                remainder = remainder + BigUnsigned{1};
            quotient = quotient << 1;
            // With a nonzero divisor the remainder starts each round below it and at most doubles
            // plus one, so one subtraction is enough.
            if (divisor <= remainder) {
                remainder = remainder - divisor;
                quotient = quotient + BigUnsigned{1};
            }
        }
    }

  private:
    void trim() {
        // A number of zero limbs only ends as the empty vector, the one form of zero.
        while (!limbs_.empty() && limbs_.back() == 0)
            limbs_.pop_back();
    }

    std::vector<std::uint32_t> limbs_;  // lowest first, no zero limb on top
};
