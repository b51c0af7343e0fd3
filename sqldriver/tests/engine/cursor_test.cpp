// Cursors on the engine: scroll cursors fetched in every orientation against a PostgreSQL
// SCROLL cursor over the same rows, and the cursor rules (9219, 9222, 9218, 515).
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/tests/backend/sqlite_trace.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/integer.h"
#include "testing/run_command.h"

namespace kuv_engine_tests {
namespace {

// Puts the same fetch sequences to an engine scroll cursor and to a PostgreSQL SCROLL cursor and
// compares the two lists of answers. A step becomes a FETCH command in a psql script on one side
// and an orientation with an offset for the client on the other; both sides turn a row into "a|b"
// text and a fetch without a row into "none". The rules tests work one cursor in the order
// prepare, allocate, open, fetch, close, and check error codes and, through the scan traces, how
// much was read. Both sides start from these three tables: one empty, one of a single row, one of
// three with a NULL.
constexpr const char* kRows =
    "CREATE TABLE t0 (a INTEGER, b VARCHAR(4)); CREATE TABLE t1 (a INTEGER, b VARCHAR(4));"
    "CREATE TABLE t3 (a INTEGER, b VARCHAR(4));"
    "INSERT INTO t1 VALUES (7, 'x'); INSERT INTO t3 VALUES (5, 'p'), (6, NULL), (4, 'r');";

// The orientation runs from 1 to 6 and indexes the word table in fetch_words. The offset counts
// only for ABSOLUTE and RELATIVE; the other steps carry 0.
struct Step {
    std::int32_t orientation;
    std::int32_t offset;
};

// The FETCH words of a step, as PostgreSQL writes them.
std::string fetch_words(const Step& step) {
    // The position of a word is its orientation number, so the order here must stay that of the
    // engine's fetch constants; the empty first entry fills the unused 0. Step {6, -1} gives
    // "RELATIVE -1", step {2, 0} just "PRIOR".
    static const char* const kWords[] = {"", "NEXT", "PRIOR", "FIRST", "LAST", "ABSOLUTE",
                                         "RELATIVE"};
    std::string words = kWords[step.orientation];
    if (step.orientation >= kKuvFetchAbsolute) words += " " + std::to_string(step.offset);
    return words;
}

// Sequences that reach every orientation before the first row, on a row and after the last.
const std::vector<std::vector<Step>>& sequences() {
    // Traced on t3 in insertion order (5, 6, 4), the third sequence answers 6, 5, none, 5, 5, 4,
    // none: ABSOLUTE 2, back one, before the first row, onto it again, RELATIVE 0 staying there,
    // two on, and past the end.
    static const std::vector<std::vector<Step>> kSequences = {
        {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}},
        {{3, 0}, {4, 0}, {2, 0}, {3, 0}, {2, 0}, {2, 0}, {1, 0}},
        {{5, 2}, {6, -1}, {2, 0}, {1, 0}, {6, 0}, {6, 2}, {6, 1}},
        {{5, -1}, {5, 0}, {1, 0}, {5, 5}, {2, 0}, {5, -5}, {1, 0}, {5, -3}},
        {{4, 0}, {1, 0}, {6, -1}, {6, -2}, {6, 1}, {6, 5}, {6, -1}, {6, 0}},
        {{6, 1}, {6, 0}, {6, -1}, {6, 3}, {6, -3}, {6, 2}, {6, -4}, {6, 4}},
        {{2, 0}, {6, -1}, {5, 1}, {6, 0}, {4, 0}, {6, 0}, {1, 0}, {6, -1}, {1, 0}, {6, 1}},
    };
    return kSequences;
}

class ScrollCursorTest : public PostgresSuite<> {
  protected:
    // Each fetch's row as "a|b", or "none"; what PostgreSQL's SCROLL cursor answers.
    std::vector<std::string> PostgresFetches(const std::string& query,
                                             const std::vector<Step>& steps) {
        // A cursor lives only inside a transaction, and the tables are made in the same one, so
        // the closing ROLLBACK removes them and the next call can create them again.
        std::string script = "BEGIN;\n" + std::string(kRows) + "\nDECLARE c SCROLL CURSOR FOR " +
                             query + ";\n";
        // The echoed "step" line marks where each fetch begins; without it a fetch that returns no
        // row would print nothing and could not be told from its neighbours.
        for (const Step& step : steps) script += "\\echo step\nFETCH " + fetch_words(step) + " FROM c;\n";
        script += "ROLLBACK;\n";
        const std::string path = Cluster().Directory() + "/scroll.sql";
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(script.c_str(), file);
        std::fclose(file);
        // The options leave only bare rows with "|" between the fields, and the first SQL error
        // ends psql with a status other than 0. Error text joins the output so that a failure
        // shows it.
        const auto result = quill::testing::run_command(
            std::string(PostgresCluster::kBin) + "/psql -X -q -A -t -v ON_ERROR_STOP=1 -h '" +
            Cluster().Directory() + "' -U postgres -d postgres -f '" + path + "' 2>&1");
        EXPECT_EQ(result.status, 0) << result.output;
        std::vector<std::string> answers;
        std::size_t at = 0;
        const std::string& out = result.output;
        while (at < out.size()) {
            const std::size_t end = out.find('\n', at);
            // A last line without a newline is taken to the end of the output, since substr
            // accepts npos as its length.
            const std::string line = out.substr(at, end == std::string::npos ? end : end - at);
            at = end == std::string::npos ? out.size() : end + 1;
            if (line == "step") {
                // Each marker starts an answer as "none"; a row line that follows replaces it. A
                // row cannot be mistaken for the marker, as the two columns put a "|" in it.
                answers.push_back("none");
            } else if (!answers.empty()) {
                answers.back() = line;
            }
        }
        // Only the last field is looked at, which is enough for these rows: b may be NULL, a is
        // not. "6|" becomes "6|NULL", the form the engine side gives.
        for (std::string& answer : answers) {
            // psql writes NULL as an empty field.
            if (answer != "none" && answer.back() == '|') answer += "NULL";
        }
        return answers;
    }
};

// The engine side as an ordinary object inside another fixture's test. The empty TestBody makes
// the class concrete; the test framework does not run it, so no SetUp is called and the client has
// to be ready after construction.
class OurScrollCursor : public EngineFixture {
  public:
    OurScrollCursor() : EngineFixture(kRows) {}
    void TestBody() override {}

