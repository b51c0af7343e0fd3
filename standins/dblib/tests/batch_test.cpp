// Command batches and results: one result per statement, row counts, the command buffer across
// dbsqlexec and dbcancel, rows and their binary data, bound variables.
#include <cstring>

#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

using Batch = DblibTest;
using Rows = std::vector<std::vector<std::string>>;

// Statements are split by a newline, a space or a semicolon alike, and run stores one ResultSet
// for each, so index 0 is the create, 1 and 2 the inserts, 3 the update, 4 the select and 5 the
// delete.
TEST_F(Batch, EveryStatementGivesOneResult) {
    DbProcess* dbproc = open();
    std::vector<ResultSet> results;
    ASSERT_TRUE(run(dbproc,
                    "create table t (a int NULL, b varchar(10) NULL)\n"
                    "insert into t values (1, 'x') insert into t values (2, 'y');\n"
                    "update t set b = 'z' where a >= 1\n"
                    "select a, b from t order by a delete from t where a = 2",
                    &results));
    ASSERT_EQ(results.size(), 6u);
    EXPECT_TRUE(results[0].types.empty());
    EXPECT_EQ(results[1].count, 1);
    EXPECT_EQ(results[3].count, 2);
    // run reads dbcount straight after dbresults, before it fetches a row, and at that point a
    // select has no count yet.
    EXPECT_EQ(results[4].count, -1);
    // Both columns are nullable, but the result reports the plain type codes, not the
    // variable-size ones such as DB_TYPE_INTN.
    EXPECT_EQ(results[4].types, (std::vector<int>{DB_TYPE_INT, DB_TYPE_VARCHAR}));
    // The select comes before the delete in the batch, so it still sees the row with a = 2,
    // already changed by the update.
    EXPECT_EQ(results[4].rows, (Rows{{"1", "z"}, {"2", "z"}}));
    EXPECT_EQ(results[5].count, 1);
    EXPECT_EQ(dbresults(dbproc), DB_NO_MORE_RESULTS);
}

// dbsqlexec succeeds although the second statement cannot run; the error comes out of the
// dbresults call that reaches that statement. The create before it keeps its effect, as the later
// count on t shows, and the insert after it never runs, so the count is 0.
TEST_F(Batch, FailingStatementEndsTheBatchAtItsResult) {
    DbProcess* dbproc = open();
    ASSERT_EQ(
        dbcmd(dbproc, "create table t (a int NULL) select * from missing insert into t values (1)"),
        DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbresults(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbresults(dbproc), DB_FAIL);
    EXPECT_EQ(take_numbers(), std::vector<int>{208});
    EXPECT_EQ(dbresults(dbproc), DB_NO_MORE_RESULTS);
    EXPECT_EQ(rows(dbproc, "select count(*) from t"), (Rows{{"0"}}));
}

TEST_F(Batch, BufferIsKeptByCancelAndEmptiedByTheNextCommand) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a varchar(20) NULL)"));
    // A statement built in pieces around a parameter, with a cancel in between.
    ASSERT_EQ(dbcmd(dbproc, "insert into t values ("), DB_SUCCEED);
    // The quote is doubled inside the literal, so the three pieces join to insert into t values
    // ('it''s') and the stored text is it's.
    ASSERT_EQ(dbcmd(dbproc, "'it''s'"), DB_SUCCEED);
    ASSERT_EQ(dbcancel(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbcmd(dbproc, ")"), DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbresults(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbcount(dbproc), 1);
    // Executing again sends the same buffer; a dbcmd after dbsqlexec starts a new one.
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    // The second execution has added its row although its result was never asked for. The select
    // starts a fresh buffer because it follows dbsqlexec; otherwise it would be appended to the
    // insert.
    EXPECT_EQ(rows(dbproc, "select a from t"), (Rows{{"it's"}, {"it's"}}));
}

TEST_F(Batch, NewBatchDiscardsPartlyReadResults) {
    DbProcess* dbproc = open();
    // Two rows are needed so that one is still unread after the single dbnextrow below.
    ASSERT_TRUE(run(
        dbproc, "create table t (a int NULL) insert into t values (1) insert into t values (2)"));
    // The result of this batch is left wholly unread, while the next one is left in the middle of
    // its first select with a second select pending.
    ASSERT_EQ(dbcmd(dbproc, "use master"), DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbcmd(dbproc, "select a from t select a from t"), DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbresults(dbproc), DB_SUCCEED);
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    // No dbcancel: the next batch runs anyway.
    EXPECT_EQ(rows(dbproc, "select USER_NAME()"), (Rows{{"KUV"}}));
    // The message of the use statement arrives although its result was skipped, and discarding the
    // unread rows adds no report of its own.
    EXPECT_EQ(take_numbers(), std::vector<int>{5701});  // "Changed database context", severity 0
}

TEST_F(Batch, RowsThenNoMoreRows) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL) insert into t values (7)"));
    ASSERT_EQ(dbcmd(dbproc, "select a from t"), DB_SUCCEED);
    ASSERT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    // The column count is already known after dbsqlexec, before dbresults has moved to the result.
    EXPECT_EQ(dbnumcols(dbproc), 1);
    ASSERT_EQ(dbresults(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbcoltype(dbproc, 1), DB_TYPE_INT);  // before the first row
    EXPECT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    DbInt value = 0;
    ASSERT_EQ(dbdatlen(dbproc, 1), 4);
    // A destination length of -1 is accepted for a fixed-size target; the return value is the
    // number of bytes written, 4 for an int.
    ASSERT_EQ(dbconvert(dbproc, DB_TYPE_INT, dbdata(dbproc, 1), 4, DB_TYPE_INT,
                        reinterpret_cast<DbByte*>(&value), -1),
              4);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(dbnextrow(dbproc), DB_NO_MORE_ROWS);
    // Reading past the end is repeatable: the answer stays the same here, and also after dbresults
    // has reported that no results are left.
    EXPECT_EQ(dbnextrow(dbproc), DB_NO_MORE_ROWS);
    EXPECT_EQ(dbresults(dbproc), DB_NO_MORE_RESULTS);
    EXPECT_EQ(dbnextrow(dbproc), DB_NO_MORE_ROWS);
    // Column numbers out of range are reported, not read.
    EXPECT_EQ(dbcoltype(dbproc, 2), -1);
    EXPECT_EQ(take_numbers(), std::vector<int>{DB_ERR_COLUMN});
}

