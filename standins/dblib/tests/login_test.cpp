// Logging in: the sequence the back end runs, users recorded in the server's databases, the
// server directory, and refused logins.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "standins/dblib/tests/dblib_fixture.h"

namespace dblib::testing {
namespace {

using Login = DblibTest;

// Runs `text` the way the back end's login does: one batch, one result, the first row read.
std::string first_value(DbProcess* dbproc, const char* text, bool& had_row) {
    // Expectations and not asserts, since GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a string.
    EXPECT_EQ(dbcmd(dbproc, text), DB_SUCCEED);
    EXPECT_EQ(dbsqlexec(dbproc), DB_SUCCEED);
    EXPECT_EQ(dbresults(dbproc), DB_SUCCEED);
    // had_row tells a result without rows from a row whose value is empty; both return an empty
    // string.
    had_row = dbnextrow(dbproc) == DB_REG_ROW;
    // The value is copied by its reported length, not up to a terminating null, and before
    // dbcancel gives up the row that dbdata points into.
    const std::string value = had_row
                                  ? std::string(reinterpret_cast<const char*>(dbdata(dbproc, 1)),
                                                static_cast<std::size_t>(dbdatlen(dbproc, 1)))
                                  : std::string{};
    // Drops whatever is unread, so the connection is ready for the next text.
    EXPECT_EQ(dbcancel(dbproc), DB_SUCCEED);
    return value;
}

TEST_F(Login, BackEndSequenceFindsUserAndDatabase) {
    // Tracing starts before the login is filled in, because the checks below look for the
    // dbsetlname calls as well as the batches.
    dblib_trace_start();
    ASSERT_EQ(dbsettime(30), DB_SUCCEED);
    DbLogin* login = dblogin();
    ASSERT_NE(login, nullptr);
    logins_.push_back(login);
    EXPECT_EQ(dbsetlname(login, "KUV_Driver", DB_SET_APPLICATION), DB_SUCCEED);
    EXPECT_EQ(dbsetlname(login, "Kuv", DB_SET_USER), DB_SUCCEED);
    EXPECT_EQ(dbsetlname(login, "secret-word", DB_SET_PASSWORD), DB_SUCCEED);
    EXPECT_EQ(dbsetlname(login, "us_english", DB_SET_LANGUAGE), DB_SUCCEED);
    DbProcess* dbproc = dbopen(login, dir_.path().c_str());
    ASSERT_NE(dbproc, nullptr);
    connections_.push_back(dbproc);

    bool had_row = false;
    // The returned text is ignored here; only the absence of a row matters.
    first_value(dbproc, "sp_tables SCHEMATA, INFORMATION_SCHEMA", had_row);
    EXPECT_FALSE(had_row);  // no INFORMATION_SCHEMA views yet
    EXPECT_EQ(first_value(dbproc, "select USER_NAME()", had_row), "Kuv");
    EXPECT_TRUE(had_row);
    EXPECT_EQ(first_value(dbproc, "select DB_NAME()", had_row), "master");
    const std::vector<std::string> trace = dblib_trace_stop();

    // The password is never written out: not in the trace, not in the database file.
    for (const std::string& call : trace) EXPECT_EQ(call.find("secret-word"), std::string::npos);
    // Shows that the password call was traced, with its value masked. Without this and the next
    // check, an empty trace would pass the search for the password.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "dbsetlname(\"***\", 3) = 1"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "dbcmd(\"select DB_NAME()\") = 1"),
              trace.end());
    // The connection is still open, so files that exist beside the database only while it is in
    // use are searched too.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        std::ifstream file(entry.path(), std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole file is read, null
        // bytes included.
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(bytes.find("secret-word"), std::string::npos) << entry.path();
    }
    EXPECT_TRUE(take_reports().empty());
}

// Ids follow the order of first login: public and dbo hold 0 and 1, KUV gets 2, and
// INFORMATION_SCHEMA gets 3 because "kuv" adds no row. The stored name keeps the spelling of the
// first login.
TEST_F(Login, UsersAreRecordedOncePerDatabase) {
    DbProcess* first = open("KUV");
    DbProcess* second = open("kuv");  // the same user: names compare case-blind
    DbProcess* other = open("INFORMATION_SCHEMA");
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(rows(first, "select name, uid, gid from sysusers order by uid"),
              (std::vector<std::vector<std::string>>{{"public", "0", "0"},
                                                     {"dbo", "1", "0"},
                                                     {"KUV", "2", "0"},
                                                     {"INFORMATION_SCHEMA", "3", "0"}}));
    // The name belongs to the connection: this one reports its own user although KUV logged in
    // first.
    EXPECT_EQ(rows(other, "SELECT USER_NAME()"),
              (std::vector<std::vector<std::string>>{{"INFORMATION_SCHEMA"}}));
}

TEST_F(Login, ServerDirectoryIsCreatedPrivate) {
    DbLogin* login = dblogin();
    logins_.push_back(login);
    ASSERT_EQ(dbsetlname(login, "KUV", DB_SET_USER), DB_SUCCEED);
    // Neither servers nor main exists yet, so dbopen has to create both levels; the checks below
    // use forward slashes for the same path.
    const std::string server = dir_.path() + "\\servers\\main";  // either separator
    DbProcess* dbproc = dbopen(login, server.c_str());
    ASSERT_NE(dbproc, nullptr);
    connections_.push_back(dbproc);
    struct stat status {};
    ASSERT_EQ(stat((dir_.path() + "/servers/main").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries; 0700 leaves access to the owner
    // alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/servers/main/master.db"));
    // The fixture accepts only database files in its directory at the end, so the extra
    // subdirectory has to be named as expected.
    dir_.leave("servers");
}

TEST_F(Login, RefusedLoginsReportWithoutConnection) {
    DbLogin* login = dblogin();
    logins_.push_back(login);
    EXPECT_EQ(dbopen(login, dir_.path().c_str()), nullptr);  // no user name
    // The pair fixes the limit on both sides: 31 characters are refused and 30 accepted. The
    // accepted name also means that the next dbopen can fail only over its path.
    EXPECT_EQ(dbsetlname(login, std::string(31, 'u').c_str(), DB_SET_USER), DB_FAIL);
    EXPECT_EQ(dbsetlname(login, std::string(30, 'u').c_str(), DB_SET_USER), DB_SUCCEED);
    const std::string file = dir_.write("plain-file", "x");
    EXPECT_EQ(dbopen(login, file.c_str()), nullptr);  // not a directory
    // Three refusals but two numbers: the missing user and the plain file are reported, while the
    // name that is too long gives only DB_FAIL.
    EXPECT_EQ(take_numbers(), (std::vector<int>{DB_ERR_ARGUMENT, DB_ERR_OPEN}));
}

}  // namespace
}  // namespace dblib::testing
