// Prepared statements and cursors: the context-counter check, SET CATALOG and SET SCHEMA
// targets, the single-row SELECT, and the fetch orientations of forward and scrollable cursors.
#include <algorithm>
#include <memory>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/sqlserver/sqlsrv_cursor.h"
#include "sqldriver/sqlserver/sqlsrv_statement.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/integer.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {
using Strings = std::vector<std::string>;

// Each test starts with an empty table t of one nullable integer column, on a connection with
// autocommit on. Statements and cursors made by the helpers are not freed by them.
class Statements : public SqlSrvTest {
  protected:
    void SetUp() override {
        WriteServerIni("AUTOCOMMIT = ON\n");
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(Run("create table t (a int NULL)", kKuvStatementCreateTable), 0);
        // Drops what the set-up reported, so that the condition lists compared in a test hold only
        // its own.
        TakeConditions();
    }
    // Row i holds i * 10, so a fetched value names its row: "20" is row 2. Fill(0) leaves the
    // table as it is. A failed ASSERT here ends only Fill, not the test that called it.
    void Fill(int rows) {
        for (int i = 1; i <= rows; ++i) {
            const std::string insert = "insert into t values (" + std::to_string(i * 10) + ")";
            ASSERT_EQ(Run(insert.c_str(), kKuvStatementInsert), 0);
        }
    }
    // A statement of the connection prepared from `text` under statement `code`.
    CKuvSqlSrvStatement* Prepared(const char* text, std::int32_t code) {
        CKuvStatementBase* made = nullptr;
        EXPECT_EQ(connection->AllocateStatement(&made), 1);
        // Stays set in the context after the return. A test that prepares one of these statements
        // again must first set the code it wants.
        context.SetStatementCode(code);
        const CKuvUcStr source(text);
        EXPECT_EQ(RaisedBy([&] { made->Prepare(&source); }), 0);
        // An unchecked downcast, which relies on this connection allocating statements of exactly
        // this class.
        return static_cast<CKuvSqlSrvStatement*>(made);
    }
    // A cursor over "select a from t" (of `statement` when given) with the row area of one
    // integer.
    CKuvSqlSrvCursor* Cursor(int scroll, CKuvSqlSrvStatement* statement = nullptr) {
        if (!statement) statement = Prepared("select a from t", kKuvStatementCursorSpec);
        // The row area refers to a member of the fixture, which lives as long as the test does.
        Describe({&integer_});
        CKuvCursorBase* cursor = nullptr;
        EXPECT_EQ(statement->AllocateCursor(&cursor, nullptr, scroll, 0), 1);
        return static_cast<CKuvSqlSrvCursor*>(cursor);
    }
    EKuvErrorCode Execute(CKuvSqlSrvStatement* statement) {
        return RaisedBy([&] { statement->Execute(); });
    }
    std::int32_t Info(CKuvSqlSrvCursor* cursor, std::int32_t item) {
        // A start value that no test expects, so an item GetInfo leaves unwritten shows up as -9.
        std::int32_t value = -9;
        cursor->GetInfo(item, &value);
        return value;
    }

    CKuvInteger integer_;
};

