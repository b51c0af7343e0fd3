// Numeric literals and expressions evaluated by our value classes and by PostgreSQL 15, which
// must agree. Where our numbers deliberately follow double semantics (exact values are kept and
// truncated as doubles, arithmetic between numbers is DOUBLE PRECISION, approximate texts keep
// sixteen significant digits) the case names the difference and checks that it is still there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/tests/support/postgres_cluster.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::TextOf;

// How two answers are compared.
enum Mode {
    kText,    // the same text, PostgreSQL's trailing fraction zeros dropped
    kDouble,  // the same double when both are read back
    kDigits,  // the same significant digits and decimal exponent
};

// One row of the comparison. When difference is set the row passes only while the answers disagree
// under its mode, so a difference that disappears makes the test fail and the note has to go.
struct NumberCase {
    std::string sql;                    // a PostgreSQL expression
    std::function<std::string()> ours;  // our answer; "error" for a raise
    Mode mode;
    const char* difference = nullptr;  // why the answers deliberately differ
};

// Runs `body` under a handler frame; "error" when it raised.
std::string guarded(const std::function<std::string()>& body) {
    std::string answer;
    // KuvTry answers nonzero only when the body ran through. A raise therefore yields the same
    // word that the test gives to a statement for which PostgreSQL returned no row.
    return KuvTry([&] { answer = body(); }) ? answer : "error";
}

template <class T>
std::function<std::string()> stored(const char* literal, std::uint32_t p = 12,
                                    std::uint32_t s = 0) {
    // The value is created and filled when the closure is called, so a refused text raises under
    // the frame of guarded and not while the table is built. The closure keeps only the pointer to
    // the literal, which must outlive it, as string literals do. Precision and scale are used by
    // NUMERIC and DECIMAL and ignored for the other classes.
    return [=] {
        std::unique_ptr<T> value;
        if constexpr (std::is_same_v<T, CKuvNumeric> || std::is_same_v<T, CKuvDecimal>) {
            value = std::make_unique<T>(p, s);
        } else {
            value = std::make_unique<T>();
        }
        value->SetText(literal, 64);
        return TextOf(*value);
    };
}

// Has no handler frame of its own: a text that is refused raises through to the caller, so call it
// inside a closure that guarded runs.
CKuvDouble dbl(const char* literal) {
    CKuvDouble value;
    value.SetText(literal, 64);
    return value;
}

// These are the words PostgreSQL gives for a boolean cast to text, so comparisons can use kText.
std::string boolean_text(int answer) {
    return answer ? "true" : "false";
}

// A number's double, in full (seventeen digits).
std::string exact(const CKuvNumber& value) {
    // Seventeen significant digits identify every IEEE double, so kDouble reads back the very
    // value that was computed; sixteen could give a neighbour.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value.AsDouble());
    return text;
}

// "d1d2...dn e" of a decimal text in any layout: its significant digits and the exponent of
// the first one.
std::string digits_of(std::string text) {
    // Positions count digits only, leading zeros included, and point holds the number of digits
    // before the decimal point. For "0.00123" point is 1 and the first significant digit is at 3,
    // giving 1 - 3 - 1 = -3 and the answer "123 -3". "1.23e-3" has point 1 and first 0, giving -3
    // + 1 - 0 - 1, the same answer.
    std::string digits;
    int exponent = 0, point = -1, first = -1;
    const auto e = text.find_first_of("eE");
    // The exponent is cut off after it is read, or its digits would be taken for digits of the
    // number.
    if (e != std::string::npos) {
        exponent = std::atoi(text.c_str() + e + 1);
        text.resize(e);
    }
    int position = 0;
    for (char c : text) {
        if (c == '.') point = position;
        // Characters other than digits take no position, so the blank that to_char puts before a
        // number does not shift the exponent.
        if (c < '0' || c > '9') continue;
        if (first < 0 && c != '0') first = position;
        if (first >= 0) digits += c;
        ++position;
    }
    // Without a point the number ends after its last digit: "1500" has point 4 and gives "15 3".
    if (point < 0) point = position;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Zero has no first significant digit, so all its layouts, such as "0", "0.00" and "0e5", give
    // this one answer.
    if (first < 0) return "0";
    return digits + " " + std::to_string(exponent + point - first - 1);
}

