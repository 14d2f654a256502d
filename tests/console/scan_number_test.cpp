#include "console/scan_number.h"

#include <bit>
#include <cstdint>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "console/format_double.h"
#include "tests/support/both_backends.h"
#include "tests/support/exact_compare.h"
#include "tests/support/memory_platform.h"
#include "tools/typed_value.h"

namespace {

enum class Answer { value, overflow, type_mismatch, redo };

struct TypedCase {
    std::string_view typed;
    Answer answer;
    std::uint64_t bits = 0;  // the double's bit pattern, for Answer::value
};

constexpr std::uint64_t bits_of(double value) { return std::bit_cast<std::uint64_t>(value); }

// The syntax of a typed number: blanks, signs, point, exponent, suffixes,
// radix numbers, terminators.
// clang-format off
const TypedCase syntax_cases[] = {
    {"12", Answer::value, bits_of(12)},
    {" 12 ", Answer::value, bits_of(12)},
    {"1 2", Answer::value, bits_of(12)},
    {"1 2 3", Answer::value, bits_of(123)},
    {"1\t2\n3\r", Answer::value, bits_of(123)},  // tabs, line feeds, carriage returns inside
    {"\n\t 7", Answer::value, bits_of(7)},
    {"", Answer::value, bits_of(0)},           // an empty line is 0
    {"   ", Answer::value, bits_of(0)},
    {"-", Answer::value, bits_of(0)},          // a lone sign or point
    {".", Answer::value, bits_of(0)},
    {"+7", Answer::value, bits_of(7)},
    {"- 5", Answer::value, bits_of(-5)},
    {"-0", Answer::value, bits_of(0)},         // a zero drops its minus sign
    {"-0.000", Answer::value, bits_of(0)},
    {"-.5", Answer::value, bits_of(-0.5)},
    {"1e3", Answer::value, bits_of(1000)},
    {"1E+3", Answer::value, bits_of(1000)},
    {"1D3", Answer::value, bits_of(1000)},
    {"1d-3", Answer::value, 0x3F50624DD2F1A9FC},
    {"1 E - 3", Answer::value, 0x3F50624DD2F1A9FC},
    {"1E", Answer::value, bits_of(1)},         // a letter without digits: exponent 0
    {"1E-", Answer::value, bits_of(1)},
    {"E5", Answer::value, bits_of(0)},
    {"12#", Answer::value, bits_of(12)},
    {"12 #", Answer::value, bits_of(12)},      // blanks may stand before the suffix
    {"12!", Answer::value, bits_of(12)},
    {"1.5#", Answer::value, bits_of(1.5)},
    {"12%", Answer::value, bits_of(12)},
    {"-32768%", Answer::value, bits_of(-32768)},
    {"32767%", Answer::value, bits_of(32767)},
    {"%", Answer::value, bits_of(0)},
    {"40000&", Answer::value, bits_of(40000)},
    {"2147483647&", Answer::value, bits_of(2147483647)},
    {"-2147483648&", Answer::value, bits_of(-2147483648.0)},
    {"1.5%", Answer::type_mismatch},
    {"40000%", Answer::type_mismatch},
    {"-32769%", Answer::type_mismatch},
    {"1E2%", Answer::type_mismatch},
    {"1.&", Answer::type_mismatch},
    {"2147483648&", Answer::type_mismatch},
    {"99999999999999999999999%", Answer::type_mismatch},
    {"1E999%", Answer::type_mismatch},         // the suffix is checked first
    {"1E999", Answer::overflow},
    {"1E999#", Answer::overflow},
    {"1E999x", Answer::overflow},              // the conversion fails before the terminator
    {"&h1F", Answer::value, bits_of(31)},
    {"&H", Answer::value, bits_of(0)},
    {"&", Answer::value, bits_of(0)},
    {"&HFFFF", Answer::value, bits_of(-1)},
    {"&H8000", Answer::value, bits_of(-32768)},
    {"&H7FFF", Answer::value, bits_of(32767)},
    {"&H10000", Answer::value, bits_of(65536)},
    {"&HFFFFFFFF", Answer::value, bits_of(-1)},
    {"&H80000000", Answer::value, bits_of(-2147483648.0)},
    {"&HFFFF&", Answer::value, bits_of(65535)},
    {"&H8000&", Answer::value, bits_of(32768)},
    {"&HFFFFFFFF&", Answer::value, bits_of(-1)},
    {"&H-1", Answer::value, bits_of(-1)},      // 0xFFFFFFFF: the 32-bit reading
    {"&H-8000", Answer::value, bits_of(-32768)},
    {"&H+1f", Answer::value, bits_of(31)},
    {"&O17", Answer::value, bits_of(15)},
    {"&o17", Answer::value, bits_of(15)},
    {"&17", Answer::value, bits_of(15)},
    {"&O37777777777", Answer::value, bits_of(-1)},
    {"&H000000000001", Answer::value, bits_of(1)},  // leading zeros take no bits
    {"&H1F#", Answer::value, bits_of(31)},
    {"&HFFFF%", Answer::value, bits_of(-1)},
    {"&H10000%", Answer::type_mismatch},
    {"&H123456789", Answer::overflow},          // more than 32 bits
    {"&O40000000000", Answer::overflow},
    {"&H123456789#", Answer::overflow},
    {"&H123456789%", Answer::type_mismatch},
    {"&H123456789&", Answer::type_mismatch},
    {"12abc", Answer::redo},
    {"1,5", Answer::redo},
    {"12 34x", Answer::redo},
    {"1.2.3", Answer::redo},                    // a second point ends the number
    {"12%%", Answer::redo},
    {"5-", Answer::redo},
    {"&8", Answer::redo},                       // not an octal digit
    {"&H 1F", Answer::redo},                    // no blanks inside a radix number
    {"&H1F !", Answer::redo},                   // nor before its suffix
    {"&H1F\r", Answer::redo},                   // a carriage return is no separator
    {"&HG", Answer::redo},
};
// clang-format on

// The decimal conversion, to the bit, including where it is not the nearest
// double: 0.01207 and its family, and 0.002877 and 0.005754, whose scaled
// value is a tie between two doubles that goes to the even one, above.
// clang-format off
const TypedCase conversion_cases[] = {
    {"0.01207", Answer::value, 0x3F88B827FA1A0CF1},  // nearest is ...CF2
    {"0.002877", Answer::value, 0x3F6791819D2391D6}, // nearest is ...1D5
    {"0.005754", Answer::value, 0x3F7791819D2391D6}, // nearest is ...1D5
    {"0.02414", Answer::value, 0x3F98B827FA1A0CF1},
    {"0.04828", Answer::value, 0x3FA8B827FA1A0CF1},
    {"0.05109", Answer::value, 0x3FAA2877EE4E26D4},
    {"0.09656", Answer::value, 0x3FB8B827FA1A0CF1},
    {"0.1", Answer::value, 0x3FB999999999999A},
    {"1E-7", Answer::value, 0x3E7AD7F29ABCAF48},
    {"2", Answer::value, 0x4000000000000000},
    {"27", Answer::value, 0x403B000000000000},
    {"123.456", Answer::value, 0x405EDD2F1A9FBE77},
    {"1.7976931348623157E308", Answer::value, 0x7FEFFFFFFFFFFFFF},
    {"1.7976931348623158E308", Answer::value, 0x7FEFFFFFFFFFFFFF},
    {"1.79769313486231580E308", Answer::value, 0x7FEFFFFFFFFFFFFF},
    {"1.79769313486231581E308", Answer::overflow},  // the midpoint to 2^1024 is passed
    {"1.8E308", Answer::overflow},
    {"-1.8E308", Answer::overflow},
    {"-1E-400", Answer::value, 0x8000000000000000},
    {"1E-400", Answer::value, 0},
    {"4.9E-324", Answer::value, 1},
    {"2.4703282292062328E-324", Answer::value, 1},  // just above half the smallest subnormal
    {"2.4703282292062327E-324", Answer::value, 0},
    {"1E-323", Answer::value, 2},
    {"2.2250738585072011E-308", Answer::value, 0x000FFFFFFFFFFFFF},
    {"1E306", Answer::value, 0x7F76C8E5CA239029},
    {"1E-99999", Answer::value, 0},
    {"1E99999", Answer::overflow},
};
// clang-format on

struct SameCase {
    std::string_view typed;
    std::string_view same_as;
};

// Texts that must give the same double: digits past the 18th are ignored
// without rounding, leading zeros are passed over, and the exponent stops at
// 32767 before it meets the digit count.
const SameCase same_cases[] = {
    {"1.23456789012345678999", "1.23456789012345678"},
    {"123456789012345678999", "123456789012345678000"},
    {"000123.4500", "123.45"},
    {"0.000012345", "1.2345E-5"},
    {"12345E-4", "1.2345"},
};

// A number typed in one piece is read straight through; the same number
// with a zero before it, or a blank inside, goes the general way. Both must
// give the same answer, the same scanned digits and exponent, and stop alike.
const SameCase plain_cases[] = {
    {"1.2345678901234567", "01.2345678901234567"},  // two words of digits after the point
    {".1234567812345678", "0.1234567812345678"},    // ending the line
    {".12345678E-3", "0.12345678E-3"},
    {"1234567890123456789", "01234567890123456789"},  // 19 digits: the last only counts
    {"1.234567890123456789E-5", "01.234567890123456789E-5"},
    {"12345678901234567890", "012345678901234567890"},  // 20 digits
    {".5", "0.5"},
    {"-.25E1", "-0.25E1"},
    {"+7.", "+07."},
    {"9.8765432187654321D+0300", "9.8765432187654321D+ 300"},  // four exponent digits
    {"1E00300", "1E 300"},                                     // five
    {"1.5E3", "1.5 E3"},
    {"1.5E3x", "01.5E3x"},
    {"1.5.3", "01.5.3"},
    {"1.7976931348623159E308", "01.7976931348623159E308"},
    {"123%", "0123%"},
    {"32768%", "032768%"},
    {"1234567890123456789&", "01234567890123456789&"},
    {"12E", "012E"},
};

Answer answer_of(const TypedValue& typed) {
    switch (typed.outcome) {
    case TypedValue::accepted:
        return Answer::value;
    case TypedValue::redo:
        return Answer::redo;
    case TypedValue::refused:
        break;
    }
    if (typed.error == overflow_error)
        return Answer::overflow;
    EXPECT_EQ(typed.error, type_mismatch_error);
    return Answer::type_mismatch;
}

void check_cases(std::span<const TypedCase> cases) {
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + std::string(c.typed) + "\"");
        TypedValue typed = read_typed_value(c.typed);
        ASSERT_EQ(answer_of(typed), c.answer);
        if (c.answer == Answer::value) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(typed.value), c.bits);
        }
    }
}

