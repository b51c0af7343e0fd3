// Dynamic parameters become literals in the text sent, and a lock held past the time-out gives
// 40981 and 40983, reopening the server connection when even the cancel fails.
#include <cstring>
#include <memory>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/timestamp.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"
#include "testing/recorded_sleeps.h"

namespace sqlsrv_testing {
namespace {
using Strings = std::vector<std::string>;
using Values = std::vector<std::shared_ptr<CKuvValue>>;

// Built from the marker's address and size, so that it is taken whole whatever bytes it holds.
const std::string kMarker(kKuvSqlSrvMarker, kKuvSqlSrvMarkerSize);

// Autocommit is on so that a change is in the database file as soon as its statement ends, where
// the sqlite3 tool reads it from outside the connection. The two rows, 5 and 6, let a test see
// whether an update also hit the row it did not name.
class Parameters : public SqlSrvTest {
  protected:
    void SetUp() override {
        WriteServerIni("AUTOCOMMIT = ON\n");
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(Run("create table t (id int NULL, a int NULL, s varchar(20) NULL, "
                      "b varbinary(4) NULL, d datetime NULL)",
                      kKuvStatementCreateTable),
                  0);
        ASSERT_EQ(Run("insert into t (id, a) values (5, 10)", kKuvStatementInsert), 0);
        ASSERT_EQ(Run("insert into t (id, a) values (6, 20)", kKuvStatementInsert), 0);
    }
    // Runs `text` (with "?" for the markers) with `values`, stored in the value area's items, or
    // when `as_sent` referred to by items holding a NULL of their type; the command sent, and the
    // code.
    std::pair<std::string, EKuvErrorCode> Bound(
        std::string text, const Values& values,
        std::int32_t statement = kKuvStatementUpdateSearched, bool as_sent = false) {
        // Each "?" is replaced, even one inside quotes, so the texts passed here may hold it only
        // where a marker is meant. The search begins at the front each time and would never end if
        // the marker itself held a "?".
        for (std::size_t at = text.find('?'); at != std::string::npos; at = text.find('?')) {
            text.replace(at, 1, kMarker);
        }
        // Drops the areas of the call before, so that a case without values has no value area at
        // all.
        context.DeleteAreas();
        if (!values.empty()) context.CreateValueArea(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            CKuvParamMessage* item = context.ValueAreaItem(static_cast<int>(i));
            item->SetValue(values[i].get());
            if (!as_sent) continue;
            // The item keeps its type but its own value is now NULL, and the real one can be
            // reached only through the reference. Binding the wrong one of the two would show as
            // NULL in the text sent.
            item->Value()->SetNull();
            item->SetReference(values[i].get());
        }
        dblib_trace_start();
        const EKuvErrorCode raised = Run(text.c_str(), statement);
        // The references point to values the caller owns, which may be gone before the areas are
        // next deleted, so they are taken out of the items here.
        for (std::size_t i = 0; as_sent && i < values.size(); ++i) {
            context.ValueAreaItem(static_cast<int>(i))->SetReference(nullptr);
        }
        const Strings sent = Commands(dblib_trace_stop());
        TakeConditions();
        // An empty string stands for no command sent, which is how the refused cases are
        // recognised.
        return {sent.empty() ? "" : sent.back(), raised};
    }
};

std::shared_ptr<CKuvValue> Integer(std::int32_t n) {
    auto value = std::make_shared<CKuvInteger>();
    value->SetLong(n);
    return value;
}

std::shared_ptr<CKuvValue> Text(const char* text) {
    // Varying and 20 long, to match the column s it is written to.
    auto value = std::make_shared<CKuvCharString>(20);
    value->SetVarying();
    value->SetText(text, static_cast<int>(std::strlen(text)));
    return value;
}

TEST_F(Parameters, EachTypeHasItsLiteral) {
    // Never given a text, so it stays NULL and must be sent as the bare word without quotes.
    auto null_text = std::make_shared<CKuvCharString>(5);
    // 16 bits are four hexadecimal digits, so "0AFF" fills the value and goes out as 0x0AFF.
    auto bits = std::make_shared<CKuvBitString>(16);
    bits->SetText("0AFF", 4);
    auto stamp = std::make_shared<CKuvTimestamp>(3);
    // 30.5 seconds at a precision of 3 digits is written as 30.500.
    stamp->SetFields(1995, 6, 8, 10, 15, 30.5);
    // A date has no time of day. Its literal has the same form as a timestamp's, with 00:00:00.000
    // filled in.
    auto date = std::make_shared<CKuvDate>();
    date->SetFields(1995, 6, 8);
    // The case "a-?" is why negative numbers get brackets: put in bare, -1 would give "a--1",
    // where "--" starts a comment that swallows the where clause. With brackets, row 5 becomes
    // 10-(-1) = 11.
    const struct {
        const char* text;
        Values values;
        const char* sent;
    } cases[] = {
        {"update t set s = ? where id = 5",
         {Text("it's")},
         "update t set s = 'it''s' where id = 5"},
        {"update t set s = ? where id = 6", {null_text}, "update t set s = NULL where id = 6"},
        {"update t set a = a-? where id = ?",
         {Integer(-1), Integer(5)},
         "update t set a = a-(-1) where id = 5"},
        {"update t set b = ? where id = 5", {bits}, "update t set b = 0x0AFF where id = 5"},
        {"update t set d = ? where id = 5",
         {stamp},
         "update t set d = '19950608 10:15:30.500' where id = 5"},
        {"update t set d = ? where id = 6",
         {date},
         "update t set d = '19950608 00:00:00.000' where id = 6"},
    };
    for (const auto& c : cases) {
        const auto [sent, raised] = Bound(c.text, c.values);
        EXPECT_EQ(raised, 0) << c.text;
        EXPECT_EQ(sent, c.sent);
    }
    // Y-? with -1 changed the one row it names, not every row behind a comment.
    EXPECT_EQ(Sqlite("master", "select id, a, s, hex(b), d from t order by id"),
              "5|11|it's|0AFF|1995-06-08 10:15:30.500\n6|20|||1995-06-08 00:00:00.000\n");
}

// A client of the service sends its values with the request: each is the item's reference, over
// the type the check-prepare described in the item (a NULL value), and it is what the text is
// given.
TEST_F(Parameters, AValueSentWithTheRequestIsBoundInPlaceOfTheDescribedType) {
    const auto [sent, raised] = Bound("update t set a = ? where id = ?",
                                      {Integer(7), Integer(5)}, kKuvStatementUpdateSearched, true);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(sent, "update t set a = 7 where id = 5");
    EXPECT_EQ(Sqlite("master", "select id, a from t order by id"), "5|7\n6|20\n");
}

TEST_F(Parameters, MismatchedCountsAndValuesWithoutALiteralAreRefused) {
    // The one value here that is refused for its type and not for its count.
    auto interval = std::make_shared<CKuvDayTimeInterval>(3);  // DAY
    interval->SetLong(2);
    // The first three cases differ in count: fewer values than markers, more values than markers,
    // and a value for a text without markers. In the last the count is right, and the other code
    // shows that the value was refused.
    const struct {
        const char* text;
        Values values;
        EKuvErrorCode raised;
    } cases[] = {
        {"update t set a = ? where id = ?", {Integer(1)}, 1793},
        {"update t set a = ?", {Integer(1), Integer(2)}, 1793},
        {"update t set a = 1", {Integer(1)}, 1793},
        {"update t set a = ?", {interval}, 2560},
    };
    for (const auto& c : cases) {
        const auto [sent, raised] = Bound(c.text, c.values);
        EXPECT_EQ(raised, c.raised) << c.text;
        EXPECT_EQ(sent, "") << "nothing sent for " << c.text;
        // A refusal must leave no command pending, as the following cases run on the same
        // connection.
        EXPECT_FALSE(connection->CommandActive());
    }
    // Three of the four texts have no where clause and would have changed both rows had they been
    // run.
    EXPECT_EQ(Sqlite("master", "select a from t order by id"), "10\n20\n");
}

// Two processes on one server compete for a lock: the connection under test, made by the driver,
// and holder, opened straight through the client library so that the driver does not know of it.
class TimeOut : public SqlSrvTest {
  protected:
    // A connection with TIMEOUT 1 and autocommit off, current in database "other", which has
    // written a row to master's table t in its open transaction, while `holder` holds a write
    // lock on "other".
    void SetUp() override {
        WriteServerIni("TIMEOUT = 1\n");
        ASSERT_EQ(Connect(), 0);
        ASSERT_EQ(Run("create database other", 0), 0);
        ASSERT_EQ(Run("create table t (a int NULL)", kKuvStatementCreateTable), 0);
        ASSERT_EQ(Run("other", kKuvStatementSetCatalog), 0);
        ASSERT_EQ(Run("create table u (a int NULL)", kKuvStatementCreateTable), 0);
        context.SetBackendData(nullptr);  // the holder's reports are not the connection's
        login = dblogin();
        dbsetlname(login, "holder", DB_SET_USER);
        holder = dbopen(login, Server().c_str());
        ASSERT_NE(holder, nullptr);
        // BEGIN TRAN is not followed by a commit, so the lock on "other" lasts until TearDown
        // closes the holder.
        dbcmd(holder, "use other BEGIN TRAN insert into u values (9)");
        ASSERT_EQ(dbsqlexec(holder), DB_SUCCEED);
        // Goes through the results of the whole batch, so that nothing of it is left pending on
        // the holder.
        while (dbresults(holder) == DB_SUCCEED) {
        }
        context.SetBackendData(connection);
        // Writes to master while current in "other": the change goes to a database the holder has
        // not locked, succeeds, and leaves work in the open transaction whose fate the tests can
        // follow.
        ASSERT_EQ(Run("insert into master..t values (1)", kKuvStatementInsert), 0);
        TakeConditions();
    }
    void TearDown() override {
        // Cleared first, for the same reason as in SetUp: what the holder reports while closing
        // must not be put down to the connection.
        context.SetBackendData(nullptr);
        dbclose(holder);
        dbfreelogin(login);
    }
    DbLogin* login = nullptr;
    DbProcess* holder = nullptr;
};

TEST_F(TimeOut, ALockPastTheTimeOutGives40981And40983) {
    {
        quill::testing::RecordedSleeps waits;
        EXPECT_EQ(Run("insert into u values (2)", kKuvStatementInsert), 40983);
        // TIMEOUT is in seconds, so the waits recorded for TIMEOUT = 1 must add up to 1000 ms.
        EXPECT_EQ(waits.total_ms(), 1000u);
    }
    EXPECT_EQ(TakeConditions(), (Strings{"file was locked during the timeout period",
                                         "Table is locked by another cursor"}));
    EXPECT_TRUE(connection->TransactionOpen()) << "the cancel keeps the transaction";
    EXPECT_FALSE(connection->CommandActive());
    // The transaction survived the cancel and can still be rolled back, which removes the row
    // written to master's table t.
    EXPECT_EQ(connection->Rollback(), 1);
    EXPECT_EQ(Sqlite("master", "select count(*) from t"), "0\n");
    // Nothing of the time-out is left over for the next failure.
    EXPECT_EQ(Run("select * from nowhere", kKuvStatementCursorSpec), 52992);
    EXPECT_EQ(TakeConditions(),
              Strings{"Invalid object name 'nowhere'. (Number 208, State 1, Severity 16)"});
}

TEST_F(TimeOut, WhenTheCancelFailsTooTheConnectionIsReopened) {
    dblib_trace_start();
    {
        // The cancel after the time-out fails.
        quill::testing::RecordedSleeps waits(
            [](const auto&) { dblib_fail_next(DbFailPoint::kCancel); });
        EXPECT_EQ(Run("insert into u values (2)", kKuvStatementInsert), 40983);
    }
    const Strings sent = Commands(dblib_trace_stop());
    // Oldest first: the lost transaction is reported before the two conditions that a time-out
    // gives in the other case as well. The code raised is also the same, so only the extra
    // condition tells the caller that earlier work is gone.
    EXPECT_EQ(TakeConditions(),
              (Strings{"Transaction rolled back: the server connection was reopened",
                       "file was locked during the timeout period",
                       "Table is locked by another cursor"}));
    // A new login starts in master, so the reopen has to switch to the database that was current
    // before.
    EXPECT_EQ(sent.back(), "use [other]");
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_FALSE(connection->TransactionOpen());
    EXPECT_FALSE(connection->Fatal());
    // Starts at -1 so that the 0 checked below must come from GetInfo.
    std::int32_t open = -1;
    connection->GetInfo(1, &open);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(Sqlite("master", "select count(*) from t"), "0\n") << "rolled back by the reopen";
    // The reopened connection works, in the database it was in.
    EXPECT_EQ(Run("select a from u", kKuvStatementCursorSpec), 0);
    // Autocommit is off, so the transaction is ended explicitly. The statement code alone says
    // what to do, and the text may be empty.
    EXPECT_EQ(Run("", kKuvStatementRollback), 0);
}

TEST_F(TimeOut, AReopenThatFailsLeavesTheConnectionFatal) {
    {
        // Both failures are set during the wait: the failed cancel forces a reopen, and the failed
        // open then makes that reopen fail.
        quill::testing::RecordedSleeps waits([](const auto&) {
            dblib_fail_next(DbFailPoint::kCancel);
            dblib_fail_next(DbFailPoint::kOpen);
        });
        // The code is that of the failed open. The two lock conditions of the other tests do not
        // appear, since the reopen comes before they are recorded.
        EXPECT_EQ(Run("insert into u values (2)", kKuvStatementInsert), 52992);
    }
    EXPECT_EQ(TakeConditions(), Strings{"Can not connect to SQL Server"});
    EXPECT_TRUE(connection->Fatal());
    EXPECT_EQ(Run("select 1", kKuvStatementCursorSpec), 52992);
    EXPECT_EQ(TakeConditions(), Strings{"Previous fatal error. Can not operate"});
    CKuvConnectionBase* handle = connection;
    // A transaction was open when the time-out came, yet the disconnect is not refused as it is on
    // a working connection, so a fatal connection can still be given up.
    EXPECT_EQ(RaisedBy([&] { driver.Disconnect(&handle); }), 0);
    connection = nullptr;
}

}  // namespace
}  // namespace sqlsrv_testing
