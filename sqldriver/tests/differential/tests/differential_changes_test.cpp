// Every data-change case file of sqldriver/tests/cases on PostgreSQL 15 and on our engine from
// the same fixture, with and without its indexes: the row counts, fetched rows and final
// contents of every table must agree. One test a file, all in one cluster.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/change_cases.h"
#include "sqldriver/tests/differential/change_runs.h"
#include "sqldriver/tests/differential/sqlite_fixture.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "testing/temp_dir.h"

namespace {

// The stems of the .changes files, which serve both as test names and to build the paths again.
// They are sorted because a directory is listed in no fixed order. A directory that cannot be read
// throws.
std::vector<std::string> change_file_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QUILL_CASES_DIR)) {
        if (entry.path().extension() == ".changes") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file that cannot be opened reads as an empty text, with no error.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tables a SQLite file holds, by name.
std::vector<std::string> tables_of(const std::string& file) {
    // A failed open or prepare leaves the list empty. SQLite usually gives a handle even when the
    // open fails, so both paths reach the close below.
    sqlite3* database = nullptr;
    std::vector<std::string> names;
    sqlite3_stmt* list = nullptr;
    if (sqlite3_open(file.c_str(), &database) == SQLITE_OK &&
        sqlite3_prepare_v2(database,
                           "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                           &list, nullptr) == SQLITE_OK) {
        while (sqlite3_step(list) == SQLITE_ROW) {
            // Copied at once, because SQLite's pointer is good just until the next step.
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        }
    }
    // Before the close, which SQLite refuses while a statement is open; on a null statement it
    // does nothing.
    sqlite3_finalize(list);
    sqlite3_close(database);
    return names;
}

// Each case runs twice, without and with the indexes, and each run loads both databases anew, so
// no change made by one run reaches the next.
class DifferentialChangesTest : public PostgresSuite<::testing::TestWithParam<std::string>> {
  protected:
    // A fresh SQLite file of `script`; empty, or what failed.
    std::string LoadSqlite(const std::string& file, const std::string& script) {
        // Tables left from the run before would make the script's CREATE TABLE fail; a file that
        // is not there is no error.
        std::filesystem::remove(file);
        sqlite3* database = nullptr;
        std::string failed;
        char* message = nullptr;
        if (sqlite3_open(file.c_str(), &database) != SQLITE_OK ||
            sqlite3_exec(database, kuv_differential::SqliteScript(script).c_str(), nullptr,
                         nullptr, &message) != SQLITE_OK) {
            // The message stays null when the open itself failed.
            failed = "SQLite refuses the fixture: " + std::string(message ? message : "");
        }
        sqlite3_free(message);
        sqlite3_close(database);
        return failed;
    }

    // A fresh PostgreSQL database "changes" of `script`; empty, or what failed.
    std::string LoadPostgres(const std::string& script) {
        // PostgreSQL does not drop a database while a session is connected to it, so a connection
        // left on "changes" by an earlier run would fail here.
        PostgresStatus status =
            Cluster().Execute("DROP DATABASE IF EXISTS changes; CREATE DATABASE changes;");
        // An empty sqlstate means success; the script runs just when the new database exists.
        if (status.sqlstate.empty()) status = Cluster().Execute(script, "changes");
        return status.sqlstate.empty() ? "" : "PostgreSQL refuses it: " + status.sqlstate;
    }

    quill::testing::TempDir dir_;
};

TEST_P(DifferentialChangesTest, EachCaseGivesPostgresRowCountsAndTables) {
    const std::string cases = QUILL_CASES_DIR;
    const kuv_differential::ChangeCaseFile file = kuv_differential::ParseChangeCaseFile(
        cases + "/" + GetParam() + ".changes", file_text(cases + "/" + GetParam() + ".changes"));
    // Without a case the loop below would compare nothing and the test would pass.
    ASSERT_FALSE(file.cases.empty());
    const std::string fixture = file_text(cases + "/fixtures/" + file.fixture + ".sql");
    const std::string indexes = file_text(cases + "/fixtures/" + file.fixture + ".indexes.sql");
    const std::string sqlite_file = dir_.path("changes.db");
    dir_.leave("changes.db");
    // The section name is the one handed to RunOnEngine below, and its Database entry is the file
    // LoadSqlite fills.
    dir_.write("kuv.ini", "[changes]\nDatabase = " + sqlite_file + "\n");
    // The directory, not the ini file. The 1 replaces the value an earlier test left, which names
    // that test's own directory.
    setenv("KUV", dir_.path().c_str(), 1);
    for (const kuv_differential::ChangeCase& c : file.cases) {
        // The added newline keeps the first index statement apart from a last fixture line that
        // has no line end.
        for (const std::string& script : {fixture, fixture + "\n" + indexes}) {
            SCOPED_TRACE(c.where + " " + c.name + (script == fixture ? "" : ", with indexes"));
            // A fixture that does not load ends the whole test here, while the comparison below
            // lets the later cases run.
            ASSERT_EQ(LoadSqlite(sqlite_file, script), "");
            ASSERT_EQ(LoadPostgres(script), "");
            // The SQLite list is used for both sides, so both report the same tables in the same
            // order.
            const std::vector<std::string> tables = tables_of(sqlite_file);
            EXPECT_EQ(kuv_differential::RunOnEngine("changes", sqlite_file, c, tables),
                      kuv_differential::RunOnPostgres(Cluster(), "changes", c, tables));
        }
    }
}

// The file stems become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, DifferentialChangesTest,
                         ::testing::ValuesIn(change_file_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
