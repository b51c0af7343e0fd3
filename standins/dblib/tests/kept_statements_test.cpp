// Statements the store keeps by their text: a text run again after the schema changed sees the
// new schema, a kept statement holds no read snapshot, the same text twice in one batch runs
// twice, and texts past the cache's capacity still run.
#include "standins/dblib/store.h"
#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class KeptStatements : public DblibTest {};

TEST_F(KeptStatements, ATextRunAgainSeesTheSchemaAsItIsNow) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL)"));
    ASSERT_TRUE(run(dbproc, "insert into t values (1)"));
    EXPECT_EQ(rows(dbproc, "select * from t"), (Rows{{"1"}}));
    ASSERT_TRUE(run(dbproc, "drop table t"));
    EXPECT_FALSE(run(dbproc, "insert into t values (1)"));
    EXPECT_EQ(take_numbers(), std::vector<int>{208});
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL, b varchar(5) NULL)"));
    EXPECT_FALSE(run(dbproc, "insert into t values (1)"));  // the column count no longer agrees
    EXPECT_EQ(take_numbers(), std::vector<int>{213});
    ASSERT_TRUE(run(dbproc, "insert into t (a) values (1)"));
    EXPECT_EQ(rows(dbproc, "select * from t"), (Rows{{"1", "NULL"}}));
}

TEST_F(KeptStatements, AKeptQueryHoldsNoSnapshotOfTheStore) {
    DbProcess* reader = open();
    DbProcess* writer = open();
    ASSERT_TRUE(run(reader, "create table t (a int NULL) insert into t values (1)"));
    ASSERT_TRUE(run(reader, "insert into t values (2)"));
    // Left after its first row, then cancelled: the statement goes back to the cache.
    ASSERT_TRUE(start(reader, "select a from t"));
    ASSERT_EQ(dbnextrow(reader), DB_REG_ROW);
    ASSERT_EQ(dbcancel(reader), DB_SUCCEED);
    ASSERT_TRUE(run(writer, "insert into t values (3)"));
    EXPECT_EQ(rows(reader, "select count(*) from t"), (Rows{{"3"}}));
    EXPECT_EQ(rows(reader, "select a from t"), (Rows{{"1"}, {"2"}, {"3"}}));
}

TEST_F(KeptStatements, OneTextTwiceInABatchAndMoreTextsThanTheCacheHolds) {
    DbProcess* dbproc = open();
    ASSERT_TRUE(run(dbproc, "create table t (a int NULL)"));
    std::vector<ResultSet> results;
    ASSERT_TRUE(run(dbproc, "insert into t values (1) insert into t values (1)", &results));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].count, 1);
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i <= StoreStatementCache::kCapacity; ++i) {
            const std::string value = std::to_string(i);
            EXPECT_EQ(rows(dbproc, "select count(*) + " + value + " from t"),
                      (Rows{{std::to_string(i + 2)}}));
        }
    }
}

}  // namespace
}  // namespace dblib::testing
