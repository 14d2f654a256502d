#include "tests/fuzz/number_model.h"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr int overflow = 6;
constexpr int type_mismatch = 13;

// ---- Exact arithmetic on the extended format ------------------------------

// A big integer that frees itself.
class Big {
  public:
    Big() { mpz_init(value_); }
    explicit Big(unsigned long n) { mpz_init_set_ui(value_, n); }
    Big(const Big& other) { mpz_init_set(value_, other.value_); }
    Big& operator=(const Big& other) {
        mpz_set(value_, other.value_);
        return *this;
    }
    ~Big() { mpz_clear(value_); }
    mpz_ptr get() { return value_; }
    mpz_srcptr get() const { return value_; }

  private:
    mpz_t value_;
};

Big power_of_ten(unsigned long n) {
    Big result;
    mpz_ui_pow_ui(result.get(), 10, n);
    return result;
}

Big power_of_two(unsigned long n) {
    Big result;
    mpz_setbit(result.get(), n);
    return result;
}

// significand × 2^exponent, the significand below 2^64 (exactly 64 bits
// once rounded).
struct Extended {
    Big significand;
    long exponent = 0;
};

// q becomes q / 2^shift rounded to the nearest integer, ties to even.
void shift_right_rounding(Big& q, unsigned long shift) {
    if (shift == 0)
        return;
    Big remainder;
    mpz_fdiv_r_2exp(remainder.get(), q.get(), shift);
    mpz_fdiv_q_2exp(q.get(), q.get(), shift);
    const Big half = power_of_two(shift - 1);
    const int against_half = mpz_cmp(remainder.get(), half.get());
    if (against_half > 0 || (against_half == 0 && mpz_odd_p(q.get())))
        mpz_add_ui(q.get(), q.get(), 1);
}

// A positive integer times 2^exponent, rounded to a 64-bit significand.
Extended round_to_extended(Big n, long exponent) {
    const long length = static_cast<long>(mpz_sizeinbase(n.get(), 2));
    if (length > 64) {
        shift_right_rounding(n, static_cast<unsigned long>(length - 64));
        exponent += length - 64;
        if (mpz_sizeinbase(n.get(), 2) > 64) {  // rounded up to 2^64
            mpz_fdiv_q_2exp(n.get(), n.get(), 1);
            ++exponent;
        }
    } else {
        mpz_mul_2exp(n.get(), n.get(), static_cast<unsigned long>(64 - length));
        exponent -= 64 - length;
    }
    return {n, exponent};
}

// 10^j, or 10^-j, rounded to a 64-bit significand: each one on its own, from
// the exact value, never from another rounded entry.
Extended power_of_ten_factor(unsigned long j, bool reciprocal) {
    const Big power = power_of_ten(j);
    if (!reciprocal)
        return round_to_extended(power, 0);
    // 2^p / 10^j lies in [2^63, 2^64] for p = 63 + the bit length of 10^j.
    const unsigned long p = 63 + mpz_sizeinbase(power.get(), 2);
    Big quotient = power_of_two(p);
    Big remainder;
    mpz_fdiv_qr(quotient.get(), remainder.get(), quotient.get(), power.get());
    mpz_mul_2exp(remainder.get(), remainder.get(), 1);
    const int against_half = mpz_cmp(remainder.get(), power.get());
    if (against_half > 0 || (against_half == 0 && mpz_odd_p(quotient.get())))
        mpz_add_ui(quotient.get(), quotient.get(), 1);
    return round_to_extended(quotient, -static_cast<long>(p));
}

Extended multiply(const Extended& a, const Extended& b) {
    Big product;
    mpz_mul(product.get(), a.significand.get(), b.significand.get());
    return round_to_extended(product, a.exponent + b.exponent);
}

// Whether significand × 2^exponent ≥ 2^1024 - 2^970 = (2^54 - 1) × 2^970.
bool past_overflow_threshold(const Extended& v) {
    Big threshold = power_of_two(54);
    mpz_sub_ui(threshold.get(), threshold.get(), 1);
    Big value = v.significand;
    const long shift = v.exponent - 970;
    if (shift >= 0)
        mpz_mul_2exp(value.get(), value.get(), static_cast<unsigned long>(shift));
    else
        mpz_mul_2exp(threshold.get(), threshold.get(), static_cast<unsigned long>(-shift));
    return mpz_cmp(value.get(), threshold.get()) >= 0;
}