class ScanNumber : public BothBackends {};
INSTANTIATE_TEST_SUITE_P(Backends, ScanNumber, both_backends(), backend_name);

TEST_P(ScanNumber, ReadsTheSyntaxOfATypedNumber) { check_cases(syntax_cases); }

TEST_P(ScanNumber, ConvertsDecimalTextToTheBit) { check_cases(conversion_cases); }

TEST_P(ScanNumber, IgnoresDigitsPastTheEighteenthAndCapsTheExponent) {
    for (const SameCase& c : same_cases) {
        SCOPED_TRACE(c.typed);
        TypedValue typed = read_typed_value(c.typed), same = read_typed_value(c.same_as);
        ASSERT_EQ(typed.outcome, TypedValue::accepted);
        ASSERT_EQ(same.outcome, TypedValue::accepted);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(typed.value),
                  std::bit_cast<std::uint64_t>(same.value));
    }
    // 32460 zeros after the point: capped at 32767, the exponent leaves
    // 10^306; uncapped, 32800 would have overflowed.
    std::string long_line = "." + std::string(32460, '0') + "1E32800";
    TypedValue capped = read_typed_value(long_line);
    ASSERT_EQ(capped.outcome, TypedValue::accepted);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(capped.value), 0x7F76C8E5CA239029u);  // as "1E306"
}

