// The value-expression and name rules: what they accept and the tree they build, each error code
// with a text that raises it, the type-class refusals, parameters, nesting limits and the memo
// of failed look-ahead attempts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/dynamic_param.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/value_nodes.h"

namespace {

using kuv_parser_test::RunRule;
using kuv_parser_test::RunValue;
using kuv_parser_test::Shape;
using kuv_parser_test::SqlOf;
using kuv_value_test::Text;
using Probe = CKuvParserProbe;

// Accepted texts, the shape of their trees and their SQL text.
TEST(ValueGrammarTest, AcceptedTextsBuildTheirTrees) {
    const struct {
        const char* text;
        const char* shape;
        const char* sql;
    } cases[] = {
        // Precedence and associativity.
        {"1 + 2 * 3", "ADD(1,MUL(2,3))", "1+2*3"},
        {"a || b + c", "ADD(CAT(A,B),C)", "A || B+C"},
        {"a - b - c", "SUB(SUB(A,B),C)", "A-B-C"},
        {"a - (b - c)", "SUB(A,SUB(B,C))", "A-(B-C)"},
        {"a / b * c", "MUL(DIV(A,B),C)", "A/B*C"},
        {"(a + b) * c", "MUL(ADD(A,B),C)", "(A+B)*C"},
        {"-a", "NEG(A)", "-A"},
        {"+a", "A", "A"},
        {"- -a", "NEG(NEG(A))", "-(-A)"},
        {"-(0.)", "NEG(0)", "-(0)"},
        {"CASE a WHEN 1 THEN -1 END", " CASE A WHEN 1 THEN -(1) END",
         " CASE A WHEN 1 THEN -(1) END"},
        {"-a * b", "MUL(NEG(A),B)", "-A*B"},
        {"y - -1", "SUB(Y,-1)", "Y-(-1)"},
        {"y--1\n", "Y", "Y"},  // "--" starts a comment
        {"((a))", "A", "A"},
        // Datetime difference, AT and COLLATE.
        {"(d1 - d2) DAY TO SECOND", "DIFF(D1,D2)", "(D1-D2) DAY TO SECOND"},
        {"(d1 - d2) YEAR(2) TO MONTH", "DIFF(D1,D2)", "(D1-D2) YEAR(2) TO MONTH"},
        {"((d1 - d2) DAY) - x * ((d3 - d4) HOUR)", "SUB(DIFF(D1,D2),MUL(X,DIFF(D3,D4)))",
         "((D1-D2) DAY)-X*((D3-D4) HOUR)"},
        {"d AT LOCAL", "AT(D,~)", "D AT LOCAL"},
        {"d AT TIME ZONE z + i", "ADD(AT(D,Z),I)", "D AT TIME ZONE Z+I"},
        {"d AT TIME ZONE (z + i)", "AT(D,ADD(Z,I))", "D AT TIME ZONE (Z+I)"},
        {"d AT TIME ZONE INTERVAL '1:00' HOUR TO MINUTE", "AT(D,INTERVAL '0001:00' HOUR TO MINUTE)",
         "D AT TIME ZONE INTERVAL '0001:00' HOUR TO MINUTE"},
        {"s COLLATE unicode", "COLLATED(S, COLLATE UNICODE)", "S COLLATE UNICODE"},
        {"(a || b) COLLATE x.y", "COLLATED(CAT(A,B), COLLATE X.Y)", "(A || B) COLLATE X.Y"},
        // Names.
        {"a.b.c.d", "A.B.C.D", "A.B.C.D"},
        {"t.c", "T.C", "T.C"},
        {"\"low\".c", "\"low\".C", "\"low\".C"},
        // Simple values.
        {"'it''s'", "'it''s'", "'it''s'"},
        {"USER", " USER ", " USER "},
        {"CURRENT_USER", " CURRENT_USER ", " CURRENT_USER "},
        {"SESSION_USER", " SESSION_USER ", " SESSION_USER "},
        {"SYSTEM_USER", " SYSTEM_USER ", " SYSTEM_USER "},
        {"VALUE", " VALUE ", " VALUE "},
        {"?", "?", "?"},
        {":p", "?", "?"},
        {"? DAY TO SECOND", "? DAY TO SECOND", "? DAY TO SECOND"},
        // Conditional values and CAST.
        {"CASE a WHEN 1 THEN 'x' WHEN 2 THEN NULL ELSE 'z' END",
         " CASE A WHEN 1 THEN 'x' WHEN 2 THEN NULL ELSE 'z' END",
         " CASE A WHEN 1 THEN 'x' WHEN 2 THEN NULL ELSE 'z' END"},
        {"COALESCE(a, 'b')", "COALESCE (A, 'b')", "COALESCE (A, 'b')"},
        {"NULLIF(a, b)", "NULLIF (A,B)", "NULLIF (A,B)"},
        {"CAST(NULL AS DATE)", " CAST (NULL AS DATE)", " CAST (NULL AS DATE)"},
        {"CAST(x AS dom)", " CAST (X AS DOM)", " CAST (X AS DOM)"},
        {"CAST('5' AS NUMERIC(5,2))", " CAST ('5' AS NUMERIC(5,2))", " CAST ('5' AS NUMERIC(5,2))"},
        // Set functions.
        {"COUNT(*)", "COUNT (*)", "COUNT (*)"},
        {"COUNT(DISTINCT x)", "COUNT (DISTINCT X)", "COUNT (DISTINCT X)"},
        {"MAX(DISTINCT price)", "MAX (PRICE)", "MAX (PRICE)"},
        {"SUM(ALL a * 2)", "SUM (A*2)", "SUM (A*2)"},
        {"AVG(d)", "AVG (D)", "AVG (D)"},
        {"MIN(s)", "MIN (S)", "MIN (S)"},
        // Numeric, string and datetime functions.
        {"CHAR_LENGTH(s)", "CHAR_LENGTH (S)", "CHAR_LENGTH (S)"},
        {"CHARACTER_LENGTH(s)", "CHAR_LENGTH (S)", "CHAR_LENGTH (S)"},
        {"OCTET_LENGTH(s)", "OCTET_LENGTH (S)", "OCTET_LENGTH (S)"},
        {"BIT_LENGTH(B'101')", "BIT_LENGTH (B'101')", "BIT_LENGTH (B'101')"},
        {"EXTRACT(TIMEZONE_HOUR FROM t)", "EXTRACT (TIMEZONE_HOUR FROM T)",
         "EXTRACT (TIMEZONE_HOUR FROM T)"},
        {"POSITION('a' IN s)", "POSITION ('a' IN S)", "POSITION ('a' IN S)"},
        {"UPPER(LOWER(s))", "UPPER (LOWER (S))", "UPPER (LOWER (S))"},
        {"SUBSTRING(name FROM 2 FOR 3)", "SUBSTRING (NAME FROM 2 FOR 3)",
         "SUBSTRING (NAME FROM 2 FOR 3)"},
        {"TRIM(LEADING '0' FROM code)", "TRIM (LEADING'0' FROM CODE)",
         "TRIM (LEADING'0' FROM CODE)"},
        {"TRIM(code)", "TRIM (BOTH' ' FROM CODE)", "TRIM (BOTH' ' FROM CODE)"},
        {"TRIM(' ' FROM code)", "TRIM (BOTH' ' FROM CODE)", "TRIM (BOTH' ' FROM CODE)"},
        {"TRIM(TRAILING FROM code)", "TRIM (TRAILING' ' FROM CODE)",
         "TRIM (TRAILING' ' FROM CODE)"},
        {"CONVERT(s USING cs.latin)", "CONVERT (S USING CS.LATIN)", "CONVERT (S USING CS.LATIN)"},
        {"TRANSLATE(s USING tr)", "TRANSLATE (S USING TR)", "TRANSLATE (S USING TR)"},
        {"CURRENT_DATE", "CURRENT_DATE", "CURRENT_DATE"},
        {"CURRENT_TIME", "CURRENT_TIME", "CURRENT_TIME"},
        {"CURRENT_TIMESTAMP(3)", "CURRENT_TIMESTAMP(3)", "CURRENT_TIMESTAMP(3)"},
        // An interval scaled by a number stays an interval.
        {"? DAY * 2 * 3", "MUL(MUL(? DAY,2),3)", "? DAY*2*3"},
    };
    for (const auto& c : cases) {
        Probe::Outcome out = RunValue(c.text);
        ASSERT_EQ(out.error, 0) << c.text;
        EXPECT_EQ(out.end, kKuvTokenEnd) << c.text;
        EXPECT_EQ(Shape(out.tree.get()), c.shape) << c.text;
        EXPECT_EQ(SqlOf(*out.tree), c.sql) << c.text;
    }
}

// Each error code of the rules with texts that raise it.
TEST(ValueGrammarTest, EachErrorCodeHasItsText) {
    const struct {
        const char* text;
        EKuvErrorCode code;
    } cases[] = {
        {"1 || 'a'", 14087},
        {"d1 - d2 DAY", 14087},  // not parenthesised
        {"(d1) DAY", 14087},     // not a subtraction
        {"(d1 - d2) * 2 DAY", 14087},
        {"(1 - 2) DAY", 14087},  // no interval class
        {"-'a'", 14087},
        {"'a' * 2", 14087},
        {"2 / 'a'", 14087},
        {"1 AT LOCAL", 14087},
        {"5 COLLATE x", 14087},
        {"s COLLATE 5", 14088},
        {"d AT 5", 14089},
        {"d AT TIME ZONE 'a'", 14089},
        {"d AT TIME ZONE ? YEAR", 14089},
        {"d AT TIME 5", 14090},
        {"(1 + 2", 14092},
        {"UPPER(s", 14092},
        {"CAST(1 AS INTEGER", 14092},
        {"SUBSTRING(s FROM 1 FOR 2", 14092},
        {"COUNT(*", 14092},
        {"CURRENT_TIME(2", 14092},
        {"COALESCE(a, b", 14092},
        {"", 14093},
        {"1 +", 14093},
        {"1 * )", 14093},
        {"t.*", 14094},
        {"a.b.c.d.e", 14095},
        {"UPPER s", 14096},
        {"CAST 1", 14096},
        {"COUNT x", 14096},
        {"COALESCE 1", 14096},
        {"NULLIF 1", 14096},
        {"EXTRACT YEAR", 14096},
        {"SUM(*)", 14097},
        {"MAX(*)", 14097},
        {"POSITION('a' s)", 14098},
        {"EXTRACT(WEEK FROM d)", 14099},
        {"EXTRACT(YEAR d)", 14100},
        {"SUBSTRING(s 1)", 14100},
        {"TRIM(LEADING 'x' s)", 14100},
        {"CONVERT(s x)", 14101},
        {"CONVERT(s USING 5)", 14102},
        {"CURRENT_TIME(1.5)", 14103},
        {"CURRENT_TIMESTAMP(x)", 14103},
        {"SUM(SUM(a))", 14105},
        {"MAX(1 + COUNT(*))", 14105},
        {"NULLIF(a b)", 14106},
        {"CASE a THEN 1 END", 14107},
        {"CASE a WHEN 1 2 END", 14108},
        {"CASE a WHEN 1 THEN 2", 14109},
        {"CAST(1 INTEGER)", 14138},
        {"CAST(5 AS DATE)", 14139},
        {"? DAY TO", 8718},
        // A scalar subquery of more than one column; a query without FROM.
        {"(SELECT a, b FROM t)", 14134},
        {"(SELECT 1)", 14100},
        {"CASE WHEN a THEN 'x' END", 14112},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunValue(c.text);
        EXPECT_EQ(out.error, c.code) << c.text;
        EXPECT_EQ(out.tree, nullptr) << c.text;
    }
}

// A rule ends on the first token after what it accepted.
TEST(ValueGrammarTest, RulesEndOnTheTokenAfterTheirText) {
    const struct {
        Probe::ERule rule;
        const char* text;
        EKuvToken end;
    } cases[] = {
        {Probe::kValueExpr, "a + b c", kKuvTokenIdentifier},
        {Probe::kValueExpr, "(d1 - d2) DAY + 1", kKuvTokenPlus},
        {Probe::kValueExpr, "d AT LOCAL AT LOCAL", kKuvTokenAt},
        {Probe::kValueExpr, "a, b", kKuvTokenComma},
        {Probe::kValueExpr, "NULL", kKuvTokenNull},               // NULL is no value expression
        {Probe::kQualifiedName, "a.b.c.d", kKuvTokenIdentifier},  // the third dot ends it
        {Probe::kQualifiedName, "a.b)", kKuvTokenRightParen},
        {Probe::kTableName, "t@srv x", kKuvTokenIdentifier},
        {Probe::kDataType, "NCHAR VARYING(20) CHARACTER SET x", kKuvTokenCharacter},
        {Probe::kCollateClause, "COLLATE a.b c", kKuvTokenIdentifier},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunRule(c.rule, c.text);
        EXPECT_EQ(out.end, c.end) << c.text;
    }
}

// The type classes a value reports, and the typed value rules that check them.
TEST(ValueGrammarTest, ExpressionRecordsAndTheTypedRules) {
    const struct {
        const char* text;
        const char* classes;  // N C B D T S Y I (numeric .. day-time interval)
    } cases[] = {
        {"a", "NCBDTSYI"},
        {"1", "N"},
        {"'a'", "C"},
        {"B'1'", "B"},
        {"DATE '2000-01-01'", "DTS"},
        {"INTERVAL '1' DAY", "YI"},
        {"? HOUR", "I"},
        {"? YEAR TO MONTH", "Y"},
        {"d1 - d2", "NDTSYI"},
        {"a || 'x'", "C"},
        {"-a", "NYI"},
        {"a * 2", "NYI"},
        {"UPPER(a)", "NCDTSYI"},
        {"UPPER('a')", "C"},
        {"SUBSTRING(a FROM 1)", "CB"},
        {"TRIM(a)", "CB"},
        {"TRIM(' ' FROM a)", "NCBDTSYI"},
        {"TRIM(' ' FROM 'a')", "C"},
        {"COUNT(*)", "N"},
        {"MAX(a)", "NCBDTSYI"},
        {"SUM(d)", "NCBDTSYI"},
        {"SUM(? DAY)", "NI"},
        {"CAST(a AS INTERVAL YEAR)", "Y"},
        {"CAST(a AS TIME WITH TIME ZONE)", "T"},
        {"COALESCE('a', a)", "C"},
        {"d AT LOCAL", "DTS"},
        {"CURRENT_TIME", "T"},
        {"USER", "C"},
        {"VALUE", "NCBDTSYI"},
    };
    for (const auto& c : cases) {
        const Probe::Outcome out = RunValue(c.text);
        ASSERT_EQ(out.error, 0) << c.text;
        const CKuvExprInfo& i = out.info;
        std::string classes;
        const int flags[] = {
            i.Numeric(),           i.Character(),      i.Bit(), i.Date(), i.Time(), i.Timestamp(),
            i.YearMonthInterval(), i.DayTimeInterval()};
        for (int k = 0; k < 8; ++k)
            if (flags[k]) classes += "NCBDTSYI"[k];
        EXPECT_EQ(classes, c.classes) << c.text;
    }

    EXPECT_EQ(RunValue("a").info.IsColumnRef(), 1);
    EXPECT_EQ(RunValue("a + 1").info.IsColumnRef(), 0);
    EXPECT_EQ(RunValue("? DAY").info.IsTypedParam(), 1);
    EXPECT_EQ(RunValue("1 + MAX(a)").info.HasSetFunction(), 1);

    const struct {
        Probe::ERule rule;
        const char* text;
        EKuvErrorCode code;
    } typed[] = {
        {Probe::kNumericValueExpr, "a + 1", 0},
        {Probe::kNumericValueExpr, "'a'", 14087},
        {Probe::kStringValueExpr, "B'1' || a", 0},
        {Probe::kStringValueExpr, "1", 14087},
        {Probe::kDatetimeValueExpr, "CURRENT_DATE", 0},
        {Probe::kDatetimeValueExpr, "INTERVAL '1' DAY", 14087},
        {Probe::kIntervalValueExpr, "(d1 - d2) HOUR", 0},
        {Probe::kIntervalValueExpr, "CURRENT_DATE", 14087},
    };
    for (const auto& c : typed) EXPECT_EQ(RunRule(c.rule, c.text).error, c.code) << c.text;
}

// The refusals of type classes at parse time.
TEST(ValueGrammarTest, ClassRefusals) {
    const struct {
        const char* text;
        EKuvErrorCode code;
    } cases[] = {
        {"SUBSTRING(5 FROM 1)", 14087},
        {"SUBSTRING(col FROM 1)", 0},
        {"SUBSTRING(s FROM 'a')", 14087},
        {"1 || 'a'", 14087},
        {"'a' || 1", 0},  // only the left operand is checked
        {"CAST(5 AS DATE)", 14139},
        {"CAST(5 AS CHAR(3))", 0},
        {"CAST(DATE '2000-01-01' AS INTEGER)", 14139},
        {"CAST(1 AS BIT(3))", 14139},
        {"CAST(CURRENT_TIME AS DATE)", 14139},
        {"CAST(TIME '10:00:00' AS DATE)", 0},  // a datetime literal has every datetime class
        {"CAST(TIMESTAMP '2000-01-01 10:00:00' AS TIME)", 0},
        {"CAST(5 AS INTERVAL DAY)", 0},
        {"CAST(? DAY AS INTERVAL YEAR)", 14139},
        {"CASE a WHEN 1 THEN 'x' ELSE 2 END", 14087},
        {"CASE 1 WHEN 'a' THEN 1 END", 14087},
        {"COALESCE('a', 1)", 14087},
        {"NULLIF('a', 1)", 14087},
        {"UPPER(5)", 14087},
        {"POSITION(1 IN s)", 14087},
        {"TRIM(1)", 14087},
        {"TRIM(LEADING 1 FROM s)", 14087},
        {"CONVERT(1 USING x)", 14087},
        {"AVG('a')", 14087},
        {"EXTRACT(YEAR FROM 'a')", 14087},
        {"CHAR_LENGTH(1)", 14087},
    };
    for (const auto& c : cases) EXPECT_EQ(RunValue(c.text).error, c.code) << c.text;
}

// Column references and table names part by part.
TEST(ValueGrammarTest, ColumnReferencesAndTableNames) {
    Probe::Outcome four = RunRule(Probe::kColumnRef, "a.b.c.d");
    ASSERT_EQ(four.error, 0);
    auto* column = dynamic_cast<CKuvColumnRef*>(four.tree.get());
    ASSERT_NE(column, nullptr);
    ASSERT_NE(column->GetQualifier(), nullptr);
    EXPECT_EQ(Text(column->GetQualifier()->GetCatalog().Text()), "A");
    EXPECT_EQ(Text(column->GetQualifier()->GetSchema().Text()), "B");
    EXPECT_EQ(Text(column->GetQualifier()->GetName().Text()), "C");
    EXPECT_EQ(Text(column->GetColumnName().Text()), "D");
    Probe::Outcome bare = RunRule(Probe::kColumnRef, "d");
    EXPECT_EQ(dynamic_cast<CKuvColumnRef*>(bare.tree.get())->GetQualifier(), nullptr);

    Probe::Outcome linked = RunRule(Probe::kTableName, "t@srv");
    ASSERT_EQ(linked.error, 0);
    auto* table = dynamic_cast<CKuvTableName*>(linked.tree.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Text(table->GetQualifiedName()->GetName().Text()), "T");
    EXPECT_EQ(Text(table->GetLinkName().Text()), "SRV");
    EXPECT_EQ(SqlOf(*table), "T@SRV");
    EXPECT_EQ(RunRule(Probe::kTableName, "s.t@").error, 14237);
    EXPECT_EQ(RunRule(Probe::kTableName, "5").tree, nullptr);  // no name, nothing read
    EXPECT_EQ(RunRule(Probe::kTableName, "5").end, kKuvTokenLiteral);
    EXPECT_EQ(RunRule(Probe::kCollateClause, "x").tree, nullptr);
}

// Parameters are numbered in order of appearance and listed by name; an error inside one's rule
// takes only its own entry, and a failed look-ahead only those it added.
TEST(ValueGrammarTest, ParametersAreNumberedAndNamed) {
    const Probe::Outcome out = RunValue("COALESCE(?, :total, ?, :Row_2)");
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.parameters, (std::vector<std::string>{"?", "TOTAL", "?", "ROW_2"}));
    auto* list = dynamic_cast<CKuvListNode*>(out.tree.get());
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* parameter = dynamic_cast<CKuvDynamicParam*>(list->GetItem(i));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->GetNumber(), i);  // kept 0-based
    }

    // A qualifier that breaks off: the parameter's own entry goes, the first stays.
    const Probe::Outcome broken = RunValue("? + :p DAY TO");
    EXPECT_EQ(broken.error, 8718);
    EXPECT_EQ(broken.parameters, (std::vector<std::string>{"?"}));

    // The parenthesised value fails at ")", so the subquery is tried: the parameters of the
    // failed attempt go, the one before it stays.
    const Probe::Outcome failed = RunValue(":a + (? + :b + )");
    EXPECT_EQ(failed.error, 14127);
    EXPECT_EQ(failed.parameters, (std::vector<std::string>{"A"}));

    // A typed parameter declares its interval type.
    const Probe::Outcome declared = RunValue("? DAY TO SECOND");
    auto* typed = dynamic_cast<CKuvDynamicParam*>(declared.tree.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetType().GetIntervalCode(), 10);
}