    std::vector<std::string> Fetches(const std::string& query, const std::vector<Step>& steps) {
        EXPECT_EQ(client->Prepare(query), 0) << query;
        // The 1 asks for a scroll cursor; the default gives a forward one, which refuses FIRST and
        // ABSOLUTE with 9219.
        EXPECT_EQ(client->Allocate(1), 0);
        EXPECT_EQ(client->Open(), 0);
        std::vector<std::string> answers;
        for (const Step& step : steps) {
            Row row;
            const int error = client->Fetch(step.orientation, step.offset, &row);
            if (error == 0) {
                answers.push_back(Joined(row));
            } else {
                // PostgreSQL returns no row on either side of the result, so these three codes all
                // count as "none"; another error fails the test instead of passing as a missing
                // row.
                EXPECT_TRUE(error == 515 || error == 516 || error == 512) << error;
                answers.push_back("none");
            }
        }
        // Closed after every sequence, because the same client prepares the next query.
        EXPECT_EQ(client->Close(), 0);
        return answers;
    }
};

// Three tables, two orders and seven sequences make 42 comparisons. Without ORDER BY the agreement
// rests on both sides returning the rows in insertion order.
TEST_F(ScrollCursorTest, EveryOrientationAgreesWithPostgres) {
    OurScrollCursor ours;
    for (const char* table : {"t0", "t1", "t3"}) {
        // Streamed into the scroll table, and materialised by ORDER BY.
        for (const std::string& order : {std::string(""), std::string(" ORDER BY a DESC")}) {
            const std::string query = std::string("SELECT a, b FROM ") + table + order;
            for (const std::vector<Step>& steps : sequences()) {
                std::string words;
                for (const Step& step : steps) words += fetch_words(step) + "; ";
                EXPECT_EQ(ours.Fetches(query, steps), PostgresFetches(query, steps))
                    << query << ": " << words;
            }
        }
    }
}

class CursorRulesTest : public EngineFixture {
  protected:
    CursorRulesTest() : EngineFixture(kRows) {}

