// The portable 128-bit integer of the 32-bit targets against the compiler's
// own, where there is one: every operation on values shaped like the
// arithmetic's (full words, one-word values, top bits, zeros) and every shift.
#include "arithmetic/uint128.h"

#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#if defined(__SIZEOF_INT128__)

namespace {

using Builtin = unsigned __int128;

PortableUint128 portable(Builtin x) {
    return (PortableUint128(static_cast<std::uint64_t>(x >> 64)) << 64) |
           static_cast<std::uint64_t>(x);
}

// Both halves, so that a failure shows the bits.
::testing::AssertionResult same(PortableUint128 got, Builtin expected) {
    const std::uint64_t high = static_cast<std::uint64_t>(got >> 64);
    const std::uint64_t low = static_cast<std::uint64_t>(got);
    if (high == static_cast<std::uint64_t>(expected >> 64) &&
        low == static_cast<std::uint64_t>(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << std::hex << "got " << high << ":" << low << ", expected "
           << static_cast<std::uint64_t>(expected >> 64) << ":"
           << static_cast<std::uint64_t>(expected);
}

Builtin shaped(std::mt19937_64& random) {
    const Builtin word = random();
    switch (random() % 6) {
    case 0:
        return 0;
    case 1:
        return word;  // one word
    case 2:
        return word << 64;  // the high word only
    case 3:
        return ~Builtin{0} - (word & 0xFF);  // near the top
    case 4:
        return Builtin{1} << (random() % 128);  // a power of two
    default:
        return (word << 64) | random();
    }
}

TEST(PortableUint128, GivesTheBuiltinTypesBits) {
    std::mt19937_64 random(128);
    for (int i = 0; i < 200000; ++i) {
        const Builtin a = shaped(random);
        const Builtin b = shaped(random);
        const int count = static_cast<int>(random() % 128);
        const PortableUint128 x = portable(a);
        const PortableUint128 y = portable(b);
        SCOPED_TRACE(i);
        ASSERT_TRUE(same(x + y, a + b));
        ASSERT_TRUE(same(x - y, a - b));
        ASSERT_TRUE(same(x * y, a * b));
        ASSERT_TRUE(same(x & y, a & b));
        ASSERT_TRUE(same(x | y, a | b));
        ASSERT_TRUE(same(x << count, a << count));
        ASSERT_TRUE(same(x >> count, a >> count));
        ASSERT_EQ(x == y, a == b);
        ASSERT_EQ(x < y, a < b);
        if (b != 0) {
            ASSERT_TRUE(same(x / y, a / b));
        }
        ASSERT_EQ(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(a));
    }
}

TEST(PortableUint128, CompoundAssignmentsAndConversions) {
    PortableUint128 x = 1;
    x <<= 127;
    EXPECT_TRUE(same(x, Builtin{1} << 127));
    x >>= 63;
    EXPECT_TRUE(same(x, Builtin{1} << 64));
    x -= 1;
    EXPECT_TRUE(same(x, ~std::uint64_t{0}));
    x += 2;
    EXPECT_TRUE(same(x, (Builtin{1} << 64) + 1));
    x |= 6;
    EXPECT_TRUE(same(x, (Builtin{1} << 64) + 7));
    EXPECT_TRUE(x != 0);
    EXPECT_TRUE(same(PortableUint128(0) - 1, ~Builtin{0}));  // wraps as the built-in type
}

}  // namespace

#endif