// Many parameters are numbered in one pass.
TEST(ValueGrammarTest, ManyParametersAreNumberedInOrder) {
    constexpr int kCount = 20000;
    std::string text = "?";
    for (int i = 1; i < kCount; ++i) text += "+?";
    const Probe::Outcome out = RunValue(text);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(out.parameters.size(), static_cast<std::size_t>(kCount));
    auto* last =
        dynamic_cast<CKuvDynamicParam*>(dynamic_cast<CKuvBinaryNode*>(out.tree.get())->GetRight());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetNumber(), kCount - 1);
}

// A back end's factory makes the nodes of its dialect rows, which print its dialect; a factory
// that makes a node of another class is a fault (40972).
class DialectFactory : public CKuvNodeFactory {
  public:
    CKuvNode* CreateConcat() override { return new PlusConcat; }
    CKuvNode* CreateCast() override {
        if (make_wrong_) return new CKuvNullSpec;
        return new CKuvCast;
    }
    bool make_wrong_ = false;

  private:
    class PlusConcat : public CKuvConcat {
      public:
        int PrintSql(CKuvUcStr& out) override {
            return KuvPrintSql(out, [&] {
                GetLeft()->PrintSql(out);
                out.Append(" + ");
                GetRight()->PrintSql(out);
            });
        }
    };
};