std::string without_fraction_zeros(std::string text) {
    // Only zeros after a point may go: "100" has to stay as it is, and zeros at the end of an
    // exponent belong to it. "3.50" becomes "3.5", and "12.00" becomes "12." and then "12".
    if (text.find('.') == std::string::npos || text.find_first_of("eE") != std::string::npos)
        return text;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

bool agree(Mode mode, const std::string& ours, const std::string& theirs) {
    // Settled before the mode is looked at, because strtod reads "error" as 0 and kDouble would
    // then match it with a real zero.
    if (ours == "error" || theirs == "error") return ours == theirs;
    switch (mode) {
        case kText:
            // Only the PostgreSQL side is trimmed, so our text must already be in its shortest
            // form.
            return ours == without_fraction_zeros(theirs);
        case kDouble:
            return std::strtod(ours.c_str(), nullptr) == std::strtod(theirs.c_str(), nullptr);
        case kDigits:
            return digits_of(ours) == digits_of(theirs);
    }
    return false;
}

// A DOUBLE PRECISION expression in PostgreSQL printed with sixteen significant digits.
std::string sixteen(const std::string& expression) {
    // The cast encloses the whole expression, so an expression PostgreSQL computes as numeric,
    // such as 1.0/30, is rounded to a double before it is printed.
    return "to_char((" + expression + ")::float8, '9.999999999999999EEEE')";
}

std::vector<NumberCase> number_cases() {
    // Both helpers answer closures, so bad literals and refused results raise when guarded calls
    // them and not here.
    auto print = [](const char* literal) { return [=] { return TextOf(dbl(literal)); }; };
    // x op y, printed (as SQL text) or in full.
    auto binary = [](const char* a, char op, const char* b, bool printed = true) {
        return [=] {
            const CKuvDouble x = dbl(a), y = dbl(b);
            // A character other than '+', '-' and '*' divides.
            const CKuvDouble r = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
            return printed ? TextOf(r) : exact(r);
        };
    };
    // A row's index is its key in the script and in the answers, so rows can be added or moved
    // freely.
    return {
        // Approximate texts: sixteen significant digits of the double.
        {sixteen("1.0/30"), binary("1.0", '/', "30"), kDigits},
        {sixteen("2.0/3"), binary("2.0", '/', "3"), kDigits},
        {sixteen("0.1::float8 + 0.2"), binary("0.1", '+', "0.2"), kDigits},
        {sixteen("'6.02214076e23'"), print("6.02214076e23"), kDigits},
        {sixteen("'1.7976931348623157e308'"), print("1.7976931348623157e308"), kDigits},
        {sixteen("'4.9406564584124654e-324'"), print("4.9406564584124654e-324"), kDigits},
        {sixteen("'1e-15'"), print("1e-15"), kDigits},
        {sixteen("'-123.456'"), print("-123.456"), kDigits},
        {sixteen("'1e89'"), print("1e89"), kDigits},
        {sixteen("'123456789.123456789'::float8 * 1000"),
         binary("123456789.123456789", '*', "1000"), kDigits},
        {sixteen("'0.000001'"), print("0.000001"), kDigits},
        // Arithmetic results as doubles; an infinite one is refused where it would be printed.
        {"'1e308'::float8 / '1e-10'", binary("1e308", '/', "1e-10"), kText},
        {"'7'::float8 / 3", binary("7", '/', "3", false), kDouble},
        {"'-0.5'::float8 * 3", binary("-0.5", '*', "3", false), kDouble},
        {"'1e16'::float8 + 1", binary("1e16", '+', "1", false), kDouble},
        {"'1e-300'::float8 * '1e-300'", binary("1e-300", '*', "1e-300", false), kDouble,
         "PostgreSQL refuses an underflow to zero; our arithmetic is plain IEEE arithmetic"},
        {"'3'::float8 / 0", binary("3", '/', "0"), kText},
        {"'1.23456789012345678'::float8", print("1.23456789012345678"), kDouble,
         "sixteen significant digits do not hold every double: our text reads back as a neighbour"},
        // Literal reading.
        {"'  12.5  '::float8", print("  12.5  "), kDouble},
        {"'12.5x'::float8", print("12.5x"), kText},
        {"''::float8", print(""), kText},
        {"'1e5'::float8", print("1e5"), kDouble},
        {"'inf'::float8", print("inf"), kText, "only decimal numbers are numeric text here"},
        // NUMERIC and DECIMAL stores: truncation to the scale, the range of NUMERIC.
        {"trunc(123.456, 2)::numeric(10,2)", stored<CKuvNumeric>("123.456", 10, 2), kText},
        {"trunc(999.999, 2)::numeric(5,2)", stored<CKuvNumeric>("999.999", 5, 2), kText},
        {"trunc(-999.999, 2)::numeric(5,2)", stored<CKuvNumeric>("-999.999", 5, 2), kText},
        {"1000::numeric(5,2)", stored<CKuvNumeric>("1000", 5, 2), kText},
        {"1::numeric(2,2)", stored<CKuvNumeric>("1", 2, 2), kText},
        {"0.99::numeric(2,2)", stored<CKuvNumeric>("0.99", 2, 2), kText},
        {"trunc(-12.56, 1)::numeric(6,1)", stored<CKuvNumeric>("-12.56", 6, 1), kText},
        {"0.03::numeric(5,2)", stored<CKuvNumeric>("0.03", 5, 2), kText},
        {"trunc(1e20::numeric, 0)::numeric(32,0)", stored<CKuvNumeric>("1e20", 32, 0), kDouble},
        {"trunc(0.29, 2)::numeric(12,2)", stored<CKuvNumeric>("0.29", 12, 2), kText},
        {"trunc(0.57, 2)::numeric(12,2)", stored<CKuvDecimal>("0.57", 12, 2), kText},
        {"trunc(12.3456, 4)::numeric(18,4)", stored<CKuvNumeric>("12.3456", 18, 4), kText},
        {"trunc(2.5, 0)::numeric(12,0)", stored<CKuvDecimal>("2.5", 12, 0), kText},
        {"trunc(-2.5, 0)::numeric(12,0)", stored<CKuvNumeric>("-2.5", 12, 0), kText},
        // SMALLINT and INTEGER ranges and operators.
        {"'32767'::smallint", stored<CKuvSmallint>("32767"), kText},
        {"'-32768'::smallint", stored<CKuvSmallint>("-32768"), kText,
         "the checked stores of SMALLINT take the symmetric range -32767..32767"},
        {"'32768'::smallint", stored<CKuvSmallint>("32768"), kText},
        {"'2147483647'::integer", stored<CKuvInteger>("2147483647"), kText},
        {"'3000000000'::integer", stored<CKuvInteger>("3000000000"), kText},
        {"'12x'::integer", stored<CKuvInteger>("12x"), kText},
        {"'12.7'::float8::integer", stored<CKuvInteger>("12.7"), kText,
         "a fraction is truncated toward zero, where PostgreSQL rounds"},
        {"(-2147483648)::integer / -1",
         [] {
             // The lowest INTEGER is written as a difference because 2147483648 does not fit an
             // int. Its quotient by -1 is 2147483648, one above the range; PostgreSQL reports an
             // error, so the row agrees only if ours raises.
             CKuvInteger v;
             v.SetLong(-2147483647 - 1);
             v /= -1;
             return TextOf(v);
         },
         kText},
        {"32767::smallint + 1::smallint",
         [] {
             // 32768 is out of range for SMALLINT, and PostgreSQL refuses the sum because both
             // operands are smallint. The row agrees only if our addition raises too.
             CKuvSmallint v;
             v.SetShort(32767);
             v += std::int16_t{1};
             return TextOf(v);
         },
         kText},
        {"2000000000 * 2",
         [] {
             // PostgreSQL types both literals as integer, so 4000000000 overflows there instead of
             // widening to bigint.
             CKuvInteger v;
             v.SetLong(2000000000);
             v *= 2;
             return TextOf(v);
         },
         kText},
        {"7 / 2",
         [] {
             CKuvInteger a, b;
             a.SetLong(7);
             b.SetLong(2);
             return exact(a / b);
         },
         kDouble, "arithmetic between numbers is DOUBLE PRECISION: 7 / 2 is 3.5"},
        {"-7::smallint / 2::smallint",
         [] {
             // Integer division truncates toward zero in PostgreSQL, so the answer is -3 and not
             // -4.
             CKuvSmallint a;
             a.SetShort(-7);
             a /= 2;
             return TextOf(a);
         },
         kText},
        // Comparisons.
        {"0.1::float8 + 0.2 = 0.3",
         [] { return boolean_text((dbl("0.1") + dbl("0.2")).Equal(dbl("0.3"))); }, kText},
        {"1.0001::numeric(10,4) > 1.00::numeric(10,2)",
         [] {
             // The values differ by 0.0001, less than the 0.005 a tolerance for scale 2 would
             // forgive; PostgreSQL answers true.
             CKuvNumeric a(10, 4), b(10, 2);
             a.SetText("1.0001", 6);
             b.SetText("1.00", 4);
             return boolean_text(a.GreaterThan(b));
         },
         kText},
        {"3.00::numeric(5,2) = 3",
         [] {
             CKuvNumeric a(5, 2);
             a.SetText("3.00", 4);
             CKuvInteger three;
             three.SetLong(3);
             return boolean_text(a.Equal(three));
         },
         kText},
        {"1.00::numeric(5,2) < 1.0000001::float8",
         [] {
             CKuvNumeric a(5, 2);
             a.SetText("1.00", 4);
             return boolean_text(a.LessThan(1.0000001));
         },
         kText},
    };
}

TEST(PostgresDifferentialTest, NumericLiteralsAndExpressionsAgree) {
    const std::string unavailable = PostgresCluster::Unavailable();
    // Missing programs skip the test, while a cluster that is installed but does not start fails
    // it below.
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    const std::string failure = cluster.Start();
    ASSERT_EQ(failure, "");
    const std::vector<NumberCase> table = number_cases();
    std::ostringstream script;
    // Makes PostgreSQL print doubles so that they read back exactly, as kDouble needs. It holds
    // for all the rows because the script runs in one session.
    script << "SET extra_float_digits = 3;\n";
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Each row is a statement of its own, so an error loses only that row. Row 7 prints as
        // "7|" and the value, the form Query splits.
        script << "SELECT '" << i << "|' || (" << table[i].sql << ")::text;\n";
    }
    const auto rows = cluster.Query(script.str());
    // Without this check a psql that failed altogether would look like an error in every row, and
    // the rows where both sides refuse would pass.
    ASSERT_FALSE(rows.empty()) << "psql answered nothing";
    for (std::size_t i = 0; i < table.size(); ++i) {
        const NumberCase& c = table[i];
        const auto row = rows.find(std::to_string(i));
        // A refused statement prints no row under its index, so a missing key stands for
        // PostgreSQL's error.
        const std::string theirs = row == rows.end() ? "error" : row->second;
        const std::string ours = guarded(c.ours);
        if (c.difference) {
            EXPECT_FALSE(agree(c.mode, ours, theirs))
                << c.sql << ": expected to differ (" << c.difference << ")";
        } else {
            EXPECT_TRUE(agree(c.mode, ours, theirs))
                << c.sql << ": ours " << ours << ", PostgreSQL " << theirs;
        }
    }
}

}  // namespace
