// Printing and reading numeric text: the layouts of DOUBLE PRECISION, NUMERIC and DECIMAL over
// tables of values, and the reader's acceptance rules.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::TextOf;

// A NUMERIC or DECIMAL value as it arrives through a packet: stored without truncation.
template <class T>
T arrived(double x, std::uint32_t precision, std::uint32_t scale) {
    std::uint8_t buffer[64];
    CKuvPacket packet;
    packet.Attach(buffer, sizeof buffer);
    packet.PutDouble(0, x);
    packet.PutLong(1, static_cast<std::int32_t>(precision));
    packet.PutLong(2, static_cast<std::int32_t>(scale));
    packet.PutLong(kKuvPacketEnd, 2);
    // Attaching the same buffer again puts the packet back at its first item; without it ReadFrom
    // would start behind the end item just written.
    packet.Attach(buffer, sizeof buffer);
    T value;
    value.ReadFrom(packet);
    return value;
}

// The texts carry at most 16 significant digits, so 0.1 + 0.2, held as 0.30000000000000004, prints
// as 0.3. Size alone does not choose the exponent form: 0.00001 stays plain, while 1/30 would need
// 17 decimals and becomes 3.333333333333333E-002. Sixteen integer digits still print plain, and
// 1e16 switches. Exponents are written with three digits, and a negative zero loses its sign.
TEST(NumberTextTest, ApproximateLayout) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-123.456, "-123.456"},
        {2.0 / 3.0, "0.6666666666666666"},
        {0.1 + 0.2, "0.3"},
        {0.00001, "0.00001"},
        {1e-15, "0.000000000000001"},
        {1.5e-15, "1.5E-015"},
        {1e-16, "1E-016"},
        {1.0 / 30.0, "3.333333333333333E-002"},
        {1e-20, "1.E-020"},
        {1e15, "1000000000000000"},
        {9999999999999998.0, "9999999999999998"},
        {1e16, "1.E+016"},
        {6.02214076e23, "6.02214076E+023"},
        {0.000001, "0.000001"},
        {1e89, "1.E+089"},
        {DBL_MAX, "1.797693134862316E+308"},
        {std::numeric_limits<double>::denorm_min(), "4.940656458412465E-324"},
        {-2.5e-300, "-2.5E-300"},
        {123456789012.25, "123456789012.25"},
    };
    for (const auto& c : cases) {
        CKuvDouble value;
        value.SetDouble(c.value);
        EXPECT_EQ(TextOf(value), c.text) << c.value;
    }
}

// The two classes part where a value does not fit its attributes. With precision 5, NUMERIC cuts
// 123456 to 1.2345E+005 without rounding and DECIMAL prints all six digits, yet -123456 takes the
// exponent form in DECIMAL too. A value a hair below a short decimal prints as that decimal:
// 9.99999999999999 gives 10.
TEST(NumberTextTest, ExactLayouts) {
    const struct {
        bool decimal;
        double value;
        std::uint32_t precision, scale;
        const char* text;
    } cases[] = {
        {false, 123.45, 10, 2, "123.45"},
        {false, 0.03, 5, 2, "0.03"},
        {false, -12.5, 6, 1, "-12.5"},
        {false, 0, 12, 0, "0"},
        {false, 1e20, 32, 0, "1.E+020"},
        {false, 123456789012.3456, 20, 4, "123456789012.345"},
        {false, 123456, 5, 0, "1.2345E+005"},
        {true, 123456, 5, 0, "123456"},
        {true, -123456, 5, 0, "-1.2345E+005"},
        {false, 0.000015, 10, 2, "1.5E-005"},
        {true, 0.000015, 10, 2, "0.000015"},
        {false, 0.0299999999999999988, 5, 2, "0.03"},
        {false, 0.0999999999999999, 5, 2, "0.1"},
        {false, 9.99999999999999, 5, 0, "10"},
        {true, 1.5, 10, 2, "1.5"},
    };
    for (const auto& c : cases) {
        // The packet route lets a row hold more digits than its precision allows, such as 123456
        // in five.
        const std::string text = c.decimal
                                     ? TextOf(arrived<CKuvDecimal>(c.value, c.precision, c.scale))
                                     : TextOf(arrived<CKuvNumeric>(c.value, c.precision, c.scale));
        EXPECT_EQ(text, c.text) << c.value << (c.decimal ? " DECIMAL(" : " NUMERIC(") << c.precision
                                << "," << c.scale << ")";
    }
}