TEST_P(ScanNumber, ReadsANumberInOnePieceAsInItsGeneralForm) {
    for (const SameCase& c : plain_cases) {
        SCOPED_TRACE(std::string("typed \"") + std::string(c.typed) + "\"");
        TypedValue plain = read_typed_value(c.typed), general = read_typed_value(c.same_as);
        EXPECT_EQ(plain.outcome, general.outcome);
        EXPECT_EQ(plain.error, general.error);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plain.value),
                  std::bit_cast<std::uint64_t>(general.value));
        EXPECT_EQ(scan_decimal(c.typed, 0), scan_decimal(c.same_as, 0));
    }
    run_state().interceptor = true;
    for (std::string_view line : {"1.5,", "-.5E+3;", ".1234567812345678x"}) {
        SCOPED_TRACE(line);
        const std::size_t end = line.size() - 1;
        NumberScan scan = scan_number(line, 0, double_item);
        EXPECT_EQ(scan.end, end);
        EXPECT_EQ(scan.terminator, static_cast<std::uint8_t>(line[end]));
    }
    run_state().interceptor = false;
}

TEST_P(ScanNumber, ReturnsThePositionAndTerminatorAfterTheItem) {
    run_state().interceptor = true;
    NumberScan first = scan_number("1.5 , 2", 0, double_item);
    EXPECT_EQ(first.value, 1.5);
    EXPECT_EQ(first.end, 4u);
    EXPECT_EQ(first.terminator, ',');
    NumberScan second = scan_number("1.5 , 2", 5, double_item);
    EXPECT_EQ(second.value, 2);
    EXPECT_EQ(second.end, 7u);
    EXPECT_EQ(second.terminator, 0);
    // A zero byte ends the typed line.
    NumberScan cut = scan_number(std::string_view("12\0x", 4), 0, double_item);
    EXPECT_EQ(cut.value, 12);
    EXPECT_EQ(cut.terminator, 0);
    EXPECT_EQ(cut.end, 2u);
    run_state().interceptor = false;
}

