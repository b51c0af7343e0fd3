// kuvsql end to end over two environments served by the test back end, each its own process
// over its own SQLite file: through the first, on the engine, queries of a table of the second
// named with a link name (alone, joined with local tables, under set functions) give the rows
// the sqlite3 tool reads from the other file and PostgreSQL's for the same data. A link name's
// password appears in no reply, condition or line of either server's log (each server writes
// its log into the directory QUERRIN_SQLITE_LOG_DIR names when it stops); a second login to
// the same server is refused with 2052; without --engine the statement is refused with 40987;
// changes of the linked table are refused with 9476.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "sqldriver/tests/support/postgres_suite.h"
#include "standins/host/kuvsql/tests/kuvsql_transcript.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr const char* kPassword = "s3cr/et";

std::string ReadCase(const std::string& name) {
    std::ifstream in(std::string(KUVSQL_CASES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `statement` without its link names: the query as it reads on one server.
std::string Unlinked(std::string statement) {
    for (std::size_t at = statement.find('@'); at != std::string::npos; at = statement.find('@')) {
        std::size_t end = at + 1;
        if (statement[end] == '"') {
            end = statement.find('"', end + 1) + 1;
        } else {
            while (end < statement.size() &&
                   std::isalnum(static_cast<unsigned char>(statement[end])))
                ++end;
        }
        statement.erase(at, end - at);
    }
    return statement;
}

class KuvsqlLinkedTables : public PostgresSuite<> {
  protected:
    void SetUp() override {
        PostgresSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        static bool loaded = false;  // into the suite's one cluster
        if (!loaded) {
            ASSERT_EQ(Cluster().Execute(ReadCase("linked_local.sql")).sqlstate, "");
            ASSERT_EQ(Cluster().Execute(ReadCase("linked_other.sql")).sqlstate, "");
            loaded = true;
        }
        // The second server is the same program under another name, so that it runs as a
        // process of its own.
        std::filesystem::create_symlink(QUERRIN_SQLITE_PROGRAM, dir_.path("querrin_other"));
        dir_.write("kuv.ini",
                   "[KUV]\nDebug = Yes\n[main]\nDriver = SQLITE\nDatabase = " + dir_.path("main.db") +
                       "\n[OTHER]\nDriver = SQLITE_OTHER\nDatabase = " + dir_.path("other.db") +
                       "\n[SQLITE]\nPath = " + QUERRIN_SQLITE_PROGRAM +
                       "\n[SQLITE_OTHER]\nPath = " + dir_.path("querrin_other") + "\n");
        MakeDatabase("main.db", "linked_local.sql");
        MakeDatabase("other.db", "linked_other.sql");
        std::filesystem::create_directory(dir_.path("logs"));
        for (const char* name :
             {"kuv.ini", "querrin_other", "main.db", "other.db", "load.sql", "logs"})
            dir_.leave(name);
    }
    void MakeDatabase(const std::string& file, const std::string& script) {
        const std::string sql = dir_.write("load.sql", ReadCase(script));
        const auto made =
            quill::testing::run_command("sqlite3 '" + dir_.path(file) + "' < '" + sql + "'");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    // kuvsql's output for the script `name` in environment main.
    std::string RunKuvsql(const std::string& name, bool engine) {
        return quill::testing::run_command(
                   "cd " + dir_.path() + " && KUV=" + dir_.path() + " QUERRIN_SQLITE_LOG_DIR=" +
                   dir_.path("logs") + " QUILL_WAIT_SCALE=0.01 " KUVSQL_PROGRAM " --env main --user kuv" +
                   (engine ? " --engine " : " ") + std::string(KUVSQL_CASES) + "/" + name + " 2>&1")
            .output;
    }
    // The rows the sqlite3 tool reads for `query` from the other server's file.
    std::vector<std::string> Sqlite3Rows(const std::string& query) {
        std::istringstream out(quill::testing::run_command("sqlite3 -nullvalue NULL '" +
                                                           dir_.path("other.db") + "' \"" + query +
                                                           "\"")
                                   .output);
        std::vector<std::string> rows;
        for (std::string line; std::getline(out, line);) rows.push_back(line);
        return rows;
    }
    // The lines of the log of each server named in `servers`, by server, once each has stopped
    // and written its log; fails the test when one has not within a minute.
    std::map<std::string, std::vector<std::string>> ServerLogs(
        const std::vector<std::string>& servers) {
        std::map<std::string, std::vector<std::string>> logs;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (logs.size() < servers.size() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (const auto& entry : std::filesystem::directory_iterator(dir_.path("logs"))) {
                const std::string file = entry.path().filename().string();
                if (entry.path().extension() != ".log") continue;
                std::ifstream in(entry.path());
                std::vector<std::string>& lines = logs[file.substr(0, file.find('.'))];
                lines.clear();
                for (std::string line; std::getline(in, line);) lines.push_back(line);
            }
        }
        for (const std::string& server : servers) {
            EXPECT_TRUE(logs.count(server)) << server << " wrote no log";
        }
        return logs;
    }
    std::vector<std::string> PostgresRowsOf(const std::string& query) {
        const PostgresRows expected = Cluster().QueryRows(query);
        EXPECT_EQ(expected.sqlstate, "") << query;
        std::vector<std::string> rows;
        for (const auto& row : expected.rows) {
            std::string joined;
            for (std::size_t i = 0; i < row.size(); ++i)
                joined += (i ? "|" : "") + row[i].value_or("NULL");
            rows.push_back(joined);
        }
        return rows;
    }

    quill::testing::TempDir dir_;
};

TEST_F(KuvsqlLinkedTables, QueriesOfTheOtherServersTableGiveItsRows) {
    const std::string transcript = RunKuvsql("linked.sql", true);
    const std::vector<KuvsqlBlock> blocks = KuvsqlBlocks(transcript);
    ASSERT_EQ(blocks.size(), 7u) << transcript;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        const KuvsqlBlock& block = blocks[i];
        SCOPED_TRACE(block.statement);
        ASSERT_FALSE(block.lines.empty());
        ASSERT_EQ(block.lines.back().rfind("(", 0), 0u) << transcript;  // a table of rows
        const std::vector<std::string> rows = KuvsqlTableRows(block.lines);
        const std::string query = Unlinked(block.statement);
        EXPECT_EQ(rows, PostgresRowsOf(query));
        if (block.statement.find("SHIPMENTS") == std::string::npos) {
            EXPECT_EQ(rows, Sqlite3Rows(query));
        }
    }
    // Another login to the server already connected.
    const KuvsqlBlock& refused = blocks.back();
    ASSERT_FALSE(refused.lines.empty());
    EXPECT_NE(refused.lines.front().find("code 2052"), std::string::npos) << transcript;
    // The password is in no reply and no condition (the statements' echo aside).
    for (const KuvsqlBlock& block : blocks) {
        for (const std::string& line : block.lines) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find("guess"), std::string::npos) << line;
        }
    }
    // Nor in the logs of the two servers, which may name the user; each has its line of the
    // start, so the log read is the one written.
    for (const auto& [server, lines] : ServerLogs({"querrin_sqlite", "querrin_other"})) {
        SCOPED_TRACE(server);
        EXPECT_NE(std::find(lines.begin(), lines.end(), server + ": serving"), lines.end());
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find("guess"), std::string::npos) << line;
        }
    }
}

