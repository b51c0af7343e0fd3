// The parser object and its statement dispatcher: COMMIT and ROLLBACK, the statements that are
// refused, what a parse records in the calling thread's request context, and the factory of a
// parse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/tests/lexer_fixture.h"
#include "sqldriver/parser/tests/value_fixture.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/transaction_statements.h"

namespace {

using kuv_parser_test::Units;
using kuv_value_test::Text;

// A request context made current on the calling thread for the fixture's life.
class ParserTest : public ::testing::Test {
  protected:
    ParserTest() {
        context_.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, &context_);
    }
    ~ParserTest() override { KuvSetThreadSlot(kKuvSlotContext, nullptr); }

    // Parses `text`: the tree, or null with the code raised in `error`.
    std::unique_ptr<CKuvStatementNode> Parse(const std::string& text, EKuvErrorCode* error) {
        CKuvParser parser(Units(text));
        CKuvStatementNode* tree = nullptr;
        *error = KuvTry([&] { tree = parser.Parse(); }) ? 0 : KuvErrorCode();
        return std::unique_ptr<CKuvStatementNode>(tree);
    }

    CKuvRequestContextBase context_;
};

TEST_F(ParserTest, CommitAndRollbackWithOrWithoutWork) {
    const struct {
        const char* text;
        int kind;
        int statement_code;
        const char* sql;
    } cases[] = {
        {"COMMIT", 150, 11, "COMMIT"},
        {"commit  Work", 150, 11, "COMMIT"},
        {"ROLLBACK", 151, 41, "ROLLBACK"},
        {"ROLLBACK WORK -- done", 151, 41, "ROLLBACK"},
    };
    for (const auto& c : cases) {
        EKuvErrorCode error = -1;
        const auto tree = Parse(c.text, &error);
        ASSERT_EQ(error, 0) << c.text;
        ASSERT_TRUE(tree) << c.text;
        EXPECT_EQ(tree->Kind(), c.kind) << c.text;
        EXPECT_TRUE(tree->IsTransactionStatement()) << c.text;
        CKuvUcStr sql;
        tree->PrintSql(sql);
        EXPECT_EQ(Text(sql), c.sql) << c.text;
        EXPECT_EQ(context_.StatementCode(), c.statement_code) << c.text;
        CKuvUcStr table("x");
        context_.DynamicText(&table);
        EXPECT_EQ(Text(table), "") << c.text;  // no table read
        std::unique_ptr<CKuvNode> clone(tree->Clone());
        EXPECT_EQ(clone->Kind(), c.kind) << c.text;
    }
    EXPECT_EQ(context_.ConditionCount(), 0);
}

TEST_F(ParserTest, AFailureRecordsItsCodeAndPosition) {
    const struct {
        const char* text;
        EKuvErrorCode code;
        int position;  // the first unit after the last token accepted
    } cases[] = {
        {"COMMIT x", 14152, 7},
        {"COMMIT;", 14152, 7},
        {"COMMIT WORK WORK", 14152, 12},
        {"ROLLBACK  TRANSACTION", 14152, 9},
        {"COMMIT 'abc", 14083, 7},
        {"DECLARE c CURSOR FOR SELECT", 2560, 1},
        {"CREATE FOO", 2560, 7},
        {"ALTER VIEW v", 2560, 6},
        {"SET x = 1", 2560, 4},
        // DROP of an object of no known kind fails once its name is read.
        {"DROP PROCEDURE p", 2560, 17},
        {"DROP TABLE t", 14194, 13},
        // A single-row SELECT is parsed again from its first token.
        {"SELECT a, b INTO :x FROM t", 14137, 20},
        {"", 14127, 1},
        {"OPEN c", 14127, 1},
        // IS in a truth test followed by another word fails at that word.
        {"SELECT a FROM t WHERE a = 1 IS NULL", 14152, 31},
        {"SELECT a FROM t ORDER BY", 14151, 25},
    };
    for (const auto& c : cases) {
        context_.ClearConditions();
        EKuvErrorCode error = 0;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.code) << c.text;
        ASSERT_EQ(context_.ConditionCount(), 1) << c.text;
        EXPECT_EQ(context_.ConditionCode(0), c.code) << c.text;
        EXPECT_EQ(context_.StatementKind(), c.position) << c.text;
    }
}

// A dialect factory whose COMMIT prints a text of its own.
class DialectCommit : public CKuvCommit {
  public:
    DialectCommit* Clone() const override { return new DialectCommit; }
    int PrintSql(CKuvUcStr& out) override {
        return KuvPrintSql(out, [&] { out.Append("COMMIT TRANSACTION"); });
    }
};

class DialectFactory : public CKuvNodeFactory {
  public:
    CKuvNode* CreateCommit() override { return new DialectCommit; }
};

TEST_F(ParserTest, TheFactoryOfAParse) {
    DialectFactory dialect;
    CKuvParser parser(Units("COMMIT WORK"));
    CKuvUcStr out("-- ");
    int translated = 0;
    ASSERT_EQ(KuvTry([&] { translated = parser.Translate(out, &dialect); }), 1);
    EXPECT_EQ(translated, 1);
    EXPECT_EQ(Text(out), "-- COMMIT TRANSACTION");

    // A factory set for a parse serves that parse only.
    parser.SetText(Units("COMMIT"));
    parser.SetFactory(&dialect);
    std::unique_ptr<CKuvStatementNode> first, second;
    ASSERT_EQ(KuvTry([&] { first.reset(parser.Parse()); }), 1);
    parser.SetText(Units("COMMIT"));
    ASSERT_EQ(KuvTry([&] { second.reset(parser.Parse()); }), 1);
    EXPECT_NE(dynamic_cast<DialectCommit*>(first.get()), nullptr);
    EXPECT_EQ(dynamic_cast<DialectCommit*>(second.get()), nullptr);

    int checked = 0;
    parser.SetText(Units("ROLLBACK"));
    EXPECT_EQ(KuvTry([&] { checked = parser.CheckSyntax(); }), 1);
    EXPECT_EQ(checked, 1);
    parser.SetText(Units("ROLLBACK x"));
    EXPECT_EQ(KuvTry([&] { parser.CheckSyntax(); }), 0);
    EXPECT_EQ(KuvErrorCode(), 14152);
    out = "";
    parser.SetText(Units("COMMIT x"));
    EXPECT_EQ(KuvTry([&] { parser.Translate(out, &dialect); }), 0);
    EXPECT_EQ(Text(out), "");
}