// The conversion of random decimal texts lies within one unit in the last
// place of the exact typed value: a check of the table, the digit handling
// and the exponent arithmetic against exact integers.
TEST_P(ScanNumber, ConvertsRandomTextsWithinOneUnitInTheLastPlace) {
    std::mt19937_64 random(4711);
    for (int i = 0; i < 5000; ++i) {
        int digit_count = 1 + static_cast<int>(random() % 24);
        std::string digits;
        for (int d = 0; d < digit_count; ++d)
            digits += static_cast<char>('0' + random() % 10);
        if (digits[0] == '0')
            digits[0] = '1';
        int point = static_cast<int>(random() % (digit_count + 1));
        int magnitude = static_cast<int>(random() % 581) - 290;  // the value is about 10^magnitude
        int exponent = magnitude - point;
        std::string typed =
            digits.substr(0, point) + "." + digits.substr(point) + "E" + std::to_string(exponent);
        SCOPED_TRACE(typed);
        TypedValue result = read_typed_value(typed);
        ASSERT_EQ(result.outcome, TypedValue::accepted);
        ASSERT_GT(result.value, 0);

        // exact = digits × 10^(exponent - digits after the point)
        BigUnsigned exact_digits{0};
        for (char c : digits) {
            exact_digits.multiply_small(10);
            exact_digits = exact_digits + BigUnsigned{static_cast<std::uint64_t>(c - '0')};
        }
        int ten = exponent - (digit_count - point);
        ExactDouble x = exact_double(result.value);
        ScaledInteger low{BigUnsigned{x.significand - 1}, x.exponent, 0};
        ScaledInteger high{BigUnsigned{x.significand + 1}, x.exponent, 0};
        ScaledInteger value{exact_digits, 0, ten};
        EXPECT_LT(compare_exact(low, value), 0);
        EXPECT_GT(compare_exact(high, value), 0);
    }
}

