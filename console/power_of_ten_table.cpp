#include "console/power_of_ten_table.h"

#include <array>

// Rebuilt and checked by build/power_table (tools/power_table.cpp) from exact
// integer arithmetic. Rows: {j, {significand, sign and biased exponent}}.
// clang-format off
constexpr PowerOfTenTable power_of_ten_table = {{
    {   1, {0xA000000000000000, 0x4002}},  // 10^1, exact
    {   2, {0xC800000000000000, 0x4005}},  // 10^2, exact
    {   3, {0xFA00000000000000, 0x4008}},  // 10^3, exact
    {   4, {0x9C40000000000000, 0x400C}},  // 10^4, exact
    {   5, {0xC350000000000000, 0x400F}},  // 10^5, exact
    {   6, {0xF424000000000000, 0x4012}},  // 10^6, exact
    {   7, {0x9896800000000000, 0x4016}},  // 10^7, exact
    {   8, {0xBEBC200000000000, 0x4019}},  // 10^8, exact
    {  16, {0x8E1BC9BF04000000, 0x4034}},  // 10^16, exact
    {  24, {0xD3C21BCECCEDA100, 0x404E}},  // 10^24, exact
    {  32, {0x9DC5ADA82B70B59E, 0x4069}},  // 10^32, rounded up
    {  40, {0xEB194F8E1AE525FD, 0x4083}},  // 10^40, rounded down
    {  48, {0xAF298D050E4395D7, 0x409E}},  // 10^48, rounded up
    {  56, {0x82818F1281ED44A0, 0x40B9}},  // 10^56, rounded up
    {  64, {0xC2781F49FFCFA6D5, 0x40D3}},  // 10^64, rounded down
    { 128, {0x93BA47C980E98CE0, 0x41A8}},  // 10^128, rounded up
    { 192, {0xE070F78D3927556B, 0x427C}},  // 10^192, rounded up
    { 256, {0xAA7EEBFB9DF9DE8E, 0x4351}},  // 10^256, rounded up
    { 320, {0x81842F29F2CCE376, 0x4426}},  // 10^320, rounded up
    {  -1, {0xCCCCCCCCCCCCCCCD, 0x3FFB}},  // 10^-1, rounded up
    {  -2, {0xA3D70A3D70A3D70A, 0x3FF8}},  // 10^-2, rounded down
    {  -3, {0x83126E978D4FDF3B, 0x3FF5}},  // 10^-3, rounded down
    {  -4, {0xD1B71758E219652C, 0x3FF1}},  // 10^-4, rounded up
    {  -5, {0xA7C5AC471B478423, 0x3FEE}},  // 10^-5, rounded down
    {  -6, {0x8637BD05AF6C69B6, 0x3FEB}},  // 10^-6, rounded up
    {  -7, {0xD6BF94D5E57A42BC, 0x3FE7}},  // 10^-7, rounded down
    {  -8, {0xABCC77118461CEFD, 0x3FE4}},  // 10^-8, rounded up
    { -16, {0xE69594BEC44DE15B, 0x3FC9}},  // 10^-16, rounded down
    { -24, {0x9ABE14CD44753B53, 0x3FAF}},  // 10^-24, rounded up
    { -32, {0xCFB11EAD453994BA, 0x3F94}},  // 10^-32, rounded down
    { -40, {0x8B61313BBABCE2C6, 0x3F7A}},  // 10^-40, rounded down
    { -48, {0xBB127C53B17EC159, 0x3F5F}},  // 10^-48, rounded down
    { -56, {0xFB158592BE068D2F, 0x3F44}},  // 10^-56, rounded up
    { -64, {0xA87FEA27A539E9A5, 0x3F2A}},  // 10^-64, rounded down
    {-128, {0xDDD0467C64BCE4A1, 0x3E55}},  // 10^-128, rounded up
    {-192, {0x91FF83775423CC06, 0x3D81}},  // 10^-192, rounded down
    {-256, {0xC0314325637A193A, 0x3CAC}},  // 10^-256, rounded up
    {-320, {0xFD00B897478238D1, 0x3BD7}},  // 10^-320, rounded up
}};
// clang-format on

const PowerOfTen& power_of_ten_row(int place, int digit, bool negative) {
    return power_of_ten_table
        .rows[(negative ? PowerOfTenTable::positive_count : 0) + 7 * place + digit - 1];
}

// The factors alone, 16 bytes apart, for the scaling's lookups.
constexpr std::array<Extended, 2 * PowerOfTenTable::positive_count> power_of_ten_factors = [] {
    std::array<Extended, 2 * PowerOfTenTable::positive_count> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = power_of_ten_table.rows[i].value;
    return values;
}();

constexpr OctalDigitFactors octal_digit_factors = [] {
    OctalDigitFactors factors{};
    for (int sign = 0; sign < 2; ++sign)
        for (int place = 0; place < 3; ++place)
            for (int digit = 1; digit <= (place < 2 ? 7 : 5); ++digit)
                factors[sign][place][digit] =
                    &power_of_ten_factors[sign * PowerOfTenTable::positive_count + 7 * place +
                                          digit - 1];
    return factors;
}();
