// The Transact-SQL that the road sends to the server, read by an independent parser: every
// statement of the kuvsql examples and end-to-end scripts runs in process through the driver
// entry over the SQL Server back end and the DB-Library stand-in, whose call trace gives every
// text sent; sqlglot's "tsql" dialect must read each of them but the kinds listed here, and
// must still fail on those. Statements the road refuses send nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "standins/dblib/dblib.h"
#include "standins/host/kuvsql/sql_script.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// The texts sqlglot 10.6 cannot read: the back end's catalogue procedure calls, which
// Transact-SQL writes without EXEC.
const std::regex kUnreadable(R"(^sp_\w+ .*)");

std::vector<std::string> SentTexts(const std::vector<std::string>& trace) {
    static const std::regex sent(R"re(^dbf?cmd\("(.*)"\) = 1$)re");
    std::vector<std::string> texts;
    std::smatch text;
    for (const std::string& call : trace) {
        if (std::regex_match(call, text, sent)) texts.push_back(text[1].str());
    }
    return texts;
}

TEST(SentTransactSql, TheIndependentParserReadsAllButTheCatalogueProcedureCalls) {
    quill::testing::TempDir dir;
    dir.write("kuv.ini", "[road]\nAUTOCOMMIT = ON\nSERVER = " + dir.path("server") + "\n");
    dir.leave("server");
    setenv("KUV", dir.path().c_str(), 1);
    std::vector<std::string> statements;
    for (const std::string& script : {std::string(KUVSQL_EXAMPLES) + "/tables.sql",
                                      std::string(KUVSQL_EXAMPLES) + "/queries.sql",
                                      std::string(KUVSQL_EXAMPLES) + "/cursors.sql",
                                      std::string(KUVSQL_EXAMPLES) + "/transactions.sql",
                                      std::string(KUVSQL_EXAMPLES) + "/errors.sql",
                                      std::string(KUVSQL_CASES) + "/queries.sql"}) {
        const auto read = quill::testing::run_command("cat '" + script + "'");
        for (const KuvScriptStatement& statement : KuvSplitStatements(read.output)) {
            if (statement.text.front() != '\\') statements.push_back(statement.text);
        }
    }
    dblib_trace_start();
    {
        kuv_engine_client::EngineClient client("road", KuvShippedParts(), "dbo");
        ASSERT_EQ(client.ConnectError(), 0);
        for (const std::string& statement : statements) {
            if (client.Prepare(statement) != 0) continue;  // refused before anything is sent
            if (client.ColumnNames().empty()) {
                client.Execute();
            } else {
                client.Run(statement);
            }
        }
    }
    std::string readable, unreadable;
    int unreadable_count = 0;
    for (const std::string& text : SentTexts(dblib_trace_stop())) {
        const bool unread = std::regex_match(text, kUnreadable);
        (unread ? unreadable : readable) += text + "\n";
        unreadable_count += unread ? 1 : 0;
    }
    unsetenv("KUV");
    ASSERT_FALSE(readable.empty());
    // A statement the dialect refuses (the CHECK constraint of errors.sql) sends nothing.
    EXPECT_EQ(readable.find("CHECKED"), std::string::npos) << readable;
    EXPECT_EQ(quill::testing::read_as_transact_sql(dir.write("readable.txt", readable)).output,
              "done\n")
        << readable;
    EXPECT_EQ(quill::testing::unread_as_transact_sql(dir.write("unreadable.txt", unreadable)),
              unreadable_count);
}

}  // namespace