TEST_F(Statements, ThePreparedContextAndItsExceptions) {
    // All five are prepared before the schema changes below, so each carries the old context when
    // it is executed.
    CKuvSqlSrvStatement* insert = Prepared("insert into t values (1)", kKuvStatementInsert);
    CKuvSqlSrvStatement* commit = Prepared("", kKuvStatementCommit);
    CKuvSqlSrvStatement* rollback = Prepared("", kKuvStatementRollback);
    CKuvSqlSrvStatement* set_transaction = Prepared("", kKuvStatementSetTransaction);
    CKuvSqlSrvStatement* set_schema = Prepared("", kKuvStatementSetSchema);
    EXPECT_EQ(Run("bob", kKuvStatementSetSchema), 0);  // the current schema changes
    EXPECT_EQ(Execute(insert), 52992);
    EXPECT_EQ(TakeConditions(),
              Strings{"Statement has been prepared with another current schema or catalog"});
    // Ending a transaction does not depend on the current schema, so commit and rollback run
    // although their context is out of date.
    EXPECT_EQ(Execute(commit), 0);
    EXPECT_EQ(Execute(rollback), 0);
    // The code equals that of the refused insert above; only the condition text shows that this
    // statement was ignored for another reason.
    EXPECT_EQ(Execute(set_transaction), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"SET TRANSACTION statement is ignored"});
    // SET SCHEMA takes its target from parameter 1: none, NULL, a value.
    context.DeleteAreas();
    // With no value area at all the target is empty and nothing is raised. A NULL value, tried
    // next, raises at execution instead.
    EXPECT_EQ(set_schema->TargetFromParameter(), "");
    context.CreateValueArea(1);
    CKuvCharString name(10);
    name.SetVarying();
    name.SetNull();
    context.ValueAreaItem(0)->SetValue(&name);
    EXPECT_EQ(Execute(set_schema), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"Catalog name or schema name is NULL"});
    name.SetText("alice", 5);
    context.ValueAreaItem(0)->SetValue(&name);
    EXPECT_EQ(set_schema->TargetFromParameter(), "alice");
    EXPECT_EQ(Execute(set_schema), 0);
    EXPECT_EQ(connection->CurrentSchema().Length(), 0) << "back to the user's own schema";
    // Prepared again, the statement runs under the new counter.
    context.DeleteAreas();
    // The context still carries the SET SCHEMA code from the calls above, so the insert code has
    // to be put back before preparing.
    context.SetStatementCode(kKuvStatementInsert);
    const CKuvUcStr text("insert into t values (2)");
    ASSERT_EQ(insert->Prepare(&text), 1);
    EXPECT_EQ(Execute(insert), 0);
    // The 1 is absent: the execution refused above wrote no row.
    EXPECT_EQ(Sqlite("master", "select a from t"), "2\n");
    // Only a query gets a cursor.
    CKuvCursorBase* cursor = nullptr;
    EXPECT_EQ(RaisedBy([&] { insert->AllocateCursor(&cursor, nullptr, 0, 0); }), 1797);
    // FreeStatement clears the pointer it is given, which is this base class copy. `insert` keeps
    // the old address and must not be used afterwards.
    CKuvStatementBase* statement = insert;
    EXPECT_EQ(connection->FreeStatement(&statement), 1);
    EXPECT_EQ(statement, nullptr);
}

TEST_F(Statements, PrepareAgainDeletesTheCursors) {
    Fill(2);
    CKuvSqlSrvStatement* statement = Prepared("select a from t", kKuvStatementCursorSpec);
    CKuvSqlSrvCursor* cursor = Cursor(1, statement);
    ASSERT_EQ(RaisedBy([&] { cursor->Open(); }), 0);
    // One of two rows is read, so the result is still pending when the statement is prepared
    // again. From then on `cursor` points to a deleted object.
    ASSERT_EQ(RaisedBy([&] { cursor->Fetch(kKuvFetchNext, 0); }), 0);
    EXPECT_TRUE(connection->ResultPending());
    const CKuvUcStr text("select a from t");
    ASSERT_EQ(statement->Prepare(&text), 1);
    EXPECT_FALSE(connection->ResultPending()) << "the open cursor was closed and deleted";
    EXPECT_EQ(Run("insert into t values (3)", kKuvStatementInsert), 0);
}

TEST_F(Statements, SingleRowSelect) {
    Describe({&integer_});
    CKuvSqlSrvStatement* select = Prepared("select a from t", kKuvStatementSelectInto);
    CKuvSqlSrvStatement* insert = Prepared("insert into t values (5)", kKuvStatementInsert);
    // The table is still empty, and a single-row select without a row raises 515, the code a
    // cursor gives at its end.
    EXPECT_EQ(Execute(select), 515);
    EXPECT_EQ(TakeCodes(), std::vector<EKuvErrorCode>{515});
    EXPECT_FALSE(connection->ResultPending()) << "the result is cancelled";
    EXPECT_EQ(Execute(insert), 0) << "a statement runs after it";
    EXPECT_EQ(Execute(select), 0);
    EXPECT_EQ(RowText(0), "5");
    EXPECT_EQ(Run("insert into t values (7)", kKuvStatementInsert), 0);
    Describe({&integer_});
    // The table now holds 5 and 7. A second row raises 8448, but the first row's value has been
    // delivered by then.
    EXPECT_EQ(Execute(select), 8448);
    EXPECT_EQ(RowText(0), "5") << "the first row's values";
    EXPECT_EQ(TakeCodes(), std::vector<EKuvErrorCode>{8448});
    EXPECT_EQ(Execute(insert), 0) << "the rest was cancelled";
}

