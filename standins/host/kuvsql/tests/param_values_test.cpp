// kuvsql's \params: the directive's value list, each literal read into a value of its own type,
// and the values given to a request context's described parameters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/integer.h"
#include "standins/host/kuvsql/client_directive.h"
#include "standins/host/kuvsql/param_values.h"

namespace {

using Strings = std::vector<std::string>;

std::string Native(const CKuvUcStr& text) {
    // Room for four bytes for each unit of Length() and for the closing zero. The result is built
    // from a C string, so it ends at the first zero byte.
    std::vector<char> buffer(4 * static_cast<std::size_t>(text.Length()) + 1);
    text.ToNative(buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
}

// "<type name> <text>", "<type name> NULL", or "error: <reason>".
std::string Shown(const std::string& literal, const CKuvValue& described) {
    std::string error;
    // A null result means the literal was refused and error holds the reason. The described value
    // matters only for NULL, which takes its type.
    const std::unique_ptr<CKuvValue> value = KuvParamValue(literal, described, error);
    if (!value) return "error: " + error;
    CKuvUcStr type;
    value->GetTypeName(type);
    char text[300] = {};
    // The comma operator has GetText fill the buffer first and then yields the buffer. A null
    // value is shown by the word NULL and its text is never asked for.
    return Native(type) + " " + (value->IsNull() ? "NULL" : (value->GetText(text, sizeof text), text));
}

TEST(ParamsDirective, SplitsItsValuesAtCommasOutsideQuotes) {
    // The directive's word is matched in either case, and blanks and tabs around a value are
    // dropped. The quotes stay in the value, doubled ones included, because the literal is read
    // only later, by KuvParamValue.
    const std::pair<const char*, Strings> good[] = {
        {"\\params 5", {"5"}},
        {"\\PARAMS  5 ,'a, b',NULL\t", {"5", "'a, b'", "NULL"}},
        {"\\params 'it''s, here', DATE '1995-06-08'", {"'it''s, here'", "DATE '1995-06-08'"}},
        {"\\params ''", {"''"}},
    };
    for (const auto& [line, values] : good) {
        KuvDirective directive;
        std::string error;
        ASSERT_TRUE(KuvParseDirective(line, directive, error)) << line << ": " << error;
        EXPECT_EQ(directive.kind, KuvDirectiveKind::kParams) << line;
        EXPECT_EQ(directive.values, values) << line;
    }
    // Values are numbered from 1 in the messages. A trailing comma opens one more value, so "1,"
    // complains of value 2, while a line with no values at all gets a message of its own.
    const std::pair<const char*, const char*> bad[] = {
        {"\\params", "\\params needs one value or more"},
        {"\\params  \t", "\\params needs one value or more"},
        {"\\params 1,", "\\params: value 2 is empty"},
        {"\\params , 1", "\\params: value 1 is empty"},
        {"\\params 1, 'abc", "\\params: value 2 has no closing quote"},
    };
    for (const auto& [line, message] : bad) {
        KuvDirective directive;
        std::string error;
        EXPECT_FALSE(KuvParseDirective(line, directive, error)) << line;
        EXPECT_EQ(error, message) << line;
    }
}

// Each literal keeps its own type, whatever the parameter's; only NULL takes the parameter's.
TEST(ParamValue, ReadsEachLiteralInItsOwnType) {
    // No literal below but null may come out as INTEGER: "5" gives NUMERIC(1), which shows that
    // the parameter's type was not taken over.
    const CKuvInteger integer;
    const std::string forms =
        "error: is no literal: a number, a quoted string, DATE, TIME or TIMESTAMP '...', or NULL";
    // Precision and scale count the digits as written, though the text is normalised: "-2.50" is
    // NUMERIC(3,2) and shows -2.5, "00012" is NUMERIC(5) and shows 12. An exponent makes the
    // number a DOUBLE PRECISION. A string's length is counted after doubled quotes are joined, so
    // 'it''s' has 4, and the empty string still gets length 1. The 257 characters and 33 digits
    // are each one over the limit. A well-formed DATE or TIME with an impossible value has its own
    // error, apart from the one for text of no known form.
    const std::pair<std::string, std::string> cases[] = {
        {"5", "NUMERIC(1) 5"},
        {"-2.50", "NUMERIC(3,2) -2.5"},
        {"+.5", "NUMERIC(1,1) 0.5"},
        {"00012", "NUMERIC(5) 12"},
        {"1.5E3", "DOUBLE PRECISION 1500"},
        {"-2e-1", "DOUBLE PRECISION -0.2"},
        {"'it''s'", "CHARACTER VARYING(4) it's"},
        {"''", "CHARACTER VARYING(1) "},
        {"'  padded  '", "CHARACTER VARYING(10)   padded  "},
        {"null", "INTEGER NULL"},
        {"DATE '1995-06-08'", "DATE 1995-06-08"},
        {"date'2000-02-29'", "DATE 2000-02-29"},
        {"TIME '12:30:05'", "TIME 12:30:05"},
        {"TIMESTAMP '1995-06-08 12:30:00.25'", "TIMESTAMP(2) 1995-06-08 12:30:00.25"},
        {"DATE '1995-13-08'", "error: is no valid DATE"},
        {"TIME 'noon'", "error: is no valid TIME"},
        {"'" + std::string(257, 'x') + "'", "error: is longer than 256 characters"},
        {std::string(33, '9'), "error: has more than 32 digits"},
        {"12e", forms},
        {"1.2.3", forms},
        {"-", forms},
        {"'a'b'", forms},
        {"abc", forms},
        {"INTERVAL '1' DAY", forms},
        {"DATE", forms},
        {"DATE '1995-06-08' x", forms},
        {"?", forms},
    };
    for (const auto& [literal, shown] : cases) EXPECT_EQ(Shown(literal, integer), shown) << literal;
}

// A request context with two described parameters, an INTEGER at index 0 and a DATE at index 1.
// Each test binds literals to it and looks at what the value area then refers to.
class ParamBinding : public ::testing::Test {
  protected:
    void SetUp() override {
        context.Create(10);
        context.CreateValueArea(2);
        const CKuvInteger integer;
        const CKuvDate date;
        context.DescribeValueAreaItem(0, &integer, 1);
        context.DescribeValueAreaItem(1, &date, 1);
    }
    // The value that item i, counted from 0, refers to at the moment. Null means that nothing is
    // bound to it.
    CKuvValue* Sent(int i) {
        CKuvValue* value = nullptr;
        context.ValueAreaItem(i)->Reference(&value);
        return value;
    }
    CKuvRequestContext context;
};

TEST_F(ParamBinding, GivesEachParameterItsValueWhileTheBindingLasts) {
    {
        // The inner block ends the binding before the last two checks, while the context lives on
        // in the fixture. The binding's destructor must therefore clear the items' references.
        KuvParamBinding binding;
        std::string error;
        ASSERT_TRUE(binding.Bind(context, {"7", "DATE '2001-01-01'"}, error)) << error;
        // Asserted, not just expected, because both pointers are dereferenced below.
        ASSERT_NE(Sent(0), nullptr);
        ASSERT_NE(Sent(1), nullptr);
        std::int32_t seven = 0;
        // The literal 7 is a NUMERIC(1) although the parameter is an INTEGER, so it is read back
        // through a conversion.
        Sent(0)->GetLong(&seven);
        EXPECT_EQ(seven, 7);
        EXPECT_EQ(Sent(1)->GetDatetimeCode(), kKuvDate);
    }
    EXPECT_EQ(Sent(0), nullptr);  // nothing left pointing at the values gone
    EXPECT_EQ(Sent(1), nullptr);
}

TEST_F(ParamBinding, AWrongCountOrValueGivesNothing) {
    // The count is compared with the two described parameters, and the message's wording follows
    // it ("1 value is", "3 values are"). In the last case the count is right and the first value
    // is good, but the second fails.
    const std::pair<Strings, std::string> cases[] = {
        {{"1"}, "1 value is given for 2 parameters of the statement"},
        {{"1", "2", "3"}, "3 values are given for 2 parameters of the statement"},
        {{"1", "DATE 'x'"}, "value 2 (DATE 'x') is no valid DATE"},
    };
    for (const auto& [literals, message] : cases) {
        KuvParamBinding binding;
        std::string error;
        EXPECT_FALSE(binding.Bind(context, literals, error));
        EXPECT_EQ(error, message);
        // Binding is all or nothing: when value 2 is refused, the good value 1 must not stay
        // behind in item 0.
        EXPECT_EQ(Sent(0), nullptr);
    }
    // A context for which no value area was created counts as a statement with 0 parameters, so
    // Bind must refuse the value with a message.
    CKuvRequestContext bare;
    bare.Create(10);
    KuvParamBinding binding;
    std::string error;
    EXPECT_FALSE(binding.Bind(bare, {"1"}, error));
    EXPECT_EQ(error, "1 value is given for 0 parameters of the statement");
}

}  // namespace
