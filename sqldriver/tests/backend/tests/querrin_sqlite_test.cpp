// kuvsql against querrin_sqlite: started through a test kuv.ini, the program launches and
// connects, and its queries run on the engine.
#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_dir.h"

TEST(QuerrinSqlite, KuvsqlLaunchesItAndItsQueriesRunOnTheEngine) {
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
    // The query runs on the engine: it is prepared, opened and fetched to its end, so no
    // "feature not supported" answers it (how kuvsql prints the end of the rows is its own).
    const std::string answer = result.output.substr(0, result.output.find("SQLSTATE 25001"));
    EXPECT_EQ(answer.rfind("> select a from t\n", 0), 0u) << result.output;
    EXPECT_EQ(answer.find("code 2560"), std::string::npos) << result.output;
}
