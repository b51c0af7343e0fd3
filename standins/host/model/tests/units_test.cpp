// Units: distances and angles formatted and parsed in every mode, and converted.
#include <gtest/gtest.h>

#include <numbers>

#include "standins/host/model/units.h"

namespace quillhost::model {
namespace {

// Checks the functions of units.h against tables of worked cases. A distance is formatted and its
// text parsed back to the same value, angles are formatted from degrees and parsed from separate
// texts, and conversions run through pairs of unit names. Each test ends with input that must give
// nothing. The angle functions work in radians, so kDegree scales the degrees written here.
constexpr double kDegree = std::numbers::pi / 180.0;

TEST(UnitsTest, Distances) {
    struct Case {
        double value;
        int mode, precision;
        const char* text;
    };
    const Case cases[] = {
        {15.5, 1, 2, "1.55E+01"},    {15.5, 2, 2, "15.50"},  {15.5, 3, 2, "1'-3.50\""},
        {15.5, 4, 2, "1'-3 1/2\""},  {15.5, 5, 3, "15 1/2"}, {-15.5, 4, 2, "-1'-3 1/2\""},
        {11.999, 3, 2, "1'-0.00\""}, {24, 4, 0, "2'-0\""},   {0.0625, 5, 4, "0 1/16"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_distance(c.value, c.mode, c.precision), c.text) << c.text;
        // 11.999 rounds to 12.00 inches and so prints as a whole foot; parsing that text gives 12,
        // not the value that went in.
        if (c.value != 11.999) {
            EXPECT_DOUBLE_EQ(parse_distance(c.text, c.mode).value_or(-999), c.value) << c.text;
        }
    }
    EXPECT_FALSE(format_distance(1, 6, 2));
    EXPECT_FALSE(format_distance(1, 2, 9));
    // In turn: no text, no number, a zero denominator, inches that are no number, and a second
    // number that is not a fraction.
    for (const char* bad : {"", "abc", "1/0", "1'-x\"", "3 1"})
        EXPECT_FALSE(parse_distance(bad, 4)) << bad;
    EXPECT_FALSE(parse_distance("2'", 2)) << "decimal units take no feet";
    EXPECT_EQ(parse_distance("2'", 3), 24.0);
}

TEST(UnitsTest, Angles) {
    struct Case {
        double degrees;
        int mode, precision;
        const char* text;
    };
    const Case cases[] = {
        {45.5, 0, 4, "45.5000"}, {45.5, 1, 2, "45d30'"}, {45.5125, 1, 4, "45d30'45\""},
        {45.5, 2, 2, "50.56g"},  {90, 3, 4, "1.5708r"},  {135, 4, 2, "N 45d0' W"},
        {300, 4, 0, "S 30d E"},  {90, 4, 2, "N"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_angle(c.degrees * kDegree, c.mode, c.precision), c.text) << c.text;
    }
    EXPECT_NEAR(*parse_angle("45d30'45\"", 1), 45.5125 * kDegree, 1e-12);
    // The ending g marks grads: 100 of the 200 in a half turn make a right angle.
    EXPECT_NEAR(*parse_angle("100g", 2), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(*parse_angle("1.5r", 3), 1.5, 1e-12);
    EXPECT_NEAR(*parse_angle("30", 0), 30 * kDegree, 1e-12);
    // "30'10d" fails because degrees may not follow minutes, "12q" because q is no unit mark.
    for (const char* bad : {"", "x", "30'10d", "12q"}) EXPECT_FALSE(parse_angle(bad, 1)) << bad;
}

TEST(UnitsTest, Conversions) {
    EXPECT_DOUBLE_EQ(*convert_unit(1, "Foot", "inches"), 12.0);
    EXPECT_NEAR(*convert_unit(2, "square meter", "sq cm"), 20000.0, 1e-9);
    EXPECT_NEAR(*convert_unit(1, "cubic feet", "cubic inch"), 1728.0, 1e-9);
    EXPECT_NEAR(*convert_unit(180, "degree", "radian"), std::numbers::pi, 1e-12);
    EXPECT_NEAR(*convert_unit(100, "celsius", "fahrenheit"), 212.0, 1e-9);
    EXPECT_NEAR(*convert_unit(2, "hour", "minutes"), 120.0, 1e-12);
    // Refused in turn for a different kind, a different power, a power on an angle, and a name not
    // in the table.
    EXPECT_FALSE(convert_unit(1, "meter", "second"));
    EXPECT_FALSE(convert_unit(1, "sq meter", "meter"));
    EXPECT_FALSE(convert_unit(1, "sq degree", "sq radian"));
    EXPECT_FALSE(convert_unit(1, "furlong", "meter"));
}

}  // namespace
}  // namespace quillhost::model