TEST(NumberTextTest, CutTexts) {
    CKuvDouble value;
    value.SetDouble(123.456);
    // A size of 5 yields four characters, so the cut falls right behind the decimal point and the
    // point stays.
    EXPECT_EQ(TextOf(value, 5), "123.");
    value.SetDouble(1.0 / 3.0);
    CKuvUcStr string;
    EXPECT_EQ(value.GetString(string), 1);
    EXPECT_EQ(string, "0.3333333333333333");
    CKuvNumeric numeric(32, 30);
    numeric.SetDouble(0.123456789012345678);
    numeric.GetString(string);
    EXPECT_LE(string.Length(), 31);
}

// Spaces may stand on either side of the number, but a tab may not. An exponent without digits,
// hexadecimal, inf and nan are refused, although strtod would take the last three. In the last row
// reading stops at the NUL, so the zz within the given length does no harm.
TEST(NumberTextTest, ReadingText) {
    const struct {
        const char* text;
        int length;
        double value;  // NAN: 8722
    } cases[] = {
        {"12.5  ", 6, 12.5}, {"  -7e2", 6, -700}, {"+.5", 3, 0.5},    {"5.", 2, 5},
        {"1e", 2, NAN},      {"12.5x", 5, NAN},   {"12.5\t", 5, NAN}, {"", 0, NAN},
        {"   ", 3, NAN},     {"0x10", 4, NAN},    {"inf", 3, NAN},    {"nan", 3, NAN},
        {"-", 1, NAN},       {"42\0zz", 5, 42},
    };
    for (const auto& c : cases) {
        CKuvDouble value;
        // The 99 makes it visible that a refused text leaves the old value in place.
        value.SetDouble(99);
        const EKuvErrorCode code = Raised([&] { value.SetText(c.text, c.length); });
        // NAN equals nothing, itself included, so the marker has to be tested with isnan.
        if (std::isnan(c.value)) {
            EXPECT_EQ(code, 8722) << c.text;
            EXPECT_EQ(value.AsDouble(), 99) << c.text;
        } else {
            EXPECT_EQ(code, 0) << c.text;
            EXPECT_EQ(value.AsDouble(), c.value) << c.text;
        }
    }
    // Only the first 64 bytes count.
    const std::string seventy = std::string(63, ' ') + "7xxxxxx";
    CKuvDouble value;
    // The 63 spaces put the 7 at byte 64, the last one read. The six x behind it would otherwise
    // cause a refusal, as in "12.5x".
    EXPECT_EQ(Raised([&] { value.SetText(seventy.c_str(), 70); }), 0);
    EXPECT_EQ(value.AsDouble(), 7);
}

// SetString differs from SetText in two ways: it takes a trailing tab, and it looks past 64
// characters, so the x at position 72 of long_tail is still found and refused.
TEST(NumberTextTest, ReadingStrings) {
    CKuvDouble value;
    EXPECT_EQ(Raised([&] { value.SetString(CKuvUcStr(u"42 \t ")); }), 0);
    EXPECT_EQ(value.AsDouble(), 42);
    EXPECT_EQ(Raised([&] { value.SetString(CKuvUcStr(u"")); }), 8722);
    const std::u16string long_tail = u"1" + std::u16string(70, u' ') + u"x";
    EXPECT_EQ(Raised([&] { value.SetString(CKuvUcStr(long_tail.c_str())); }), 8722);
}

TEST(NumberTextTest, NonFiniteNeverPrinted) {
    CKuvDouble value;
    // Overflow is no error when a DOUBLE is read; it surfaces on printing, where GetText raises
    // 8707 and empties the buffer. DECIMAL refuses the same text at once and is left NULL.
    EXPECT_EQ(Raised([&] { value.SetText("1e400", 5); }), 0);
    char buffer[32] = "x";
    EXPECT_EQ(Raised([&] { value.GetText(buffer, sizeof buffer); }), 8707);
    EXPECT_STREQ(buffer, "");
    value.SetDouble(std::nan(""));
    CKuvUcStr literal;
    EXPECT_EQ(Raised([&] { value.GetLiteral(literal); }), 8707);
    CKuvDecimal exact;
    EXPECT_EQ(Raised([&] { exact.SetText("1e400", 5); }), 8707);
    EXPECT_EQ(exact.IsNull(), 1);
}

}  // namespace
