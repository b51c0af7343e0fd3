// The runner over PostgreSQL 15 and a fake front end whose print is the identity (or what a test
// gives it): what passes, each difference it must notice, and stale deviations.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/tests/differential/case_runner.h"
#include "sqldriver/tests/differential/parser_check.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "testing/temp_dir.h"

namespace {

using kuv_differential::CaseCheck;
using kuv_differential::CaseRunner;
using kuv_differential::CheckOutcome;
using kuv_differential::ParsedText;

// Prints every text as it stands unless a test gave it another answer.
class FakeFrontEnd : public kuv_differential::FrontEnd {
  public:
    // The lookup is by the exact text, so one more space misses the answer and the text prints as
    // itself. The printed text is parsed again too: a test that wants the second print to differ
    // must give an answer for the printed text as well.
    ParsedText Parse(const std::string& text) override {
        const auto found = answers.find(text);
        if (found != answers.end()) return found->second;
        ParsedText parsed;
        parsed.printed = text;
        return parsed;
    }
    // Filled by Answer() after SetUp has already handed the front end to the parser's check, so
    // that check sees answers added later.
    std::map<std::string, ParsedText> answers;
};

// An engine as later checks will run it: the rows it answers for a query, else PostgreSQL's.
class FakeEngineCheck : public CaseCheck {
  public:
    // A view into `name`: set the name before a run, since assigning to it can invalidate views
    // taken earlier.
    std::string_view Name() const override { return name; }
    // Refusals are looked up first, for queries and statements alike. A statement without one
    // counts as accepted and is not executed here; a query without an entry in `rows` gets
    // PostgreSQL's own rows. So this check disagrees just where a test told it to.
    CheckOutcome Run(const kuv_differential::Case& c, const ParsedText&,
                     kuv_differential::FixtureDatabase& database) override {
        CheckOutcome outcome;
        const auto refusal = refusals.find(c.text);
        if (refusal != refusals.end()) {
            outcome.refused = refusal->second;
            return outcome;
        }
        if (c.kind != kuv_differential::CaseKind::kQuery) return outcome;
        const auto found = rows.find(c.text);
        outcome.rows = found != rows.end() ? found->second : database.postgres.QueryRows(c.text);
        return outcome;
    }
    // Failures carry this name. The tests of the marks server-prints-it and
    // time-column-is-datetime set it to "translate", and their stale messages name that check.
    std::string name = "engine";
    // Rows by the exact query text; a refusal of the same text wins over them.
    std::map<std::string, PostgresRows> rows;
    // The error code by the exact text of the query or statement.
    std::map<std::string, int> refusals;
};

// The rows hold a duplicate key, NULLs in each column of t and a duplicate in u, so a lost row or
// a misplaced NULL shows. The expected messages depend on them: a > 1 keeps one row (2), a >= 1
// keeps three (1, 1, 2), and the NULL is in neither.
const char* const kFixture =
    "CREATE TABLE t (a INTEGER, b VARCHAR(10), d DOUBLE PRECISION);\n"
    "INSERT INTO t VALUES (1, 'x', 0.5), (1, 'y', NULL), (2, NULL, 0.1), (NULL, 'z', 3);\n"
    "CREATE TABLE u (b VARCHAR(10));\n"
    "INSERT INTO u VALUES ('x'), ('x'), ('q');\n";

// Each test has its own pair of databases, the prefix followed by _plain and _indexed, so tables
// one test creates cannot meet those of another. A difference found in the rows is therefore
// expected twice, once for each database.
class CaseRunnerTest : public PostgresSuite<> {
  protected:
    void SetUp() override {
        PostgresSuite::SetUp();
        // A skip or a fatal failure in the base's SetUp returns from that function alone; without
        // this line the rest would run with no cluster to use.
        if (IsSkipped() || HasFatalFailure()) return;
        // The test's name in lower case becomes the database prefix, which the expected messages
        // spell out. PostgreSQL cuts names at 63 bytes, so a test name above 55 characters would
        // lose part of "_indexed". The cast to unsigned char keeps tolower defined for negative
        // chars.
        for (const char c :
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))
            prefix_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Case texts name this pair by its stem, as "fixture small"; the index script stands
        // beside it under the same stem.
        dir_.write("fixtures/small.sql", kFixture);
        dir_.write("fixtures/small.indexes.sql", "CREATE INDEX t_a ON t (a);\n");
        engine_ = std::make_unique<FakeEngineCheck>();
        parser_ = std::make_unique<kuv_differential::ParserCheck>(front_end_);
    }