// Length 0 is the mark of a null, and column_text relies on it. An empty varchar or varbinary
// therefore has to come back with one byte.
TEST_F(Batch, NullHasLengthZeroAndEmptyTextDoesNot) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table t (v varchar(5) NULL, c char(3) NULL, b varbinary(4) NULL) "
                    "insert into t values ('', 'a', 0x) insert into t values (NULL, NULL, NULL)"));
    ASSERT_TRUE(start(dbproc, "select v, c, b from t"));
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    EXPECT_EQ(dbdatlen(dbproc, 1), 1);  // one blank, as servers send
    EXPECT_EQ(std::memcmp(dbdata(dbproc, 1), " ", 1), 0);
    EXPECT_EQ(dbdatlen(dbproc, 2), 3);  // char(3) is padded
    EXPECT_EQ(std::memcmp(dbdata(dbproc, 2), "a  ", 3), 0);
    EXPECT_EQ(dbdatlen(dbproc, 3), 1);
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    // A null char(3) is not padded like a value would be: its length is 0 and its data pointer is
    // null, as for the other types.
    for (int column = 1; column <= 3; ++column) {
        EXPECT_EQ(dbdatlen(dbproc, column), 0);
        EXPECT_EQ(dbdata(dbproc, column), nullptr);
    }
}

TEST_F(Batch, BoundVariablesAreFilledAtEveryRow) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc,
                    "create table t (name varchar(40) NULL, n smallint NULL, k tinyint NULL) "
                    "insert into t values ('a-rather-long-column-name-of-40-letters', 300, 9) "
                    "insert into t values (NULL, NULL, NULL)"));
    ASSERT_TRUE(start(dbproc, "select name, n, k from t"));
    char name[32];
    // Starting values that match no expected one show whether a row really wrote the variable.
    DbInt number = -1;
    DbByte tiny = 0xEE;
    // 31 characters and the terminating zero exactly fill name[32]; a larger length would let a
    // long value run past the array.
    ASSERT_EQ(dbbind(dbproc, 1, DB_BIND_NTSTRING, 31, reinterpret_cast<DbByte*>(name)), DB_SUCCEED);
    ASSERT_EQ(dbbind(dbproc, 2, DB_BIND_INT, 0, reinterpret_cast<DbByte*>(&number)), DB_SUCCEED);
    ASSERT_EQ(dbbind(dbproc, 3, DB_BIND_TINY, 0, &tiny), DB_SUCCEED);
    // A varchar column cannot be bound to an int. The refusal leaves the earlier bindings in
    // force, since the next row still fills name from column 1 and number from column 2.
    EXPECT_EQ(dbbind(dbproc, 1, DB_BIND_INT, 0, reinterpret_cast<DbByte*>(&number)), DB_FAIL);
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    EXPECT_STREQ(name, "a-rather-long-column-name-of-40");  // at most 31 bytes
    EXPECT_EQ(number, 300);
    EXPECT_EQ(tiny, 9);
    ASSERT_EQ(dbnextrow(dbproc), DB_REG_ROW);
    // A null overwrites the previous row's values with an empty string and zeros, so a bound
    // variable alone cannot tell null from 0.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(tiny, 0);
    EXPECT_EQ(take_numbers(), std::vector<int>{DB_ERR_CONVERSION});
}

TEST_F(Batch, ConnectionsHaveTheirOwnCurrentDatabase) {
    DbProcess* first = open();
    DbProcess* second = open();
    // The use takes effect within its own batch: t is created in other, which is why the second
    // connection, still in master, does not find it.
    ASSERT_TRUE(run(first, "create database other use other create table t (a int NULL)"));
    EXPECT_EQ(rows(first, "select DB_NAME()"), (Rows{{"other"}}));
    EXPECT_EQ(rows(second, "select DB_NAME()"), (Rows{{"master"}}));
    EXPECT_FALSE(run(second, "select * from t"));
    EXPECT_TRUE(run(second, "select * from other..t select * from other.KUV.t"));
    // A database is kept in a file named after it, so a name holding a path must not be followed.
    // A well-formed unknown name gives 911, while ../master is refused as a syntax error, 102.
    EXPECT_FALSE(run(second, "use nowhere"));
    EXPECT_FALSE(run(second, "use ../master"));
    EXPECT_EQ(take_numbers(), (std::vector<int>{5701, 208, 911, 102}));
}

}  // namespace
}  // namespace dblib::testing
