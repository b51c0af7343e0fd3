// KuvResultTypeOf over every pair of type codes, and the prepare protocol's small records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/syntax/int_vector.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/result_type.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::TypeName;
using Value = std::unique_ptr<CKuvValue>;

// Marks a character or bit string as varying and hands the same pointer back, so a maker can do it
// in one expression. Values of other classes pass through unchanged.
CKuvValue* varying(CKuvValue* value) {
    if (auto* text = dynamic_cast<CKuvCharString*>(value)) text->SetVarying();
    if (auto* bits = dynamic_cast<CKuvBitString*>(value)) bits->SetVarying();
    return value;
}

// One type of each type code (and of each datetime and interval class).
struct Operand {
    const char* name;
    std::function<CKuvValue*()> make;
};

// The names double as keys: expected_common compares them and make_named looks them up, so
// renaming or adding an entry means adjusting both. The list is built once, and each call of a
// maker returns a new value that the caller owns.
const std::vector<Operand>& operands() {
    static const std::vector<Operand> all = {
        {"CHAR(10)", [] { return new CKuvCharString(10); }},
        {"VARCHAR(12)", [] { return varying(new CKuvCharString(12)); }},
        {"NUMERIC(5,2)", [] { return new CKuvNumeric(5, 2); }},
        {"DECIMAL(8,1)", [] { return new CKuvDecimal(8, 1); }},
        {"INTEGER", [] { return new CKuvInteger; }},
        {"SMALLINT", [] { return new CKuvSmallint; }},
        {"FLOAT(10)", [] { return new CKuvFloat(10); }},
        {"REAL", [] { return new CKuvReal; }},
        {"DOUBLE", [] { return new CKuvDouble; }},
        {"DATE", [] { return new CKuvDate; }},
        {"TIME", [] { return new CKuvTime; }},
        {"TIMESTAMP", [] { return new CKuvTimestamp; }},
        {"YEAR", [] { return new CKuvYearMonthInterval(kKuvYear); }},
        {"MONTH", [] { return new CKuvYearMonthInterval(kKuvMonth); }},
        {"DAY TO HOUR", [] { return new CKuvDayTimeInterval(kKuvDayToHour); }},
        {"SECOND", [] { return new CKuvDayTimeInterval(kKuvSecond); }},
        {"BIT(4)", [] { return new CKuvBitString(4); }},
        {"BIT VARYING(8)", [] { return varying(new CKuvBitString(8)); }},
        {"named binary", [] { return new CKuvNamedBinary; }},
        {"row", [] { return new CKuvRowValue(1); }},
    };
    return all;
}

// The common type's name for a comparable pair, by the rule of the first operand's type.
std::string expected_common(const std::string& a, const std::string& b) {
    // Matches whole names exactly, precision included; NUMERIC(5,3) would not count as
    // NUMERIC(5,2).
    const auto is = [](const std::string& name, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (name == n) return true;
        }
        return false;
    };
    const auto binary_integer = [&](const std::string& n) {
        return is(n, {"INTEGER", "SMALLINT"});
    };
    const auto scaled = [&](const std::string& n) {
        return is(n, {"NUMERIC(5,2)", "DECIMAL(8,1)"});
    };
    // Strings: the longer, the second on equal lengths.
    if (is(a, {"CHAR(10)", "VARCHAR(12)", "BIT(4)", "BIT VARYING(8)"})) {
        // CHAR(10) and BIT(4) are the shorter string of their kind, so the second operand is
        // either longer or of equal length and wins. VARCHAR(12) and BIT VARYING(8) win against
        // the shorter one and, paired with themselves, give the same name either way.
        return a == "CHAR(10)" || a == "BIT(4)" ? b : a;
    }
    // Precision and scale are each the larger of the two: max(5, 8) = 8 and max(2, 1) = 1 + 1 = 2.
    // The type is DECIMAL in both orders, hence the two mirrored lines.
    if (a == "NUMERIC(5,2)" && b == "DECIMAL(8,1)") return "DECIMAL(8,2)";
    if (a == "DECIMAL(8,1)" && b == "NUMERIC(5,2)") return "DECIMAL(8,2)";
    // A scaled type keeps its own type against INTEGER and SMALLINT, without widening its
    // precision, and gives way to the approximate types.
    if (scaled(a)) return scaled(b) || binary_integer(b) ? a : b;
    if (a == "INTEGER") return binary_integer(b) ? a : b;
    // SMALLINT gives way to any other comparable type, so only the pair with itself keeps the
    // first.
    if (a == "SMALLINT") return b == "SMALLINT" ? a : b;
    // FLOAT(10) outranks the exact types but yields to REAL and DOUBLE; REAL in turn yields to
    // DOUBLE alone.
    if (a == "FLOAT(10)") return scaled(b) || binary_integer(b) || b == "FLOAT(10)" ? a : b;
    if (a == "REAL") return b == "DOUBLE" ? b : a;
    if (a == "DOUBLE" || is(a, {"DATE", "TIME", "TIMESTAMP"})) return a;
    // Intervals: the first when its field can end a qualifier starting with the second's.
    if (a == "YEAR") return b == "YEAR" ? a : b;  // YEAR cannot end a qualifier from MONTH
    if (a == "MONTH") return a;
    // HOUR cannot end a qualifier that starts with SECOND, so the second is taken. The other way
    // round DAY TO SECOND is valid and SECOND keeps its place, so both orders give SECOND.
    if (a == "DAY TO HOUR") return b == "SECOND" ? b : a;
    if (a == "SECOND") return a;
    // No operand bears this name, so make_named returns null and the test stops: a new comparable
    // type cannot slip in without a rule here.
    return "?";
}

