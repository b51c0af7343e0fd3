// Packed decimal digits against a reference computed here: the exact decimal expansion of the
// double's bits, rounded to 18 significant digits, ties to even.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "sqldriver/runtime/packed_decimal.h"

namespace {

// The exact decimal digits of |x| (no leading zeros) and the exponent e with |x| = 0.D x 10^e,
// by schoolbook arithmetic on a decimal digit string: the integer mantissa times 2^k or 5^k.
void exact_decimal(double x, std::string* digits, int* exponent) {
    int binary = 0;
    const double fraction = std::frexp(std::fabs(x), &binary);
    std::string d = std::to_string(static_cast<unsigned long long>(std::ldexp(fraction, 53)));
    binary -= 53;
    auto times = [&](int factor) {
        int carry = 0;
        for (auto it = d.rbegin(); it != d.rend(); ++it) {
            const int v = (*it - '0') * factor + carry;
            *it = static_cast<char>('0' + v % 10);
            carry = v / 10;
        }
        while (carry) {
            d.insert(d.begin(), static_cast<char>('0' + carry % 10));
            carry /= 10;
        }
    };
    int decimal_point = static_cast<int>(d.size());  // digits before the point
    if (binary >= 0) {
        for (int i = 0; i < binary; ++i) times(2);
        decimal_point = static_cast<int>(d.size());
    } else {
        // m x 2^-k = m x 5^k x 10^-k
        for (int i = 0; i < -binary; ++i) times(5);
        decimal_point = static_cast<int>(d.size()) + binary;
    }
    const auto first = d.find_first_not_of('0');
    *digits = d.substr(first);
    *exponent = decimal_point - static_cast<int>(first);
}

// The 18 digits and exponent of x by the reference.
void reference(double x, std::string* digits18, int* exponent) {
    std::string d;
    exact_decimal(x, &d, exponent);
    d.resize(std::max<std::size_t>(d.size(), 19), '0');
    std::string kept = d.substr(0, 18);
    const std::string rest = d.substr(18);
    const bool above_half =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && !above_half;
    if (above_half || (tie && (kept.back() - '0') % 2 == 1)) {
        int i = 17;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i < 0) {
            kept = "1" + kept.substr(0, 17);
            ++*exponent;
        } else {
            ++kept[i];
        }
    }
    *digits18 = kept;
}

std::string digits_of(const std::uint8_t bcd[10]) {
    std::string text;
    for (int i = 1; i < 10; ++i) {
        text += static_cast<char>('0' + (bcd[i] >> 4));
        text += static_cast<char>('0' + (bcd[i] & 15));
    }
    return text;
}

TEST(PackedDecimalTest, NamedValues) {
    const struct {
        double x;
        const char* digits;
        int exponent, negative;
    } cases[] = {
        {0.0, "000000000000000000", 0, 0},    {1.0, "100000000000000000", 1, 0},
        {-2.5, "250000000000000000", 1, 1},   {123456.0, "123456000000000000", 6, 0},
        {0.001, "100000000000000002", -2, 0},  // 0.001 is not exact in binary
    };
    for (const auto& c : cases) {
        std::int32_t exponent = 99, negative = 99;
        std::uint8_t bcd[10];
        KuvDoubleToBcd(c.x, &exponent, &negative, bcd);
        EXPECT_EQ(digits_of(bcd), c.digits) << c.x;
        EXPECT_EQ(exponent, c.exponent) << c.x;
        EXPECT_EQ(negative, c.negative) << c.x;
        EXPECT_EQ(bcd[0], c.negative ? 0x80 : 0);
    }
}

TEST(PackedDecimalTest, RandomDoublesAgreeWithExactExpansion) {
    std::mt19937_64 random(99);
    // Mostly moderate exponents; every tenth value keeps the full range of its random bits.
    for (int i = 0; i < 2000; ++i) {
        double x;
        do {
            const std::uint64_t bits = random();
            std::memcpy(&x, &bits, sizeof x);
        } while (!std::isfinite(x) || x == 0);
        if (i % 10) x = std::ldexp(x, -std::ilogb(x) + static_cast<int>(random() % 80) - 40);
        std::string expected;
        int expected_exponent = 0;
        reference(x, &expected, &expected_exponent);
        std::int32_t exponent = 0, negative = 0;
        std::uint8_t bcd[10];
        KuvDoubleToBcd(x, &exponent, &negative, bcd);
        ASSERT_EQ(digits_of(bcd), expected) << x;
        ASSERT_EQ(exponent, expected_exponent) << x;
        ASSERT_EQ(negative, std::signbit(x) ? 1 : 0);
    }
}

}  // namespace