// Only statements made for the engine reach linked servers.
TEST_F(KuvsqlLinkedTables, APlainPrepareIsRefusedWith40987) {
    const std::string transcript = RunKuvsql("linked.sql", false);
    const std::vector<KuvsqlBlock> blocks = KuvsqlBlocks(transcript);
    ASSERT_FALSE(blocks.empty()) << transcript;
    bool refused = false;
    for (const std::string& line : blocks.front().lines) {
        refused = refused || line.find("code 40987") != std::string::npos;
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }
    EXPECT_TRUE(refused) << transcript;
}

// INSERT, UPDATE and DELETE of the linked table are refused as changes of a read-only table,
// and the other server's file is left as it was.
TEST_F(KuvsqlLinkedTables, ChangesOfTheLinkedTableAreRefusedWith9476) {
    const std::vector<KuvsqlBlock> blocks = KuvsqlBlocks(RunKuvsql("linked_changes.sql", true));
    ASSERT_EQ(blocks.size(), 3u);
    for (const KuvsqlBlock& block : blocks) {
        SCOPED_TRACE(block.statement);
        ASSERT_FALSE(block.lines.empty());
        EXPECT_NE(block.lines.front().find("SQLSTATE 25004, code 9476"), std::string::npos);
    }
    EXPECT_EQ(Sqlite3Rows("SELECT COUNT(*), SUM(WEIGHT) FROM PARTS"),
              std::vector<std::string>{"7|91"});
}

}  // namespace
