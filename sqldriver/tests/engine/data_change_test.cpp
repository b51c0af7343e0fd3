// INSERT, UPDATE and DELETE on the engine through the driver entry over the SQLite test back
// end, the file read back with the sqlite3 tool: column lists, defaults, INSERT ... SELECT of
// the table written, searched changes over keyed tables, positioned changes through a named
// cursor, the row counts and the statements' errors.
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/double.h"

namespace kuv_engine_tests {
namespace {

// Runs data changes through the engine and checks each one twice: by the answer of the statement,
// a row count or an error code, and by what the sqlite3 tool finds in the file after a commit.
// Plain changes go through the client's own statement; positioned ones run on a second statement
// beside it, so that the client's named cursor stays open on its row. The session's transaction
// and access mode are shared by both. Reading the file back commits first and so closes the
// cursors, which is why the positioned tests do it last.
constexpr int kChangeTableNameItem = 31;  // TABLE_NAME

// The NULLs matter: n is NULL at k = 5 and v at k = 9. Only v has a default. The index on k is
// what lets an update of k move rows within the scan that finds them. r is an ordinary table until
// a test names it read-only.
constexpr const char* kChangeTables =
    "CREATE TABLE t (k INTEGER, v VARCHAR(8) DEFAULT 'dflt', n INTEGER);"
    "CREATE INDEX tk ON t (k);"
    "INSERT INTO t VALUES (1, 'a', 10), (5, 'b', NULL), (6, 'c', 30), (9, NULL, 40);"
    "CREATE TABLE u (k INTEGER, v VARCHAR(8));"
    "INSERT INTO u VALUES (7, 'p'), (8, 'q');"
    "CREATE TABLE e (k INTEGER);"
    "CREATE TABLE r (k INTEGER);";

class DataChangeTest : public EngineFixture {
  protected:
    DataChangeTest() : EngineFixture(kChangeTables) {}

    // Prepares and executes `sql`: "count <n>", or "error <code>" (with the count when the
    // statement set one).
    std::string Change(const std::string& sql) {
        if (const int error = client->Prepare(sql)) return "error " + std::to_string(error);
        // A mark that no statement sets: if the count is still -1 after a failure, the statement
        // gave none. So a DELETE that matches nothing answers "error 513 count 0", a division by
        // zero just "error 8716".
        client->StatementContext().SetRowCount(-1);
        const int error = client->Execute();
        const int count = client->StatementContext().RowCount();
        std::string answer = error ? "error " + std::to_string(error) : "count " + std::to_string(count);
        if (error && count >= 0) answer += " count " + std::to_string(count);
        return answer;
    }

    // Prepares and executes `sql` on a statement of its own beside the client's statement and
    // cursor: as Change.
    std::string ChangeBeside(const std::string& sql) {
        // The context is kept in the fixture, so that BesideItem can read the conditions after the
        // call. Errors carry no count here, unlike in Change.
        const int error = client->ExecuteBeside(sql, &last_beside_);
        if (error) return "error " + std::to_string(error);
        return "count " + std::to_string(last_beside_.RowCount());
    }

    // The sqlite3 tool's answer to `sql` once the session's transaction is committed (which
    // closes the session's cursors).
    std::string Committed(const std::string& sql) {
        // The tool reads the file from outside the session, so changes not yet committed would not
        // show.
        client->ExecuteImmediate("COMMIT");
        return Sql(sql);
    }

    // The text of item `item` of the first condition the last ChangeBeside left.
    std::string BesideItem(int item) {
        CKuvUcStr text;
        last_beside_.GetConditionItem(0, item, &text);
        char native[200] = "";
        text.ToNative(native, sizeof native);
        return native;
    }

