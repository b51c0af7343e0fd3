// The expression information record: the class of each literal kind, and how the records
// combine, keep and copy their marks.
#include <gtest/gtest.h>

#include <string>

#include "sqldriver/parser/expr_info.h"
#include "sqldriver/parser/tests/lexer_fixture.h"

namespace {

// The eight type classes as a string of 0 and 1, in the record's order.
std::string Classes(const CKuvExprInfo& info) {
    // Reading from the left, the digits are numeric, character, bit, date, time, timestamp,
    // year-month and day-time interval, so 01000000 is character only.
    std::string out;
    for (const int flag : {info.Numeric(), info.Character(), info.Bit(), info.Date(), info.Time(),
                           info.Timestamp(), info.YearMonthInterval(), info.DayTimeInterval()})
        out += flag ? '1' : '0';
    return out;
}

// Without a literal value the record is returned as constructed, and the comparison in the calling
// test then shows the difference.
CKuvExprInfo LiteralInfo(const char* text) {
    const auto first = kuv_parser_test::LiteralOf(text);
    CKuvExprInfo info;
    if (first.value) info.SetLiteralClass(*first.value);
    return info;
}

// Classes are set by family: a DATE literal sets all three datetime classes, and INTERVAL '1' DAY
// sets the year-month class as well as the day-time one.
TEST(ExprInfoTest, EachLiteralHasItsClass) {
    const struct {
        const char* text;
        const char* classes;
    } cases[] = {
        {"'a'", "01000000"},
        {"5", "10000000"},
        {"1.5", "10000000"},
        {"1E3", "10000000"},
        {"B'1'", "00100000"},
        {"X'F'", "00100000"},
        {"DATE '2000-01-01'", "00011100"},
        {"TIME '01:02:03'", "00011100"},
        {"INTERVAL '1' DAY", "00000011"},
        {"INTERVAL '1' YEAR", "00000011"},
    };
    for (const auto& c : cases) EXPECT_EQ(Classes(LiteralInfo(c.text)), c.classes) << c.text;
}

// The column starts with all classes and several marks set, so that a mark lost by one of the
// operations shows up.
TEST(ExprInfoTest, CombiningKeepsTheMarksItShould) {
    CKuvExprInfo column;
    column.SetAll();
    column.SetIsColumnRef(1);
    column.SetHasSetFunction(1);
    column.SetIsNull(1);
    column.SetIsDefault(1);
    column.SetTableRefForm(CKuvExprInfo::kJoinedTable);
    const CKuvExprInfo text = LiteralInfo("'a'");
    const CKuvExprInfo number = LiteralInfo("1");

    EXPECT_TRUE(column.Overlaps(text));
    // Two records overlap when they share a class; character and numeric alone have none in
    // common.
    EXPECT_FALSE(text.Overlaps(number));

    CKuvExprInfo narrowed(column);  // the copy takes all fifteen fields
    EXPECT_EQ(narrowed.IsNull(), 1);
    // Only the classes are intersected: 11111111 with 01000000 leaves 01000000.
    narrowed.Intersect(text);
    EXPECT_EQ(Classes(narrowed), "01000000");
    EXPECT_EQ(narrowed.IsColumnRef(), 1);  // marks stay
    EXPECT_EQ(narrowed.TableRefForm(), CKuvExprInfo::kJoinedTable);

    CKuvExprInfo assigned;
    assigned.Assign(column);  // not IsNull or IsDefault
    EXPECT_EQ(Classes(assigned), "11111111");
    EXPECT_EQ(assigned.IsColumnRef(), 1);
    EXPECT_EQ(assigned.HasSetFunction(), 1);
    EXPECT_EQ(assigned.TableRefForm(), CKuvExprInfo::kJoinedTable);
    EXPECT_EQ(assigned.IsNull(), 0);
    EXPECT_EQ(assigned.IsDefault(), 0);

    column.SetNone();  // the open marks stay, the element marks go
    EXPECT_EQ(Classes(column), "00000000");
    EXPECT_EQ(column.IsColumnRef(), 1);
    EXPECT_EQ(column.HasSetFunction(), 1);
    EXPECT_EQ(column.IsNull(), 0);
    EXPECT_EQ(column.IsDefault(), 0);
    EXPECT_EQ(column.TableRefForm(), CKuvExprInfo::kNoTableRef);

    // Clone returns a base pointer that the caller must delete, hence the unique_ptr and the cast
    // back.
    std::unique_ptr<CKuvObject> clone(assigned.Clone());
    EXPECT_EQ(Classes(static_cast<CKuvExprInfo&>(*clone)), "11111111");
}

// A datetime or an interval counts as arithmetic as well as a number does, but strings of
// characters or bits do not.
TEST(ExprInfoTest, ClassTests) {
    const struct {
        const char* literal;
        int datetime, interval, arithmetic, string_like, numeric_only, datetime_only;
    } cases[] = {
        {"1", 0, 0, 1, 0, 1, 0},
        {"'a'", 0, 0, 0, 1, 0, 0},
        {"B'1'", 0, 0, 0, 1, 0, 0},
        {"DATE '2000-01-01'", 1, 0, 1, 0, 0, 1},
        {"INTERVAL '1' DAY", 0, 1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const CKuvExprInfo info = LiteralInfo(c.literal);
        // Both sides are reduced to true or false, so a test may return any nonzero value.
        EXPECT_EQ(info.IsDatetime() != 0, c.datetime != 0) << c.literal;
        EXPECT_EQ(info.IsInterval() != 0, c.interval != 0) << c.literal;
        EXPECT_EQ(info.IsArithmetic() != 0, c.arithmetic != 0) << c.literal;
        EXPECT_EQ(info.IsStringLike() != 0, c.string_like != 0) << c.literal;
        EXPECT_EQ(info.IsNumericOnly() != 0, c.numeric_only != 0) << c.literal;
        EXPECT_EQ(info.IsDatetimeOnly() != 0, c.datetime_only != 0) << c.literal;
    }
    // With every class set, the tests for a single family must fail, because other classes are
    // still possible.
    CKuvExprInfo open;
    open.SetAll();
    EXPECT_FALSE(open.IsNumericOnly());
    EXPECT_FALSE(open.IsDatetimeOnly());
}

}  // namespace