    // The failures of the case text, run with the parser's check (and the fake engine's).
    std::vector<std::string> Run(const std::string& cases, bool with_engine = false) {
        // The parser's check comes first and the engine's after it. The pointers are borrowed: the
        // fixture owns both checks and outlives the runner, which is local to this call.
        std::vector<CaseCheck*> checks = {parser_.get()};
        if (with_engine) checks.push_back(engine_.get());
        CaseRunner runner(Cluster(), front_end_, checks, dir_.path("fixtures"), prefix_);
        return runner.Run(kuv_differential::ParseCaseFile("c.test", cases));
    }

    // A query whose parse answers `printed` and the sort keys.
    void Answer(const std::string& text, const std::string& printed,
                std::vector<kuv_differential::SortKey> keys = {}, int error = 0) {
        // A second answer for the same text replaces the first. An error other than 0 makes the
        // parse a refusal, and such tests leave the print empty.
        front_end_.answers[text] = ParsedText{error, printed, std::move(keys)};
    }

    std::string prefix_;  // of the test's databases: its name in lower case
    quill::testing::TempDir dir_;
    // Declared before parser_, which is built over it, so that it is destroyed after it.
    FakeFrontEnd front_end_;
    std::unique_ptr<FakeEngineCheck> engine_;
    std::unique_ptr<kuv_differential::ParserCheck> parser_;
};

using Failures = std::vector<std::string>;

// No case may report anything. FOR UPDATE OF b names a column where PostgreSQL wants a table, so
// that case brings its own rows after "----". The loop runs its query with a = 1 (two rows) and a
// = 2 (one row).
TEST_F(CaseRunnerTest, CasesThatHoldPassOverBothDatabases) {
    // A sort key is a name, a position from 1 and a direction. {"", 1, 1} is the first column
    // ascending; {"K", -1, -1} has no position, is found by its name as column k whatever the
    // case, and descends.
    Answer("SELECT a, b FROM t ORDER BY 1", "SELECT a, b FROM t ORDER BY 1", {{"", 1, 1}});
    Answer("SELECT b, a AS k FROM t ORDER BY k DESC", "SELECT b, a AS k FROM t ORDER BY k DESC",
           {{"K", -1, -1}});
    Answer("SELECT b FROM u FOR UPDATE OF b", "SELECT b FROM u FOR UPDATE OF b");
    EXPECT_EQ(Run("# group: x\nfixture small\n\n"
                  "statement ok\nCREATE TABLE s (a INTEGER)\n\n"
                  "query ITR rowsort\nSELECT a, b, d * 3 FROM t\n\n"
                  "query IT nosort\nSELECT a, b FROM t ORDER BY 1\n\n"
                  "query TI nosort\nSELECT b, a AS k FROM t ORDER BY k DESC\n\n"
                  "query T rowsort\nSELECT b FROM u FOR UPDATE OF b\n----\nx\nx\nq\n\n"
                  "foreach v 1 2\nquery I rowsort\nSELECT a FROM t WHERE a = ${v}\nendloop\n"),
              Failures{});
}