// Rounds to the nearest double, ties to even: 53 bits where the value is
// normal, multiples of 2^-1074 below 2^-1022. Below the overflow threshold.
double round_to_double(const Extended& v) {
    // The value lies in [2^(exponent+63), 2^(exponent+64)).
    const long quantum = std::max(v.exponent + 63 - 52, -1074L);
    Big units = v.significand;
    shift_right_rounding(units, static_cast<unsigned long>(quantum - v.exponent));
    // At most 2^53 units: exactly a double, scaled exactly.
    return std::ldexp(static_cast<double>(mpz_get_ui(units.get())), static_cast<int>(quantum));
}

// ---- The conversion -------------------------------------------------------

ModelAnswer convert(std::uint64_t digits, int exponent, bool negative) {
    ModelAnswer answer;
    Big m;
    mpz_import(m.get(), 1, 1, sizeof digits, 0, 0, &digits);
    Extended v = round_to_extended(m, 0);  // exact: M has at most 60 bits
    // The octal digits of |e|, lowest first: 10^d, 10^(8d), 10^(64d).
    const bool reciprocal = exponent < 0;
    unsigned long rest = static_cast<unsigned long>(reciprocal ? -exponent : exponent);
    for (unsigned long scale = 1; rest != 0; scale *= 8, rest /= 8) {
        const unsigned long digit = rest % 8;
        if (digit != 0)
            v = multiply(v, power_of_ten_factor(digit * scale, reciprocal));
    }
    if (past_overflow_threshold(v)) {
        answer.refused = true;
        answer.error = overflow;
        return answer;
    }
    const double magnitude = round_to_double(v);
    answer.bits = std::bit_cast<std::uint64_t>(negative ? -magnitude : magnitude);
    return answer;
}

// ---- The syntax -----------------------------------------------------------

class Line {
  public:
    explicit Line(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}
    std::uint8_t at(std::size_t i) const {
        return i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : 0;
    }

  private:
    std::string_view text_;
};

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Blanks, tabs and line feeds: what stands between items and terminators.
std::size_t skip_separators(const Line& line, std::size_t i) {
    while (line.at(i) == ' ' || line.at(i) == '\t' || line.at(i) == '\n')
        ++i;
    return i;
}

// Inside a decimal number carriage returns are ignored as well.
std::size_t skip_inside(const Line& line, std::size_t i) {
    while (line.at(i) == ' ' || line.at(i) == '\t' || line.at(i) == '\n' || line.at(i) == '\r')
        ++i;
    return i;
}

ModelAnswer refused(int error) {
    ModelAnswer answer;
    answer.refused = true;
    answer.error = error;
    return answer;
}

void finish(ModelAnswer& answer, const Line& line, std::size_t i) {
    answer.end = skip_separators(line, i);
    answer.terminator = line.at(answer.end);
}