TEST(ValueGrammarTest, NodesComeFromTheFactoryOfTheParse) {
    DialectFactory dialect;
    const Probe::Outcome out =
        CKuvParserProbe::Run(Probe::kValueExpr, kuv_parser_test::Units("a || 'b'"), &dialect);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(SqlOf(*out.tree), "A + 'b'");
    dialect.make_wrong_ = true;
    EXPECT_EQ(
        CKuvParserProbe::Run(Probe::kValueExpr, kuv_parser_test::Units("CAST(a AS INT)"), &dialect)
            .error,
        kKuvErrInternal);
}

// A context with a value area that keeps the names it is given.
using kuv_parser_test::NamingContext;

TEST(ValueGrammarTest, ParametersAreRecordedIntoTheValueArea) {
    NamingContext context;
    const auto out = CKuvParserProbe::Run(
        CKuvParserProbe::kValueExpr, kuv_parser_test::Units("? * :rate - ?"), nullptr, &context);
    ASSERT_EQ(out.error, 0);
    EXPECT_EQ(context.names_, (std::vector<std::string>{"?", "RATE", "?"}));

    // No parameters: no value area.
    NamingContext none;
    CKuvParserProbe::Run(CKuvParserProbe::kValueExpr, kuv_parser_test::Units("1"), nullptr, &none);
    EXPECT_TRUE(none.names_.empty());
}