TEST_F(CaseRunnerTest, EveryDifferenceOfTheParserIsNoticed) {
    // The printed text means something else; it prints differently when read back; a golden
    // text is not met; the parser refuses a query.
    Answer("SELECT a FROM t WHERE a > 1", "SELECT a FROM t WHERE a >= 1");
    // Two answers are needed here: the first print is accepted as it is, and the fault shows when
    // that print is read back and comes out in lower case again.
    Answer("SELECT b FROM u", "SELECT B FROM U");
    Answer("SELECT B FROM U", "SELECT b FROM u");
    // The print differs from the written text by one space, which is enough, since this case's
    // text is compared as written.
    Answer("SELECT a FROM t UNION JOIN u", "SELECT a FROM t  UNION JOIN u");
    Answer("SELECT a FROM t", "", {}, 2560);
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "query I rowsort\nSELECT a FROM t WHERE a > 1\n\n"
            "query T rowsort\nSELECT b FROM u\n\n"
            "query I rowsort\nSELECT a FROM t UNION JOIN u\n----\n1\n\n"
            "query I rowsort\nSELECT a FROM t\n\n"
            "query II rowsort\nSELECT a FROM t\n\n"
            "query I rowsort\nSELECT nothing FROM t\n");
    // Differences found by running the query name the database, plain before indexed. Those of the
    // text alone, a wrong print or a refusal by the parser, do not depend on a database and come
    // once.
    const Failures expected = {
        "c.test:4 (everydifferenceoftheparserisnoticed_plain): parser: 1 rows expected, 3 "
        "given; unexpected (1); unexpected (1)",
        "c.test:4 (everydifferenceoftheparserisnoticed_indexed): parser: 1 rows expected, 3 "
        "given; unexpected (1); unexpected (1)",
        "c.test:7: the printed text SELECT B FROM U prints as SELECT b FROM u",
        "c.test:10: printed as SELECT a FROM t  UNION JOIN u, not as written",
        "c.test:15: parser: refuses it with 2560",
        "c.test:18 (everydifferenceoftheparserisnoticed_plain): a row of 1 columns, not 2: (1)",
        "c.test:18 (everydifferenceoftheparserisnoticed_indexed): a row of 1 columns, not 2: "
        "(1)",
        "c.test:21 (everydifferenceoftheparserisnoticed_plain): PostgreSQL refuses the query "
        "(42703)",
        "c.test:21 (everydifferenceoftheparserisnoticed_indexed): PostgreSQL refuses the query "
        "(42703)",
    };
    EXPECT_EQ(failures, expected);
}

TEST_F(CaseRunnerTest, OrderedResultsCompareByTheParsedSortKeys) {
    // PostgreSQL puts the NULL keys last; the print drops DESC, which the runs notice.
    Answer("SELECT a, b FROM t ORDER BY a DESC", "SELECT a, b FROM t ORDER BY a", {{"A", -1, -1}});
    // The position 2 lies outside a result of one column; the key of the next answer names a
    // column the result does not have. Both must be reported rather than compared.
    Answer("SELECT a FROM t ORDER BY 1", "SELECT a FROM t ORDER BY 1", {{"", 2, 1}});
    Answer("SELECT a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a", {{"X", -1, 1}});
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "query IT nosort\nSELECT a, b FROM t ORDER BY a DESC\n\n"
            "query IT rowsort\nSELECT a, b FROM t ORDER BY a DESC\n\n"
            "query I nosort\nSELECT a FROM t ORDER BY 1\n\n"
            "query I nosort\nSELECT a FROM t ORDER BY a\n");
    ASSERT_EQ(failures.size(), 6u) << ::testing::PrintToString(failures);
    // Even indexes are the plain database, odd ones the indexed. With the NULL run left aside, the
    // DESC query starts at key 2 and its print without DESC at key 1.
    EXPECT_NE(failures[0].find("c.test:4 (orderedresultscomparebytheparsedsortkeys_plain): "
                               "parser: sort key 1: run 1 has key 2 expected, 1 given"),
              std::string::npos)
        << failures[0];
    EXPECT_NE(failures[2].find("c.test:10 "), std::string::npos) << failures[2];
    EXPECT_NE(failures[2].find("sort key 2 is no result column"), std::string::npos);
    EXPECT_NE(failures[4].find("sort key X is no result column"), std::string::npos);
}