// A value that is a double exactly is taken without the chain of products;
// it must be what the chain gives. Whole numbers up to 2^53 and beyond,
// n × 10^-q with 5^q dividing n or not (and those that only look divisible
// modulo 2^64), up to 18 digits and down to 10^-24,
// each typed as a text and against the chain (decimal_to_double) itself.
TEST_P(ScanNumber, TakesExactValuesAsTheChainGivesThem) {
    run_state().interceptor = true;
    std::mt19937_64 random(2718);
    std::uint64_t fives[25] = {1};
    for (int q = 1; q < 25; ++q)
        fives[q] = fives[q - 1] * 5;
    for (int i = 0; i < 20000; ++i) {
        const int q = static_cast<int>(random() % 25);  // the digits after the point
        std::uint64_t n;
        switch (random() % 5) {
        case 0:  // a multiple of 5^q: exact when small enough
            n = fives[q] * (1 + random() % (q < 18 ? 1000000 : 10));
            break;
        case 1:  // around 2^53, where the exact whole numbers end
            n = (1ull << 53) + random() % 64 - 32;
            break;
        case 2:  // any short number
            n = random() % 100000;
            break;
        case 3:  // 5^q × t wrapped round 2^64: no multiple of 5^q, but t × 5^q ≡ n, t < 2^53
            if (q >= 5) {
                do
                    n = fives[q] * (random() >> 11);
                while (n >= 1000000000000000000ull);
                break;
            }
            [[fallthrough]];
        default:  // any of up to 18 digits
            n = random() % 1000000000000000000ull;
            break;
        }
        if (n == 0 || n >= 1000000000000000000ull)
            continue;
        std::string digits = std::to_string(n);
        // Mostly none, else an exponent part that moves the point either way.
        const int shift = random() % 2 == 0 ? 0 : static_cast<int>(random() % 18) - 2;
        std::string typed = digits + "E" + std::to_string(shift - q);
        SCOPED_TRACE(typed);
        const int count = static_cast<int>(digits.size());
        std::uint64_t m18 = n;
        for (int k = count; k < 18; ++k)
            m18 *= 10;
        const double chain = decimal_to_double(m18, shift - q + count - 18, false);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(scan_number(typed, 0, double_item).value),
                  std::bit_cast<std::uint64_t>(chain));
    }
    run_state().interceptor = false;
}

// Without the line input's interceptor a failed conversion is a run-time
// error: recorded, reported, and the program ends.
TEST_F(MemoryPlatform, ScanNumberRaisesOverflowAsARunTimeError) {
    host.stdin_redirected = host.stdout_redirected = true;
    run_state().stdin_redirected = run_state().stdout_redirected = true;
    exit_code_of([] { scan_number("1E999", 0, double_item); });
    EXPECT_EQ(run_state().error, overflow_error);
}

// The backends against each other: only where both are built.
#if TORVANEX_X87
TEST(ScanNumberBackends, AnswerEveryLineOfTheCorpusAlike) {
    std::ifstream corpus(TORVANEX_SOURCE_DIR "/tests/data/decimal-strings.txt");
    ASSERT_TRUE(corpus) << "no corpus at " TORVANEX_SOURCE_DIR "/tests/data";
    std::string line;
    int lines = 0, accepted = 0;
    while (std::getline(corpus, line)) {
        ++lines;
        select_arithmetic_backend(ArithmeticBackend::hardware);
        TypedValue hardware = read_typed_value(line);
        select_arithmetic_backend(ArithmeticBackend::software);
        TypedValue software = read_typed_value(line);
        ASSERT_EQ(hardware.outcome, software.outcome) << line;
        ASSERT_EQ(hardware.error, software.error) << line;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(hardware.value),
                  std::bit_cast<std::uint64_t>(software.value))
            << line;
        if (hardware.outcome == TypedValue::accepted) {
            ++accepted;
            select_arithmetic_backend(ArithmeticBackend::hardware);
            std::string printed(format_double(hardware.value).view());
            select_arithmetic_backend(ArithmeticBackend::software);
            ASSERT_EQ(format_double(hardware.value).view(), printed) << line;
        }
    }
    select_arithmetic_backend(ArithmeticBackend::hardware);
    EXPECT_GT(lines, 10000);
    EXPECT_GT(accepted, lines / 2);
}

// The long sweep: random doubles printed, and their texts read back, alike
// on both backends.
TEST(NumberBackends, DISABLED_LongPrintAndReadBackAlike) {
    std::mt19937_64 random(99);
    for (int i = 0; i < 10000000; ++i) {
        std::uint64_t bits = random();
        if (((bits >> 52) & 0x7FF) == 0x7FF)
            continue;
        double value = std::bit_cast<double>(bits);
        select_arithmetic_backend(ArithmeticBackend::hardware);
        DoubleText hardware_text = format_double(value);
        TypedValue hardware = read_typed_value(hardware_text.view());
        select_arithmetic_backend(ArithmeticBackend::software);
        DoubleText software_text = format_double(value);
        TypedValue software = read_typed_value(software_text.view());
        ASSERT_EQ(hardware_text.view(), software_text.view()) << bits;
        ASSERT_EQ(hardware.outcome, TypedValue::accepted) << bits;
        ASSERT_EQ(software.outcome, TypedValue::accepted) << bits;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(hardware.value),
                  std::bit_cast<std::uint64_t>(software.value))
            << bits;
    }
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

#endif

}  // namespace