TEST_F(Statements, ForwardCursor) {
    Fill(2);
    CKuvSqlSrvCursor* cursor = Cursor(0);
    // Items 2 and 5 change as the cursor runs: item 2 goes from 0 to 1 with Open, and item 5 is 0
    // while closed, 1 before the first row, 4 on a row and 2 after the last. Item 4 is 0 here and
    // 1 for a scrollable cursor.
    EXPECT_EQ(Info(cursor, 2), 0);
    EXPECT_EQ(Info(cursor, 4), 0);
    EXPECT_EQ(Info(cursor, 5), 0);
    ASSERT_EQ(RaisedBy([&] { cursor->Open(); }), 0);
    EXPECT_EQ(Info(cursor, 2), 1);
    EXPECT_EQ(Info(cursor, 5), 1);
    // Every orientation but NEXT, and the values 0 and 7 outside the range, are refused without
    // moving the cursor: the NEXT that follows still gives the first row, 10.
    for (std::int32_t orientation : {2, 3, 4, 5, 6, 0, 7}) {
        EXPECT_EQ(RaisedBy([&] { cursor->Fetch(orientation, 1); }), 8710) << orientation;
    }
    TakeCodes();
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(kKuvFetchNext, 0); }), 0);
    EXPECT_EQ(RowText(0), "10");
    EXPECT_EQ(Info(cursor, 5), 4);
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(kKuvFetchNext, 0); }), 0);
    EXPECT_EQ(RowText(0), "20");
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(kKuvFetchNext, 0); }), 515);
    EXPECT_EQ(Info(cursor, 5), 2);
    // Without a request context in the thread's slot a fetch raises 40979. The slot is filled
    // again at once, before the cursor is closed.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    EXPECT_EQ(RaisedBy([&] { cursor->Fetch(kKuvFetchNext, 0); }), 40979);
    KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
    EXPECT_EQ(cursor->Close(), 1);
    EXPECT_EQ(Info(cursor, 5), 0);
    EXPECT_FALSE(connection->ResultPending());
}

struct Step {
    std::int32_t orientation;
    std::int32_t offset;
    EKuvErrorCode raised;
    const char* row;     // the row area's value after a fetch that gives a row
    // 1 is before the first row, 2 after the last, 4 on a row.
    std::int32_t where;  // GetInfo item 5 afterwards
    // Rows already read are kept, so going back to them costs no call. Finding the end costs one
    // more call than there are rows: LAST over three rows takes 4.
    int reads;           // dbnextrow calls of the step
};

TEST_F(Statements, ScrollableCursorOrientations) {
    // Traced for three rows: ABSOLUTE 2 reads two and gives 20; ABSOLUTE -1 reads the third and
    // the end, 2 calls, and gives 30; ABSOLUTE -3 is row 3 - 3 + 1 = 1, so 10 with no call. A
    // failed move still sets the position: -4 ends before the first row, 10 after the last. NEXT
    // past the last row raises 515, PRIOR from the first 516, and on an empty table both NEXT and
    // FIRST raise 512.
    const struct {
        int rows;
        std::vector<Step> steps;
    } cases[] = {
        {0, {{1, 0, 512, "", 1, 1}, {3, 0, 512, "", 1, 0}, {4, 0, 512, "", 1, 0}, {5, 1, 512, "", 1, 0}}},
        {1, {{1, 0, 0, "10", 4, 1}, {1, 0, 515, "", 2, 1}, {1, 0, 515, "", 2, 0}, {2, 0, 0, "10", 4, 0}}},
        {1, {{6, -1, 512, "", 1, 0}, {5, 2, 512, "", 2, 2}, {6, -1, 0, "10", 4, 0}}},
        // LAST first reads all three, FIRST afterwards none.
        {3, {{4, 0, 0, "30", 4, 4}, {3, 0, 0, "10", 4, 0}, {1, 0, 0, "20", 4, 0}}},
        {3, {{4, 0, 0, "30", 4, 4}, {1, 0, 515, "", 2, 0}, {2, 0, 0, "30", 4, 0}}},
        {3, {{1, 0, 0, "10", 4, 1}, {2, 0, 516, "", 1, 0}, {1, 0, 0, "10", 4, 0}}},
        // ABSOLUTE 0 and out of range; a negative offset counts from the end.
        {3, {{5, 0, 512, "", 1, 0}, {5, 10, 512, "", 2, 4}, {1, 0, 515, "", 2, 0}}},
        {3, {{5, 2, 0, "20", 4, 2}, {5, -1, 0, "30", 4, 2}, {5, -3, 0, "10", 4, 0}}},
        {3, {{5, -4, 512, "", 1, 4}, {1, 0, 0, "10", 4, 0}}},
        // RELATIVE from before the first row, from a row, and after the last row.
        {3, {{6, 2, 0, "20", 4, 2}, {6, 1, 0, "30", 4, 1}, {6, -2, 0, "10", 4, 0}}},
        {3, {{4, 0, 0, "30", 4, 4}, {1, 0, 515, "", 2, 0}, {6, -1, 0, "30", 4, 0}}},
        {3, {{4, 0, 0, "30", 4, 4}, {1, 0, 515, "", 2, 0}, {6, 3, 512, "", 2, 0}}},
        {3, {{6, 5, 512, "", 2, 4}, {2, 0, 0, "30", 4, 0}}},
        {3, {{6, 0, 512, "", 1, 0}, {7, 1, 8710, "", 1, 0}, {0, 1, 8710, "", 1, 0}}},
    };
    for (const auto& c : cases) {
        // Each case needs exactly its own number of rows, so those of the case before are removed
        // first.
        ASSERT_EQ(Run("delete from t", kKuvStatementDeleteSearched), 0);
        Fill(c.rows);
        CKuvSqlSrvCursor* cursor = Cursor(1);
        EXPECT_EQ(Info(cursor, 4), 1);
        ASSERT_EQ(RaisedBy([&] { cursor->Open(); }), 0);
        int number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("rows " + std::to_string(c.rows) + ", step " + std::to_string(++number));
            // The trace covers the fetch alone, so calls made by Open or Close are not counted
            // among the step's reads.
            dblib_trace_start();
            EXPECT_EQ(RaisedBy([&] { cursor->Fetch(step.orientation, step.offset); }),
                      step.raised);
            const Strings trace = dblib_trace_stop();
            EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                                    [](const std::string& call) {
                                        return call.rfind("dbnextrow(", 0) == 0;
                                    }),
                      step.reads);
            if (step.raised == 0) {
                EXPECT_EQ(RowText(0), step.row);
            }
            // Checked after failed fetches as well, because the next step starts from the position
            // they leave.
            EXPECT_EQ(Info(cursor, 5), step.where);
            TakeCodes();
        }
        // Some cases stop with rows unread. Closing discards the result, so that the next DELETE
        // finds none pending.
        cursor->Close();
    }
}

