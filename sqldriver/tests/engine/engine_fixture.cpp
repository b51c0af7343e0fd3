// The engine tests' fixture: a database made by the sqlite3 tool and a client connected to it.
#include "engine_fixture.h"

#include <unistd.h>

#include <climits>

#include "sqldriver/tests/backend/sqlite_trace.h"
#include "testing/run_command.h"

namespace kuv_engine_tests {

// Sets up and tears down a private database for one engine test. The constructor remembers the old
// working directory and enters the temporary one; `database` has to be set before Sql, which puts
// it on the command line, and kuv.ini has to exist before the client connects. Lines queries
// through that client, while Sql goes round it.
EngineFixture::EngineFixture(const std::string& sql) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd)) previous_ = cwd;
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
    database = dir_.path("t.db");
    dir_.leave("t.db");
    Sql(sql);
    KuvSqliteClearTraces();  // the traces of earlier tests' back ends
    dir_.write("kuv.ini", "[test]\nDatabase = " + database + "\n");
    client = std::make_unique<EngineClient>("test");
    EXPECT_EQ(client->ConnectError(), 0);
}

EngineFixture::~EngineFixture() {
    // The client goes while its directory is still the working one.
    client.reset();
    if (!previous_.empty()) {
        EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
}

std::string EngineFixture::Sql(const std::string& sql) {
    // The script stands between double quotes, so its string literals need single ones.
    const auto result = quill::testing::run_command("sqlite3 '" + database + "' \"" + sql + "\"");
    EXPECT_EQ(result.status, 0) << sql;
    return result.output;
}

std::string Joined(const Row& row) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) line += "|";
        line += row[i] ? *row[i] : "NULL";
    }
    return line;
}

std::vector<std::string> EngineFixture::Lines(const std::string& sql) {
    const QueryResult result = client->Run(sql);
    if (result.error) return {"error " + std::to_string(result.error)};
    std::vector<std::string> lines;
    for (const Row& row : result.rows) lines.push_back(Joined(row));
    return lines;
}

}  // namespace kuv_engine_tests