// Deep nesting in each context ends in 40974, never a stack overflow.
TEST(ValueGrammarTest, DeepNestingEndsInTheFrameLimit) {
    constexpr int kDeep = 10000;
    auto repeat = [](const std::string& unit, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += unit;
        return out;
    };
    const std::string texts[] = {
        repeat("(", kDeep) + "1" + repeat(")", kDeep),
        repeat("- ", kDeep) + "1",
        repeat("-(", kDeep) + "1" + repeat(")", kDeep),
        repeat("UPPER(", kDeep) + "s" + repeat(")", kDeep),
        repeat("CAST(", kDeep) + "1" + repeat(" AS INTEGER)", kDeep),
        repeat("CASE a WHEN ", kDeep) + "1",
        repeat("COALESCE(", kDeep) + "1" + repeat(")", kDeep),
    };
    for (const auto& text : texts) EXPECT_EQ(RunValue(text).error, 40974) << text.substr(0, 24);

    // Within the limit, a nest parses.
    const std::string nest = repeat("(", 150) + "1" + repeat(")", 150);
    EXPECT_EQ(RunValue(nest).error, 0);
}

// A 60-deep nest whose innermost primary fails: every parenthesised value is attempted once,
// and a rule that runs the same text again is answered from the memo of failed attempts.
TEST(ValueGrammarTest, FailedAttemptsAreNotRepeated) {
    for (const int depth : {1, 10, 60}) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "(1 + ";
        text += ")";
        for (int i = 1; i < depth; ++i) text += ")";
        const Probe::Outcome once = RunValue(text);
        EXPECT_EQ(once.error, 14127) << depth;  // the subquery it falls back to
        EXPECT_EQ(once.attempts, depth) << depth;
        const Probe::Outcome again = RunRule(Probe::kValueExprRetried, text);
        EXPECT_EQ(again.error, 14127) << depth;
        EXPECT_EQ(again.attempts, depth) << depth;
    }
}

}  // namespace