Value make_named(const std::string& name) {
    for (const Operand& o : operands()) {
        if (name == o.name) return Value(o.make());
    }
    // The one expected result that is not itself an operand; it comes from NUMERIC(5,2) with
    // DECIMAL(8,1).
    if (name == "DECIMAL(8,2)") return std::make_unique<CKuvDecimal>(8, 2);
    return nullptr;
}

// Runs all 20 x 20 = 400 ordered pairs. Both orders are needed because the rule depends on which
// operand comes first.
TEST(ResultTypeTest, EveryPairOfTypes) {
    for (const Operand& first : operands()) {
        for (const Operand& second : operands()) {
            const std::string pair = std::string(first.name) + " with " + second.name;
            const Value a(first.make()), b(second.make());
            CKuvValue* common = nullptr;
            // Counted once both operands exist, so a higher count after a refused pair can only
            // come from an object the call left behind.
            const std::int32_t live = KuvLiveObjectCount();
            const EKuvErrorCode code = Raised([&] { common = KuvResultTypeOf(*a, *b); });
            // Takes ownership at once, so the result is freed on each way out of the loop body, a
            // failed ASSERT included. If the call raised, common was never assigned and is still
            // null.
            const Value owned(common);
            if (a->IsComparableWith(b.get()) != 1) {
                EXPECT_EQ(code, 14087) << pair;
                EXPECT_EQ(common, nullptr) << pair;
                EXPECT_EQ(KuvLiveObjectCount(), live) << pair;
                continue;
            }
            ASSERT_EQ(code, 0) << pair;
            // Such a pair is comparable, so the call raises nothing, yet it returns null; callers
            // have to handle null as well as the error.
            if (a->GetTypeCode() < 0) {  // named binary and row values have no common type
                EXPECT_EQ(common, nullptr) << pair;
                continue;
            }
            ASSERT_NE(common, nullptr) << pair;
            const Value expected = make_named(expected_common(first.name, second.name));
            ASSERT_NE(expected, nullptr) << pair;
            EXPECT_EQ(TypeName(*common), TypeName(*expected)) << pair;
        }
    }
}

TEST(ResultTypeTest, TheRulesExamples) {
    struct Case {
        std::function<CKuvValue*()> a, b;
        std::string common;
    };
    // Adds pairs the table above cannot form, since it holds one size per type. NUMERIC(5,2) with
    // NUMERIC(3,3) takes max(5, 3) = 5 and max(2, 3) = 3, giving NUMERIC(5,3).
    const Case cases[] = {
        {[] { return new CKuvCharString(10); }, [] { return new CKuvCharString(12); },
         "CHARACTER(12)"},
        {[] { return new CKuvCharString(12); }, [] { return new CKuvCharString(10); },
         "CHARACTER(12)"},
        {[] { return new CKuvNumeric(5, 2); }, [] { return new CKuvDecimal(8, 1); },
         "DECIMAL(8,2)"},
        {[] { return new CKuvNumeric(5, 2); }, [] { return new CKuvNumeric(3, 3); },
         "NUMERIC(5,3)"},
        {[] { return new CKuvInteger; }, [] { return new CKuvSmallint; }, "INTEGER"},
        {[] { return new CKuvSmallint; }, [] { return new CKuvInteger; }, "INTEGER"},
        {[] { return new CKuvInteger; }, [] { return new CKuvDouble; }, "DOUBLE PRECISION"},
        {[] { return new CKuvFloat(10); }, [] { return new CKuvFloat(20); }, "FLOAT(20)"},
    };
    for (const Case& c : cases) {
        const Value a(c.a()), b(c.b());
        const Value common(KuvResultTypeOf(*a, *b));
        ASSERT_NE(common, nullptr) << c.common;
        EXPECT_EQ(TypeName(*common), c.common);
    }
    // Equal lengths: the copy is of the second, which keeps its own content.
    CKuvCharString first(10), second(10);
    // Only the second string receives content, so a result that is not null proves which operand
    // was copied.
    second.SetText("b", 1);
    const Value common(KuvResultTypeOf(first, second));
    EXPECT_EQ(common->IsNull(), 0);
}

TEST(PrepareRecordTest, AttributeDefaultsAndIntegerVector) {
    CKuvPrepareAttrs attrs;
    // Listed in the order of the attribute codes, because the loop turns the index into the code;
    // a new attribute needs its default at the matching place.
    const int defaults[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, -1};
    for (int i = 0; i < CKuvPrepareAttrs::kWords; ++i)
        EXPECT_EQ(attrs[static_cast<EKuvPrepareAttr>(i)], defaults[i]) << i;
    CKuvPrepareAttrs child;
    child[kKuvAttrOuterReference] = 1;
    child[kKuvAttrGroupSource] = 4;
    attrs.Assign(child);
    EXPECT_EQ(attrs[kKuvAttrOuterReference], 1);
    EXPECT_EQ(attrs[kKuvAttrGroupSource], 4);
    // Assigning the record to itself must leave the values as they are.
    attrs.Assign(attrs);
    EXPECT_EQ(attrs[kKuvAttrGroupSource], 4);

    // A capacity of 0 is allowed and refuses the very first value.
    CKuvIntVector empty(0);
    EXPECT_EQ(empty.Push(1), 0);
    CKuvIntVector two(2);
    EXPECT_EQ(two.Push(5), 1);
    EXPECT_EQ(two.Push(-2), 1);
    // The capacity is fixed: a full vector answers 0 and drops the value, so the count stays 2 and
    // 9 is not found below.
    EXPECT_EQ(two.Push(9), 0);
    EXPECT_EQ(two.GetCount(), 2);
    EXPECT_EQ(two.GetCapacity(), 2);
    EXPECT_EQ(two.Contains(-2), 1);
    EXPECT_EQ(two.Contains(9), 0);
}

}  // namespace