    CKuvRequestContext last_beside_;
};

TEST_F(DataChangeTest, InsertTakesColumnListsDefaultsAndQueries) {
    struct Case {
        const char* sql;
        const char* answer;
        const char* rows;  // of t after it, by the sqlite3 tool
    };
    // The third case shows that a NULL written out stays NULL and does not become 'dflt', while
    // DEFAULT for n, which has none, gives NULL. The last one shows that an INSERT whose query
    // finds no rows succeeds with count 0, where a DELETE or UPDATE without a match ends in 513.
    const Case cases[] = {
        {"INSERT INTO t (n, k) VALUES (2, 3)", "count 1", "3|dflt|2"},
        {"INSERT INTO t DEFAULT VALUES", "count 1", "NULL|dflt|NULL"},
        {"INSERT INTO t VALUES (4, DEFAULT, 5), (7, NULL, DEFAULT)", "count 2",
         "4|dflt|5\n7|NULL|NULL"},
        {"INSERT INTO t (v) SELECT v FROM u WHERE k > 7", "count 1", "NULL|q|NULL"},
        {"INSERT INTO t SELECT k, v, k FROM u WHERE k > 100", "count 0", ""},
    };
    for (const Case& c : cases) {
        // Empties t for the next case. The test for NULL is needed because k < 100 is not true for
        // the row that DEFAULT VALUES leaves.
        Committed("DELETE FROM t WHERE k < 100 OR k IS NULL");
        EXPECT_EQ(Change(c.sql), c.answer) << c.sql;
        std::string rows = Committed("SELECT coalesce(k, 'NULL'), coalesce(v, 'NULL'), coalesce(n, 'NULL') FROM t");
        // The tool ends its answer with a newline, which the expected rows lack; an empty table
        // gives no text to cut.
        if (!rows.empty()) rows.pop_back();
        EXPECT_EQ(rows, c.rows) << c.sql;
    }
}

TEST_F(DataChangeTest, StatementsThatReadTheirOwnTableEndAndChangeEachRowOnce) {
    // A scan that met its own new rows would not end. Four rows are read and four added, so the
    // sum of k doubles from 21 to 42.
    EXPECT_EQ(Change("INSERT INTO t SELECT * FROM t"), "count 4");
    EXPECT_EQ(Committed("SELECT count(*), sum(k) FROM t"), "8|42\n");
    // The table is read twice here, by the query and by its subquery. The new keys 101 to 109 are
    // all above 100, so the next DELETE removes exactly these eight.
    EXPECT_EQ(Change("INSERT INTO t SELECT k + 100, v, n FROM t WHERE k IN (SELECT k FROM t)"),
              "count 8");
    EXPECT_EQ(Change("DELETE FROM t WHERE k > 100"), "count 8");
    // The index on k gives the scan its key; rows moved above 5 are not met again.
    EXPECT_EQ(Change("UPDATE t SET k = k + 10 WHERE k > 5"), "count 4");
    // The keys 6, 6, 9 and 9 moved once each; a row met again would stand at 26 or higher.
    EXPECT_EQ(Committed("SELECT group_concat(k, ' ') FROM (SELECT k FROM t ORDER BY k)"),
              "1 1 5 5 16 16 19 19\n");
}

TEST_F(DataChangeTest, SearchedChangesCountTheirRows) {
    EXPECT_EQ(Change("UPDATE t SET v = 'z', n = n + k WHERE v IS NOT NULL AND k < 6"), "count 2");
    // At k = 1, n is 10 + 1 = 11; at k = 5, NULL + 5 stays NULL, yet the row is counted as
    // changed.
    EXPECT_EQ(Committed("SELECT k, v, coalesce(n, 'NULL') FROM t ORDER BY k"),
              "1|z|11\n5|z|NULL\n6|c|30\n9||40\n");
    // Two columns exchanged: every value is read before the row changes.
    EXPECT_EQ(Change("UPDATE t SET k = n, n = k WHERE k = 1"), "count 1");
    // Had k been written before n was worked out, n would be 11 here and not 1.
    EXPECT_EQ(Committed("SELECT n FROM t WHERE k = 11"), "1\n");
    EXPECT_EQ(Change("UPDATE t SET v = NULL, n = k"), "count 4");
    EXPECT_EQ(Committed("SELECT count(*) FROM t WHERE v IS NULL AND n = k"), "4\n");
    EXPECT_EQ(Change("UPDATE u SET k = 1, v = 'w' WHERE k = 7"), "count 1");
    EXPECT_EQ(Change("DELETE FROM t WHERE k = 5"), "count 1");
    // Three rows are left: 6, 9 and the one moved from 1 to 11.
    EXPECT_EQ(Change("DELETE FROM t"), "count 3");
    EXPECT_EQ(Committed("SELECT count(*) FROM t"), "0\n");
    // Nothing matched: row count 0 and 02001.
    EXPECT_EQ(Change("DELETE FROM t"), "error 513 count 0");
    EXPECT_EQ(Change("UPDATE u SET v = 'x' WHERE k > 50"), "error 513 count 0");
    EXPECT_EQ(Committed("SELECT k, v FROM u ORDER BY k"), "1|w\n8|q\n");
}

TEST_F(DataChangeTest, ParametersTakeTheTypesOfTheirColumns) {
    // The markers follow the column list (n, v), not the table's order, so the first one takes the
    // type of n and the second that of v.
    ASSERT_EQ(client->Prepare("INSERT INTO t (n, v) VALUES (?, ?)", true), 0);
    CKuvRequestContext& context = client->StatementContext();
    ASSERT_EQ(context.ValueAreaCount(), 2);
    std::string names;
    for (int i = 0; i < 2; ++i) {
        CKuvUcStr name;
        context.ValueAreaItem(i)->Value()->GetTypeName(name);
        char native[40] = "";
        name.ToNative(native, sizeof native);
        names += std::string(i ? " " : "") + native;
    }
    EXPECT_EQ(names, "INTEGER CHARACTER VARYING(8)");
    // A double for an INTEGER column: the value is converted on its way in and stored as 77.
    CKuvDouble n;
    n.SetDouble(77);
    CKuvCharString v(8);
    v.SetVarying();
    v.SetText("par", 3);
    // The item refers to the variable instead of holding a copy, so setting n to 78 is enough for
    // the second execution to insert the new value.
    context.ValueAreaItem(0)->SetReference(&n);
    context.ValueAreaItem(1)->SetReference(&v);
    EXPECT_EQ(client->Execute(), 0);
    n.SetDouble(78);
    EXPECT_EQ(client->Execute(), 0);
    // n and v end with this test while the statement's context lives on in the fixture, so the
    // references must be taken back first.
    context.ValueAreaItem(0)->SetReference(nullptr);
    context.ValueAreaItem(1)->SetReference(nullptr);
    EXPECT_EQ(Committed("SELECT n, v FROM t WHERE n > 70"), "77|par\n78|par\n");

    EXPECT_EQ(Change("UPDATE t SET n = ? WHERE k = 1"), "error 1796");  // no value supplied
}

TEST_F(DataChangeTest, PreparingRefusesWhatTheTableCannotTake) {
    struct Case {
        const char* sql;
        int code;
    };
    // An unknown column has one code in an INSERT list (14234) and another in UPDATE (14216). Too
    // few values and a query with too few columns share 14137. DEFAULT for k is refused in UPDATE,
    // though INSERT takes it for n. In ? + ? neither operand gives the other a type.
    const Case cases[] = {
        {"INSERT INTO t (k, x) VALUES (1, 2)", 14234},
        {"INSERT INTO t VALUES (1, 'a')", 14137},
        {"INSERT INTO t SELECT k, v FROM u", 14137},
        {"INSERT INTO t (k) VALUES ('text')", 14087},
        {"INSERT INTO missing VALUES (1)", 14215},
        {"UPDATE t SET x = 1", 14216},
        {"UPDATE t SET k = 'text'", 14087},
        {"UPDATE t SET k = DEFAULT", 2560},
        {"DELETE FROM missing", 14215},
        {"DELETE FROM t WHERE CURRENT OF nowhere", 14231},
        {"UPDATE t SET k = 1 WHERE CURRENT OF nowhere", 14231},
        {"UPDATE t SET k = ? + ?", 14218},
    };
    for (const Case& c : cases) {
        // Nothing is executed: the refusal has to come from Prepare itself, with no request for
        // parameters to be filled in.
        EXPECT_EQ(client->Prepare(c.sql), c.code) << c.sql;
    }
    EXPECT_EQ(Committed("SELECT count(*) FROM t"), "4\n");
}

TEST_F(DataChangeTest, AStatementThatFailsOnItsThirdRowLeavesNoRowChanged) {
    // The rows come in the order k = 1, 5, 6, 9: k = 6 divides by zero.
    EXPECT_EQ(Change("UPDATE t SET n = 100 / (k - 6)"), "error 8716");
    // For k = 1 and 5 the quotients are -20 and -100, so two rows already qualify for deletion
    // when k = 6 fails.
    EXPECT_EQ(Change("DELETE FROM t WHERE 100 / (k - 6) < 0"), "error 8716");
    // The same two rows yield values for u before the failure; the count of u below shows that
    // none of them stayed.
    EXPECT_EQ(Change("INSERT INTO u SELECT 100 / (k - 6), v FROM t"), "error 8716");
    EXPECT_EQ(Change("UPDATE t SET n = (SELECT k FROM u)"), "error 8448");  // two rows
    // The transaction goes on: a later statement's change is committed with it.
    EXPECT_EQ(Change("INSERT INTO e VALUES (3)"), "count 1");
    // Had the failed UPDATE kept its first rows, n would be -20 at k = 1 and -100 at k = 5.
    EXPECT_EQ(Committed("SELECT k, coalesce(n, 'NULL') FROM t ORDER BY k"),
              "1|10\n5|NULL\n6|30\n9|40\n");
    EXPECT_EQ(Committed("SELECT count(*) FROM u"), "2\n");
    EXPECT_EQ(Committed("SELECT k FROM e"), "3\n");
}

// A prepared statement executed again works on the rows of that moment, also after an
// execution that failed.
TEST_F(DataChangeTest, APreparedChangeExecutedAgainSeesTheRowsOfItsTime) {
    // Executes without preparing, so one plan must serve every call. The answer has the form of
    // Change, but without a count after an error.
    const auto again = [&] {
        client->StatementContext().SetRowCount(-1);
        const int error = client->Execute();
        return error ? "error " + std::to_string(error)
                     : "count " + std::to_string(client->StatementContext().RowCount());
    };
    // For k = 6 and 9 the divisors are -1 and 2, giving -100 and 50. A row with k = 7, added from
    // the second statement, makes the same plan divide by zero until it is deleted.
    ASSERT_EQ(client->Prepare("UPDATE t SET n = 100 / (k - 7) WHERE k > 5"), 0);
    EXPECT_EQ(again(), "count 2");
    EXPECT_EQ(ChangeBeside("INSERT INTO t VALUES (7, 'x', 0)"), "count 1");
    EXPECT_EQ(again(), "error 8716");
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE k = 7"), "count 1");
    EXPECT_EQ(again(), "count 2");

    // The first run adds 5, 6 and 9 to e; the second, with 9 gone from t, adds 5 and 6. The DELETE
    // below therefore starts from five rows.
    ASSERT_EQ(client->Prepare("INSERT INTO e SELECT k FROM t WHERE k > 4"), 0);
    EXPECT_EQ(again(), "count 3");
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE k = 9"), "count 1");
    EXPECT_EQ(again(), "count 2");

    // An uncorrelated subquery is evaluated again.
    ASSERT_EQ(client->Prepare("DELETE FROM e WHERE k < (SELECT MAX(k) FROM t)"), 0);
    // The highest k in t is 6 now. Once 10 is inserted, the same statement must compare with 10; a
    // kept result of 6 would find nothing more to delete.
    EXPECT_EQ(again(), "count 2");  // 5, 5
    EXPECT_EQ(ChangeBeside("INSERT INTO t VALUES (10, 'y', 0)"), "count 1");
    EXPECT_EQ(again(), "count 3");  // 6, 9, 6
    EXPECT_EQ(again(), "error 513");
    EXPECT_EQ(Committed("SELECT k, n FROM t ORDER BY k"), "1|10\n5|\n6|-100\n10|0\n");
    EXPECT_EQ(Committed("SELECT count(*) FROM e"), "0\n");
}

// Builds the two statements by hand with null parts and calls their PrepareStatement directly,
// with no SQL text parsed for them.
TEST_F(DataChangeTest, ASearchedStatementWithoutATableIsRefused) {
    // This query only supplies a live statement, whose session and row sources the hand-made
    // prepare context borrows.
    ASSERT_EQ(client->Prepare("SELECT k FROM t"), 0);
    CKuvEngineStatement* statement = client->Statement();
    CKuvPrepareContext context(statement->Session(), statement, nullptr, &statement->RowSources(),
                               &KuvEnginePlanner());
    CKuvDeleteSearched remove;
    remove.SetParts(nullptr, nullptr);
    CKuvInsert insert;
    insert.SetParts(nullptr, nullptr, nullptr);
    // The calls below do not pass through the client, so the test itself puts a request context
    // into the thread's slot, and empties the slot again when done.
    KuvSetThreadSlot(kKuvSlotContext,
                     static_cast<CKuvRequestContextBase*>(&client->StatementContext()));
    // PrepareStatement hands its plan to the caller. Were the refusal ever to fail, the plan would
    // be deleted here and not leak.
    EXPECT_FALSE(KuvTry([&] { delete remove.PrepareStatement(context); }));
    EXPECT_EQ(KuvErrorCode(), 14176);
    EXPECT_FALSE(KuvTry([&] { delete insert.PrepareStatement(context); }));
    EXPECT_EQ(KuvErrorCode(), 14176);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
}

TEST_F(DataChangeTest, ReadOnlyTablesAndTransactionsRefuseChanges) {
    // The first client goes before the settings change; a new one, made from the section written
    // next, then works under ReadOnlyTables.
    client.reset();
    dir_.write("kuv.ini", "[test]\nDatabase = " + database + "\nReadOnlyTables = r\n");
    client = std::make_unique<EngineClient>("test");
    EXPECT_EQ(Change("INSERT INTO r VALUES (1)"), "error 9476");
    const std::vector<int> conditions = client->Conditions();
    ASSERT_FALSE(conditions.empty());
    CKuvUcStr table;
    client->StatementContext().GetConditionItem(0, kChangeTableNameItem, &table);
    char native[20] = "";
    table.ToNative(native, sizeof native);
    // The condition names the table in upper case, although the settings and the statement write
    // it in lower case.
    EXPECT_STREQ(native, "R");
    // Goes in through the sqlite3 tool, which the engine's setting does not bind. With a row
    // present, the refusals that follow cannot come from an empty table.
    Committed("INSERT INTO r VALUES (1)");
    EXPECT_EQ(Change("DELETE FROM r"), "error 9476");
    EXPECT_EQ(Change("UPDATE r SET k = 2"), "error 9476");
    EXPECT_EQ(Committed("SELECT k FROM r"), "1\n");

    // Ends the transaction that is running, so that the access mode is set for the next one.
    client->ExecuteImmediate("COMMIT");
    ASSERT_EQ(client->ExecuteImmediate("SET TRANSACTION READ ONLY"), 0);
    EXPECT_EQ(Change("DELETE FROM t"), "error 9477");
    EXPECT_EQ(Change("INSERT INTO t (k) VALUES (2)"), "error 9477");
    EXPECT_EQ(Change("UPDATE t SET k = 2"), "error 9477");
    client->ExecuteImmediate("ROLLBACK");
    // Prepared in a READ ONLY transaction, executed in a READ WRITE one.
    client->Statement()->Session()->SetAccessMode(1);
    // Preparing a change is accepted in a READ ONLY transaction: the mode that counts is the one
    // in force at execution.
    ASSERT_EQ(client->Prepare("DELETE FROM t WHERE k = 1"), 0);
    client->Statement()->Session()->SetAccessMode(2);
    EXPECT_EQ(client->Execute(), 0);
    EXPECT_EQ(client->StatementContext().RowCount(), 1);
    // Prepared in a READ WRITE transaction, executed in a READ ONLY one.
    ASSERT_EQ(client->Prepare("INSERT INTO t (k) VALUES (2)"), 0);
    client->Statement()->Session()->SetAccessMode(1);
    EXPECT_EQ(client->Execute(), 9477);
    client->Statement()->Session()->SetAccessMode(2);
    // Four rows less the one deleted; the refused INSERT added none.
    EXPECT_EQ(Committed("SELECT count(*) FROM t"), "3\n");
}

// A named cursor over t, opened and fetched to its `rows`th row.
class PositionedChangeTest : public DataChangeTest {
  protected:
    // With rows = 0 the cursor is open but still before its first row. The name is given as "C"
    // and found by the statements' CURRENT OF c, as unquoted names are folded to upper case.
    void Declare(const std::string& query, int rows, int scroll = 0) {
        client->Close();  // a statement with an open cursor is not freed
        ASSERT_EQ(client->Prepare(query), 0);
        ASSERT_EQ(client->Allocate(scroll, "C"), 0);
        ASSERT_EQ(client->Open(), 0);
        Row row;
        for (int i = 0; i < rows; ++i) ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    }
};

TEST_F(PositionedChangeTest, ChangesActOnTheCursorsCurrentRow) {
    // The scan follows insertion order, so the second row is the one with k = 5, whose n stays
    // NULL when k is added to it.
    Declare("SELECT * FROM t", 2);
    EXPECT_EQ(ChangeBeside("UPDATE t SET v = 'x', n = n + k WHERE CURRENT OF c"), "count 1");
    Row row;
    ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE CURRENT OF c"), "count 1");
    // After the delete the cursor stands on no row until the next fetch, so both kinds of change
    // are refused and the following row is not touched by mistake.
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE CURRENT OF c"), "error 9221");  // deleted
    EXPECT_EQ(ChangeBeside("UPDATE t SET v = 'y' WHERE CURRENT OF c"), "error 9221");
    ASSERT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 0);
    // The deletion did not disturb the scan: NEXT goes on from the gap to k = 9.
    EXPECT_EQ(Joined(row), "9|NULL|40");
    EXPECT_EQ(ChangeBeside("UPDATE t SET v = 'last' WHERE CURRENT OF c"), "count 1");
    EXPECT_EQ(client->Fetch(kKuvFetchNext, 0, &row), 515);
    // Past the last row there is no current row (9221), which differs from a cursor that is closed
    // (9218, below).
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE CURRENT OF c"), "error 9221");
    ASSERT_EQ(client->Close(), 0);
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE CURRENT OF c"), "error 9218");
    EXPECT_EQ(Committed("SELECT k, coalesce(v, 'NULL'), coalesce(n, 'NULL') FROM t ORDER BY k"),
              "1|a|10\n5|x|NULL\n9|last|40\n");
}

TEST_F(PositionedChangeTest, TheTableNamedMustBeTheCursors) {
    Declare("SELECT k, v FROM t", 1);
    // The mismatch is refused before anything changes, with the names given.
    EXPECT_EQ(ChangeBeside("DELETE FROM u WHERE CURRENT OF c"), "error 14215");
    // The name reported is that of the table in the refused statement, not of the cursor's table.
    EXPECT_EQ(BesideItem(kChangeTableNameItem), "U");
    EXPECT_EQ(ChangeBeside("UPDATE u SET v = 'x' WHERE CURRENT OF c"), "error 14215");
    // Only the cursor's columns, and only those it reads while open.
    EXPECT_EQ(ChangeBeside("UPDATE t SET n = 1 WHERE CURRENT OF c"), "error 14216");
    // v is in the cursor's select list, so it may be both read and written. n is not, so setting
    // it and reading it in an expression both end in 14216.
    EXPECT_EQ(ChangeBeside("UPDATE t SET v = v || 'x' WHERE CURRENT OF c"), "count 1");
    EXPECT_EQ(ChangeBeside("UPDATE t SET v = CAST(n AS VARCHAR(8)) WHERE CURRENT OF c"),
              "error 14216");
    EXPECT_EQ(Committed("SELECT count(*) FROM u WHERE v = 'x'"), "0\n");
    // Of all the changes tried, only the allowed one shows: 'a' became 'ax' in the first row.
    EXPECT_EQ(Committed("SELECT k, v FROM t ORDER BY k"), "1|ax\n5|b\n6|c\n9|\n");
}

TEST_F(PositionedChangeTest, CursorsThatCannotChangeRowsRefuse) {
    struct Case {
        const char* query;
        int scroll;
        const char* change;
        const char* answer;
    };
    // Sorting, FOR READ ONLY and scrolling each make the whole cursor refuse with 9220. FOR UPDATE
    // OF v leaves it changeable, but for that column alone, so setting k has a code of its own.
    const Case cases[] = {
        {"SELECT * FROM t ORDER BY k", 0, "DELETE FROM t WHERE CURRENT OF c", "error 9220"},
        {"SELECT * FROM t FOR READ ONLY", 0, "DELETE FROM t WHERE CURRENT OF c", "error 9220"},
        {"SELECT * FROM t", 1, "UPDATE t SET v = 'x' WHERE CURRENT OF c", "error 9220"},
        {"SELECT * FROM t FOR UPDATE OF v", 0, "UPDATE t SET k = 1 WHERE CURRENT OF c",
         "error 14240"},
        {"SELECT * FROM t FOR UPDATE OF v", 0, "UPDATE t SET v = 'o' WHERE CURRENT OF c",
         "count 1"},
    };
    for (const Case& c : cases) {
        // The cursor is put on a row each time, so a refusal comes from the kind of cursor and not
        // from a missing position. Declare closes the one before, which frees the name for reuse.
        Declare(c.query, 1, c.scroll);
        EXPECT_EQ(ChangeBeside(c.change), c.answer) << c.query;
    }
    EXPECT_EQ(Committed("SELECT count(*) FROM t WHERE v = 'o'"), "1\n");
}

TEST_F(PositionedChangeTest, PositionedOperationsNeedARequestContext) {
    Declare("SELECT * FROM t", 1);
    // The plan is called directly with a context made from the cursor's inner statement, while the
    // thread's slot holds no request context.
    CKuvEngineCursor* cursor = client->Cursor();
    CKuvEngineStatement* inner = cursor->InnerStatement();
    CKuvPrepareContext context(inner->Session(), inner, cursor, &inner->RowSources(),
                               &KuvEnginePlanner());
    EXPECT_FALSE(KuvTry([&] { cursor->Plan()->Advance(context); }));
    EXPECT_EQ(KuvErrorCode(), 40979);
    EXPECT_FALSE(KuvTry([&] { cursor->Plan()->DeleteCurrent(context); }));
    EXPECT_EQ(KuvErrorCode(), 40979);
    // The same two calls succeed through OnPlan. The refused Advance had not moved the cursor, so
    // this one goes from the first row to the second, k = 5.
    EXPECT_EQ(OnPlan([&](CKuvCursorPlan& plan, CKuvPrepareContext& own) {
                  EXPECT_EQ(plan.Advance(own), 1);
                  EXPECT_EQ(plan.DeleteCurrent(own), 1);
              }),
              0);
    EXPECT_EQ(Committed("SELECT group_concat(k, ' ') FROM t"), "1 6 9\n");  // the second row went
}

// Prepares a positioned DELETE while the cursor exists, removes the cursor, then executes. The
// error must be that of an unknown cursor, which shows that the name is looked up again at
// execution.
TEST_F(PositionedChangeTest, APreparedChangeFindsTheCursorAgainAtEachExecution) {
    Declare("SELECT * FROM t", 0);
    // Before the first row: not on a row.
    EXPECT_EQ(ChangeBeside("DELETE FROM t WHERE CURRENT OF c"), "error 9221");
    // Fetched now, because the client's statement is gone after Free below while the session is
    // still needed.
    CKuvSession* session = client->Statement()->Session();
    CKuvEngineStatement* statement = nullptr;
    CKuvRequestContext context;
    context.Create(20);
    // Set around the direct calls to this second statement and emptied before the client's own
    // calls, since the thread has one slot for the request context.
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    ASSERT_EQ(session->AllocateStatement(&statement), 1);
    const CKuvUcStr text("DELETE FROM t WHERE CURRENT OF c");
    EXPECT_TRUE(KuvTry([&] { statement->Prepare(&text); }));
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    // Closing comes first, as a statement with an open cursor is not freed.
    client->Close();
    client->Free();  // the cursor goes with its statement
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    EXPECT_FALSE(KuvTry([&] { statement->Execute(); }));
    EXPECT_EQ(KuvErrorCode(), 14231);
    // Freed while its context is still in the slot and before that local context goes out of
    // scope.
    session->FreeStatement(&statement);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
}

}  // namespace
}  // namespace kuv_engine_tests