// The single table a query reads is recorded as the dynamic text, a link password masked; a
// query of two tables, or of none, records nothing.
TEST_F(ParserTest, TheSingleTableReadIsRecorded) {
    const struct {
        const char* text;
        const char* table;
    } cases[] = {
        {"SELECT * FROM t", "T"},
        {"SELECT a FROM s.t x WHERE a = 1 ORDER BY 1", "S.T"},
        {"SELECT * FROM t@\"srv/usr/pwd\"", "T@\"srv/usr/*****\""},
        {"SELECT * FROM t1, t2", ""},
        {"SELECT * FROM t1 JOIN t2 ON a = b", ""},
        {"SELECT * FROM t WHERE a IN (SELECT b FROM u)", ""},
        {"SELECT a FROM t UNION SELECT a FROM t", ""},
        {"VALUES (1)", ""},
        {"TABLE t", ""},
        // Failed attempts leave no report behind: a table in one is reported once.
        {"SELECT * FROM (SELECT a FROM t) AS d", "T"},
        {"SELECT * FROM v WHERE (a, b) = (1, 2)", "V"},
        {"((SELECT a FROM t))", "T"},
    };
    for (const auto& c : cases) {
        EKuvErrorCode error = -1;
        const auto tree = Parse(c.text, &error);
        ASSERT_EQ(error, 0) << c.text;
        EXPECT_EQ(context_.StatementCode(), 18) << c.text;
        CKuvUcStr table("x");
        context_.DynamicText(&table);
        EXPECT_EQ(Text(table), c.table) << c.text;
    }
}

// Parameters are numbered in the order they appear; those of a failed look-ahead attempt are
// taken back, so each is recorded once.
TEST(ParserParametersTest, ParametersOfAQueryAreRecordedOnce) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"SELECT * FROM t WHERE a = ? AND b = (SELECT MAX(c) FROM u)", {"?"}},
        {"SELECT ? FROM t WHERE ((a, :b) = (?, 2) OR (:c + 1) > ?)", {"?", "B", "?", "C", "?"}},
        {"SELECT a FROM t WHERE a IN (?, :x) AND b BETWEEN ? AND :y", {"?", "X", "?", "Y"}},
    };
    for (const auto& c : cases) {
        kuv_parser_test::NamingContext context;
        KuvSetThreadSlot(kKuvSlotContext, &context);
        CKuvParser parser(Units(c.text));
        std::unique_ptr<CKuvStatementNode> tree;
        EXPECT_EQ(KuvTry([&] { tree.reset(parser.Parse()); }), 1) << c.text;
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        EXPECT_EQ(context.names_, c.names) << c.text;
    }
}

TEST(ParserWithoutContextTest, RecordsNothingAndStillRaises) {
    ASSERT_EQ(KuvCurrentContext(), nullptr);
    CKuvParser parser(Units("COMMIT x"));
    EXPECT_EQ(KuvTry([&] { parser.Parse(); }), 0);
    EXPECT_EQ(KuvErrorCode(), 14152);
    parser.SetText(Units("ROLLBACK"));
    std::unique_ptr<CKuvStatementNode> tree;
    EXPECT_EQ(KuvTry([&] { tree.reset(parser.Parse()); }), 1);
    EXPECT_TRUE(tree);
}

TEST(ParserThreadsTest, EightThreadsParseAsOneWould) {
    std::vector<std::string> corpus;
    for (const std::string text :
         {"COMMIT WORK", "ROLLBACK x", "CREATE VIEW v", "DECLARE", "SET NAMES 'x'",
          "COMMIT TIME '12:30:60'", "SELECT a FROM t WHERE (b, c) IN (SELECT d, e FROM u)"}) {
        for (std::size_t n = 0; n <= text.size(); ++n) corpus.push_back(text.substr(0, n));
    }
    struct Outcome {
        EKuvErrorCode code;
        int position;
        int kind;
        bool operator==(const Outcome&) const = default;
    };
    auto parse_all = [&] {
        CKuvRequestContextBase context;
        context.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, &context);
        std::vector<Outcome> outcomes;
        CKuvParser parser;
        for (const auto& text : corpus) {
            parser.SetText(Units(text));
            std::unique_ptr<CKuvStatementNode> tree;
            const EKuvErrorCode code =
                KuvTry([&] { tree.reset(parser.Parse()); }) ? 0 : KuvErrorCode();
            outcomes.push_back({code, code ? context.StatementKind() : 0, tree ? tree->Kind() : 0});
        }
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        return outcomes;
    };
    std::vector<Outcome> alone;
    KuvTry([&] { alone = parse_all(); });
    std::vector<std::vector<Outcome>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] { KuvRunThreadBody([&] { result = parse_all(); }); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_TRUE(result == alone);
}

}  // namespace