// 120 columns of 256 characters, packed as 16-bit characters: more than the 61,436 bytes of one
// chunk of the result table's pool.
TEST_F(Statements, ScrollableCursorOverRowsWiderThanAPoolChunk) {
    // 120 * 256 characters * 2 bytes make 61,440 bytes, just four more than a chunk holds. Fewer
    // or narrower columns would fit into one chunk, and the test would no longer reach the case it
    // is for.
    constexpr int kColumns = 120;
    std::string create = "create table w (", select = "select ", values;
    for (int i = 0; i < kColumns; ++i) {
        const std::string name = "c" + std::to_string(i);
        create += (i ? ", " : "") + name + " varchar(256)";
        select += (i ? ", " : "") + name;
        // Column i is filled with one letter, chosen by i % 26: c0 holds a's, and c119 holds p's,
        // as 119 % 26 is 15.
        values += std::string(i ? ", " : "") + "'" + std::string(256, static_cast<char>('a' + i % 26)) + "'";
    }
    ASSERT_EQ(Run((create + ")").c_str(), kKuvStatementCreateTable), 0);
    for (int row = 0; row < 3; ++row) {
        ASSERT_EQ(Run(("insert into w values (" + values + ")").c_str(), kKuvStatementInsert), 0);
    }
    CKuvSqlSrvStatement* statement = Prepared((select + " from w").c_str(), kKuvStatementCursorSpec);
    CKuvCharString type(256);
    type.SetVarying();
    // All 120 entries point to the one `type`, which must live until the last fetch.
    Describe(std::vector<const CKuvValue*>(kColumns, &type));
    CKuvCursorBase* cursor = nullptr;
    ASSERT_EQ(statement->AllocateCursor(&cursor, nullptr, 1, 0), 1);
    ASSERT_EQ(RaisedBy([&] { cursor->Open(); }), 0);
    // LAST reads the whole result; the other three return to kept rows, ending on the first. The
    // rows are alike, so this checks that wide rows come back whole, not which row it is.
    for (std::int32_t orientation : {kKuvFetchLast, kKuvFetchFirst, kKuvFetchNext, kKuvFetchPrior}) {
        ASSERT_EQ(RaisedBy([&] { cursor->Fetch(orientation, 0); }), 0) << orientation;
        EXPECT_EQ(RowText(119), std::string(256, 'p'));
        EXPECT_EQ(RowText(0), std::string(256, 'a'));
    }
}

}  // namespace
}  // namespace sqlsrv_testing