    // Adds up the rows of all the traces kept since they were last cleared, so a test clears them
    // first to count from that point.
    static int RowsDelivered() {
        int rows = 0;
        for (const KuvSqliteScanTrace& trace : KuvSqliteTraces()) rows += trace.rows;
        return rows;
    }
};

TEST_F(CursorRulesTest, OrderByMaterialisesAndIsNotUpdatable) {
    ASSERT_EQ(client->Prepare("SELECT a FROM t3 ORDER BY a"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    EXPECT_EQ(client->CursorInfo(3), 1);  // materialised
    EXPECT_EQ(client->CursorInfo(6), 0);  // not updatable
    // A new query on the same client turns both answers round: a plain scan is not materialised
    // and can be updated.
    ASSERT_EQ(client->Prepare("SELECT a FROM t3"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    EXPECT_EQ(client->CursorInfo(3), 0);
    EXPECT_EQ(client->CursorInfo(6), 1);
}

TEST_F(CursorRulesTest, FirstOnAForwardCursorIsRefusedBeforeAnythingIsRead) {
    ASSERT_EQ(client->Prepare("SELECT a FROM t3"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    // Cleared after Open, so that the count covers the refused fetches alone.
    KuvSqliteClearTraces();
    EXPECT_EQ(client->Fetch(kKuvFetchFirst, 0, nullptr), 9219);
    EXPECT_EQ(client->Fetch(kKuvFetchAbsolute, 1, nullptr), 9219);
    EXPECT_EQ(RowsDelivered(), 0);
    // The refusals left the cursor open and in its place: NEXT still finds the first row.
    Row row;
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    EXPECT_EQ(Joined(row), "5");
}

TEST_F(CursorRulesTest, OpenTwiceAndCloseTwice) {
    ASSERT_EQ(client->Prepare("SELECT a FROM t3"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    // The second Open goes straight to the plan; OnPlan answers the code of the error raised. The
    // refusal must not close the cursor, which the next check confirms.
    EXPECT_EQ(OnPlan([](CKuvCursorPlan& plan, CKuvPrepareContext& c) { plan.Open(c); }), 9222);
    EXPECT_EQ(client->Cursor()->Plan()->IsOpen(), 1);
    EXPECT_EQ(client->Close(), 0);
    EXPECT_EQ(client->Close(), 9218);
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, nullptr), 9218);
}

TEST_F(CursorRulesTest, NextAfterTheEndIsRefusedWithoutReadingAgain) {
    ASSERT_EQ(client->Prepare("SELECT a FROM t1"), 0);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    KuvSqliteClearTraces();
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, nullptr), 0);
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, nullptr), 515);
    // A snapshot after the first 515. An equal number of traces afterwards shows that the third
    // fetch started no scan, and the total of one row that it read nothing from the old one.
    const auto before = KuvSqliteTraces();
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, nullptr), 515);
    const auto after = KuvSqliteTraces();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(RowsDelivered(), 1);
    EXPECT_EQ(client->Cursor()->Plan()->Position(), kKuvPlanAfterLast);
}

TEST_F(CursorRulesTest, AValueTheRowAreaCannotTakeEndsTheFetch) {
    // The client describes the column as INTEGER; the text 'p' cannot be stored into it.
    ASSERT_EQ(client->Prepare("SELECT b FROM t3"), 0);
    CKuvInteger integer;
    client->StatementContext().DescAreaItem(0)->SetType(&integer);
    ASSERT_EQ(client->Allocate(), 0);
    ASSERT_EQ(client->Open(), 0);
    Row row;
    const int error = client->Fetch(kKuvFetchNext, 0, &row);
    EXPECT_NE(error, 0);
    // 515 is the code for the end of the rows; a failed conversion must not look like that. Which
    // other code comes is left open.
    EXPECT_NE(error, 515);
}

}  // namespace
}  // namespace kuv_engine_tests