ModelAnswer scan_decimal(const Line& line, std::size_t i) {
    i = skip_inside(line, i);
    bool negative = false;
    if (line.at(i) == '+' || line.at(i) == '-') {
        negative = line.at(i) == '-';
        i = skip_inside(line, i + 1);
    }
    // The mantissa: every digit as written (for the suffix checks), the
    // significant ones, and the counts of the exponent's sum.
    std::string written;  // the mantissa's digits, all of them
    bool point = false;
    long before_point = 0, leading_zeros = 0;
    bool significant = false;
    std::string kept;  // the first 18 significant digits
    for (;;) {
        const std::uint8_t c = line.at(i);
        if (is_digit(c)) {
            written += static_cast<char>(c);
            if (!point)
                ++before_point;
            if (!significant && c == '0')
                ++leading_zeros;
            else
                significant = true;
            if (significant && kept.size() < 18)
                kept += static_cast<char>(c);
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
        i = skip_inside(line, i + 1);
    }
    // The exponent, which stops growing at 32767.
    bool exponent_letter = false;
    long exponent_value = 0;
    if (upper(line.at(i)) == 'D' || upper(line.at(i)) == 'E') {
        exponent_letter = true;
        i = skip_inside(line, i + 1);
        bool exponent_negative = false;
        if (line.at(i) == '+' || line.at(i) == '-') {
            exponent_negative = line.at(i) == '-';
            i = skip_inside(line, i + 1);
        }
        while (is_digit(line.at(i))) {
            exponent_value = std::min(exponent_value * 10 + (line.at(i) - '0'), 32767L);
            i = skip_inside(line, i + 1);
        }
        if (exponent_negative)
            exponent_value = -exponent_value;
    }
    // The suffix, checked before the conversion.
    const std::uint8_t suffix = line.at(i);
    if (suffix == '%' || suffix == '&') {
        if (point || exponent_letter)
            return refused(type_mismatch);
        Big as_written;
        if (!written.empty())
            mpz_set_str(as_written.get(), written.c_str(), 10);
        if (negative)
            mpz_neg(as_written.get(), as_written.get());
        const long low = suffix == '%' ? -32768L : -2147483648L;
        const long high = suffix == '%' ? 32767L : 2147483647L;
        if (mpz_cmp_si(as_written.get(), low) < 0 || mpz_cmp_si(as_written.get(), high) > 0)
            return refused(type_mismatch);
    }
    if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&')
        ++i;
    ModelAnswer answer;
    if (significant) {
        kept.resize(18, '0');
        const std::uint64_t digits = std::stoull(kept);
        long e = exponent_value + before_point - leading_zeros - 18;
        e = std::clamp(e, -346L, 314L);
        answer = convert(digits, static_cast<int>(e), negative);
        if (answer.refused)
            return answer;
    }  // no significant digit: +0, whatever the sign
    finish(answer, line, i);
    return answer;
}

ModelAnswer scan_radix(const Line& line, std::size_t i) {
    ++i;  // the &
    unsigned base = 8;
    if (upper(line.at(i)) == 'H') {
        base = 16;
        ++i;
    } else if (upper(line.at(i)) == 'O') {
        ++i;
    }
    bool negative = false;
    if (line.at(i) == '+' || line.at(i) == '-') {
        negative = line.at(i) == '-';
        ++i;
    }
    Big value;
    for (;;) {
        const std::uint8_t c = upper(line.at(i));
        unsigned digit;
        if (is_digit(c))
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = 10u + (c - 'A');
        else
            break;
        if (digit >= base)
            break;
        mpz_mul_ui(value.get(), value.get(), base);
        mpz_add_ui(value.get(), value.get(), digit);
        ++i;
    }
    const bool too_wide = mpz_sizeinbase(value.get(), 2) > 32;
    // Two's complement in 32 bits, then the 16-bit reading where the upper
    // half is zero, unless the & suffix asks for the long one.
    const std::uint32_t bits = static_cast<std::uint32_t>(mpz_get_ui(value.get()) & 0xFFFFFFFFu);
    const std::uint32_t signed_bits = negative ? 0u - bits : bits;
    const std::uint8_t suffix = line.at(i);
    long read = static_cast<std::int32_t>(signed_bits);
    if ((signed_bits >> 16) == 0 && suffix != '&')
        read = static_cast<std::int16_t>(static_cast<std::uint16_t>(signed_bits));
    if (suffix == '%' || suffix == '&') {
        if (too_wide || (suffix == '%' && (read < -32768 || read > 32767)))
            return refused(type_mismatch);
    }
    if (too_wide)
        return refused(overflow);
    if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&')
        ++i;
    ModelAnswer answer;
    answer.bits = std::bit_cast<std::uint64_t>(static_cast<double>(read));
    finish(answer, line, i);
    return answer;
}

}  // namespace

ModelAnswer model_scan_double(std::string_view text, std::size_t position) {
    const Line line(text);
    const std::size_t i = skip_separators(line, position);
    if (line.at(i) == '&')
        return scan_radix(line, i);
    return scan_decimal(line, i);
}

ModelAnswer model_decimal_to_double(std::uint64_t digits, int exponent, bool negative) {
    return convert(digits, exponent, negative);
}