TEST_F(CaseRunnerTest, RefusalsAndTheirMarks) {
    const std::string parenthesised = "(SELECT b FROM t) UNION SELECT b FROM u";
    Answer(parenthesised, "", {}, 14122);
    Answer("SELECT a, b FROM t UNION SELECT b FROM u", "", {}, 8448);
    Answer("SELECT a b c FROM t", "", {}, 14152);
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "deviation parenthesised-query-before-union\nstatement error 14122\n(SELECT b FROM t) "
            "UNION SELECT b FROM u\n\n"
            "statement error 14122\n(SELECT b FROM t) UNION SELECT b FROM u\n\n"
            "statement error 8448\nSELECT a, b FROM t UNION SELECT b FROM u\n\n"
            "deviation parenthesised-query-before-union\nstatement error 8448\nSELECT a, b FROM t "
            "UNION SELECT b FROM u\n\n"
            "statement error 14100\nSELECT a b c FROM t\n\n"
            "statement error 14152\nSELECT 1\n\n"
            "statement ok\nSELECT nothing FROM t\n");
    const std::string db = "refusalsandtheirmarks";
    const Failures expected = {
        "c.test:8 (" + db + "_plain): PostgreSQL accepts it",
        "c.test:8 (" + db + "_indexed): PostgreSQL accepts it",
        "c.test:15 (" + db +
            "_plain): stale deviation parenthesised-query-before-union: PostgreSQL refuses it too "
            "(42601)",
        "c.test:15 (" + db +
            "_indexed): stale deviation parenthesised-query-before-union: PostgreSQL refuses it "
            "too (42601)",
        "c.test:18: parser refuses it with 14152, not 14100",
        "c.test:21 (" + db + "_plain): PostgreSQL accepts it",
        "c.test:21: accepted; 14152 expected",
        "c.test:21 (" + db + "_indexed): PostgreSQL accepts it",
        "c.test:24 (" + db + "_plain): PostgreSQL refuses it (42703)",
        "c.test:24 (" + db + "_indexed): PostgreSQL refuses it (42703)",
    };
    EXPECT_EQ(failures, expected);
}

// A statement PostgreSQL refuses passes while PostgreSQL refuses it, and its mark is stale once
// PostgreSQL accepts it.
TEST_F(CaseRunnerTest, StatementsPostgreSqlRefuses) {
    // PostgreSQL has no support for SET CATALOG and refuses it, so the first mark holds. COMMIT
    // outside a transaction draws just a warning there, which counts as accepted, so the second
    // mark is stale.
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "deviation postgres-refuses\nstatement ok\nSET CATALOG 'x'\n\n"
            "deviation postgres-refuses\nstatement ok\nCOMMIT\n");
    const std::string db = "statementspostgresqlrefuses";
    const Failures expected = {
        "c.test:9 (" + db + "_plain): stale deviation postgres-refuses: PostgreSQL accepts it",
        "c.test:9 (" + db + "_indexed): stale deviation postgres-refuses: PostgreSQL accepts it",
    };
    EXPECT_EQ(failures, expected);
}

// A statement whose outcome differs on one check passes while that check gives another outcome,
// and its mark is stale once the check gives the case's.
TEST_F(CaseRunnerTest, StatementsWhoseOutcomeDiffersOnACheck) {
    engine_->name = "translate";
    // The first and last case both meet a refusal with 2560. Where the case says "ok" that differs
    // and the mark holds; where it says "error 2560" that is the case's own outcome and the mark
    // is stale. The two cases between them have no refusal, so acceptance decides them the other
    // way round.
    engine_->refusals["CREATE TABLE s (a INTEGER)"] = 2560;
    engine_->refusals["DROP TABLE nowhere"] = 2560;
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "deviation server-prints-it\nstatement ok\nCREATE TABLE s (a INTEGER)\n\n"
            "deviation server-prints-it\nstatement error 2560\nSELECT nothing FROM t\n\n"
            "deviation server-prints-it\nstatement ok\nCREATE TABLE v (a INTEGER)\n\n"
            "deviation server-prints-it\nstatement error 2560\nDROP TABLE nowhere\n",
            true);
    const Failures expected = {
        "c.test:13: stale deviation server-prints-it: translate gives the case's outcome",
        "c.test:17: stale deviation server-prints-it: translate gives the case's outcome",
    };
    EXPECT_EQ(failures, expected);
}

