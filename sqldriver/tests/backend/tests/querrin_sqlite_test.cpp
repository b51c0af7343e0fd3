// kuvsql against querrin_sqlite: started through a test kuv.ini, the program launches and
// connects, and statements reach the engine.
#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_dir.h"

TEST(QuerrinSqlite, KuvsqlLaunchesItAndItsStatementsReachTheEngine) {
    quill::testing::TempDir dir;
    const std::string database = dir.path("t.db");
    dir.leave("t.db");
    ASSERT_EQ(quill::testing::run_command("sqlite3 '" + database + "' 'CREATE TABLE t (a INTEGER)'")
                  .status,
              0);
    dir.write("kuv.ini", "[default]\nDriver = SQLITE\nDatabase = " + database +
                             "\n[SQLITE]\nPath = " QUERRIN_SQLITE_PROGRAM "\n");
    dir.write("script.sql", "select a from t;");
    const std::string command = "cd " + dir.path() + " && KUV=" + dir.path() +
                                " QUILL_WAIT_SCALE=0.01 " KUVSQL_PROGRAM " script.sql 2>&1";
    const auto result = quill::testing::run_command(command);
    // The query parses and opens a transaction; preparing it is not supported yet, and neither
    // is executing the ROLLBACK that kuvsql tries when the disconnect is refused.
    EXPECT_EQ(result.output,
              "> select a from t\nSQLSTATE 0A000, code 2560: feature not supported\n"
              "SQLSTATE 25001, code 9473: disconnect while transaction is active\n"
              "SQLSTATE 0A000, code 2560: feature not supported\n"
              "SQLSTATE 25001, code 9473: disconnect while transaction is active\n");
    EXPECT_EQ(result.status, 1);
}