TEST_F(CaseRunnerTest, ALaterCheckAndItsStaleDeviations) {
    PostgresRows halves;
    // Integer division in PostgreSQL gives 3 for 7 / 2 and 4 for 9 / 2. The engine's 3.5 passes
    // for the first, which is marked, and is reported for the second, which is not.
    halves.rows = {{"3.5"}};
    engine_->rows["SELECT 7 / 2"] = halves;
    engine_->rows["SELECT 8 / 2"] = Cluster().QueryRows("SELECT 4");
    engine_->rows["SELECT 9 / 2"] = halves;
    engine_->refusals["SELECT 1 WHERE 1 = 1"] = 2560;
    engine_->refusals["SELECT 2 WHERE 1 = 1"] = 2560;
    const Failures failures =
        Run("# group: x\n\n"
            "deviation double-arithmetic\nquery R rowsort\nSELECT 7 / 2\n\n"
            "deviation double-arithmetic\nquery R rowsort\nSELECT 8 / 2\n\n"
            "query R rowsort\nSELECT 9 / 2\n\n"
            "deviation match-only-printed\nquery I rowsort\n"
            "SELECT 1 WHERE 1 = 1\n\n"
            "query I rowsort\nSELECT 2 WHERE 1 = 1\n",
            true);
    const std::string db = "alatercheckanditsstaledeviations";
    const Failures expected = {
        "c.test:8 (" + db +
            "_plain): stale deviation double-arithmetic: engine gives "
            "PostgreSQL's rows",
        "c.test:8 (" + db +
            "_indexed): stale deviation double-arithmetic: engine gives "
            "PostgreSQL's rows",
        "c.test:11 (" + db +
            "_plain): engine: 1 rows expected, 1 given; missing (4); "
            "unexpected (3.5)",
        "c.test:11 (" + db +
            "_indexed): engine: 1 rows expected, 1 given; missing (4); "
            "unexpected (3.5)",
        "c.test:18: engine: refuses it with 2560",
    };
    EXPECT_EQ(failures, expected);
}

// A check marked to accept a statement that PostgreSQL and the other checks refuse: its
// acceptance passes, its refusal with the case's code makes the mark stale, and PostgreSQL
// accepting it is noticed.
TEST_F(CaseRunnerTest, ACheckMarkedToAcceptAStatement) {
    engine_->name = "translate";
    // The last case, SELECT a FROM t, has no refusal: the check's acceptance is what its mark
    // allows, and yet PostgreSQL accepting the text too is reported for both databases.
    engine_->refusals["SELECT nope FROM t"] = 14220;
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "deviation time-column-is-datetime\nstatement error 14087\n"
            "SELECT a FROM t WHERE a = 'x'\n\n"
            "deviation time-column-is-datetime\nstatement error 14220\nSELECT nope FROM t\n\n"
            "deviation time-column-is-datetime\nstatement error 14220\nSELECT a FROM t\n",
            true);
    const std::string db = "acheckmarkedtoacceptastatement";
    const Failures expected = {
        "c.test:9: stale deviation time-column-is-datetime: translate gives the case's outcome",
        "c.test:13 (" + db + "_plain): PostgreSQL accepts it",
        "c.test:13 (" + db + "_indexed): PostgreSQL accepts it",
    };
    EXPECT_EQ(failures, expected);
}

TEST_F(CaseRunnerTest, PendingCasesMustStillFailOnTheEngine) {
    // A refused query keeps its pending mark. The next one, a = 2, gets PostgreSQL's rows from the
    // fake, so its mark is stale on both databases.
    engine_->refusals["SELECT a FROM t WHERE a = 1"] = 2560;
    engine_->refusals["SELECT nope FROM t"] = 14220;
    const Failures failures =
        Run("# group: x\nfixture small\n\n"
            "pending expressions\nquery I rowsort\nSELECT a FROM t WHERE a = 1\n\n"
            "pending expressions\nquery I rowsort\nSELECT a FROM t WHERE a = 2\n\n"
            "pending derived-tables\nstatement error 14220\nSELECT nope FROM t\n\n"
            "pending derived-tables\nstatement error 14220\nSELECT nope2 FROM t\n",
            true);
    const std::string db = "pendingcasesmuststillfailontheengine";
    const Failures expected = {
        "c.test:9 (" + db + "_plain): stale pending expressions: engine runs it",
        "c.test:9 (" + db + "_indexed): stale pending expressions: engine runs it",
        "c.test:13: stale pending derived-tables: engine runs it",
    };
    EXPECT_EQ(failures, expected);
}

TEST_F(CaseRunnerTest, FixturesThatCannotLoad) {
    dir_.write("fixtures/broken.sql", "CREATE TABLE v (a INTEGER);\nINSERT INTO v VALUES ('x');\n");
    EXPECT_EQ(Run("# group: x\nfixture broken\nfixture absent\n"),
              (Failures{"c.test:2: " + dir_.path("fixtures") +
                            "/broken.sql:2: PostgreSQL refuses it (22P02)",
                        "c.test:3: no fixture " + dir_.path("fixtures") + "/absent.sql"}));
}

}  // namespace
