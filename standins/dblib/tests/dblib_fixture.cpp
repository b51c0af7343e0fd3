// The fixture's handlers and helpers.
#include "standins/dblib/tests/dblib_fixture.h"

#include <filesystem>

#include "standins/dblib/conversions.h"

namespace dblib::testing {
namespace {

// The handlers get no pointer to the fixture, so the reports go to one list outside it, shared by
// all connections in order of arrival. SetUp empties it, and so do take_reports and take_numbers.
std::vector<Report> g_reports;

int record_error(DbProcess*, int severity, int number, int, const char* text, const char*) {
    // Errors of the library carry no state, so 0 is stored, and the last field tells them from
    // server messages. The answer DB_INT_CANCEL makes the failing call return to the test with its
    // failure code.
    g_reports.push_back({number, severity, 0, text == nullptr ? "" : text, false});
    return DB_INT_CANCEL;
}

int record_message(DbProcess*, DbInt number, int state, int severity, const char* text) {
    // Here state comes before severity in the parameters, while Report stores severity first.
    g_reports.push_back({number, severity, state, text == nullptr ? "" : text, true});
    return 0;
}

}  // namespace

void DblibTest::SetUp() {
    ASSERT_EQ(dbinit(), DB_SUCCEED);
    dberrhandle(record_error);
    dbmsghandle(record_message);
    // The timeout is set anew for each test because hold_write_lock lowers it to 1.
    ASSERT_EQ(dbsettime(30), DB_SUCCEED);
    g_reports.clear();
}

void DblibTest::TearDown() {
    // Connections are closed before the logins are freed and before the directory is scanned, so
    // journals are gone by then. The handlers are removed after closing, so reports made while
    // closing still reach the list.
    for (DbProcess* dbproc : connections_) dbclose(dbproc);
    for (DbLogin* login : logins_) dbfreelogin(login);
    dberrhandle(nullptr);
    dbmsghandle(nullptr);
    // The databases stay in their server directory; a journal left once every connection has
    // closed, or anything else, fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        if (entry.path().extension() == ".db") dir_.leave(entry.path().filename().string());
    }
}

DbProcess* DblibTest::open(const std::string& user) {
    DbLogin* login = dblogin();
    EXPECT_NE(login, nullptr);
    // The login is kept before the connection is tried, so it is freed even if dbopen fails. A
    // null connection is not kept, as TearDown closes each entry.
    logins_.push_back(login);
    EXPECT_EQ(dbsetlname(login, user.c_str(), DB_SET_USER), DB_SUCCEED);
    DbProcess* dbproc = dbopen(login, dir_.path().c_str());
    EXPECT_NE(dbproc, nullptr);
    if (dbproc != nullptr) connections_.push_back(dbproc);
    return dbproc;
}

std::string DblibTest::database_file(std::string_view name) const {
    return dir_.path(std::string(name) + ".db");
}

// Only the end of all results counts as success. On a failure, the results gathered before it stay
// in the caller's vector, which is appended to and never cleared.
bool DblibTest::run(DbProcess* dbproc, const std::string& batch, std::vector<ResultSet>* results) {
    if (dbcmd(dbproc, batch.c_str()) != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED) {
        return false;
    }
    for (;;) {
        const DbRetCode code = dbresults(dbproc);
        if (code == DB_NO_MORE_RESULTS) return true;
        if (code != DB_SUCCEED) return false;
        ResultSet result;
        result.count = dbcount(dbproc);
        for (int column = 1; column <= dbnumcols(dbproc); ++column) {
            result.types.push_back(dbcoltype(dbproc, column));
        }
        while (dbnextrow(dbproc) == DB_REG_ROW) {
            std::vector<std::string> row;
            for (int column = 1; column <= dbnumcols(dbproc); ++column) {
                row.push_back(column_text(dbproc, column));
            }
            result.rows.push_back(std::move(row));
        }
        if (results != nullptr) results->push_back(std::move(result));
    }
}

bool DblibTest::hold_write_lock(DbProcess* holder) {
    // The table is created before the transaction begins. The insert is then left uncommitted, so
    // the write lock stays held after the return, and other writers wait under the short timeout.
    return run(holder, "create table t (a int NULL)") && dbsettime(1) == DB_SUCCEED &&
           run(holder, "BEGIN TRAN insert into t values (1)");
}

bool DblibTest::start(DbProcess* dbproc, const std::string& batch) {
    // This stops at the first result without fetching a row, so the caller can bind columns or
    // read row by row.
    return dbcmd(dbproc, batch.c_str()) == DB_SUCCEED && dbsqlexec(dbproc) == DB_SUCCEED &&
           dbresults(dbproc) == DB_SUCCEED;
}

std::vector<std::vector<std::string>> DblibTest::rows(DbProcess* dbproc, const std::string& batch) {
    std::vector<ResultSet> results;
    // These checks do not end the test, since a fatal one cannot be used in a function that
    // returns a value; hence the empty return below when there is no result.
    EXPECT_TRUE(run(dbproc, batch, &results)) << batch;
    EXPECT_EQ(results.size(), 1u) << batch;
    return results.empty() ? std::vector<std::vector<std::string>>{} : results.front().rows;
}

std::vector<Report> DblibTest::take_reports() {
    return std::exchange(g_reports, {});
}

std::vector<int> DblibTest::take_numbers() {
    std::vector<int> numbers;
    for (const Report& report : take_reports()) numbers.push_back(report.number);
    return numbers;
}

std::string column_text(DbProcess* dbproc, int column) {
    const DbInt length = dbdatlen(dbproc, column);
    // An empty text has length 1 and appears as one blank, so it is not taken for a null.
    if (length == 0) return "NULL";
    return text_of(dbcoltype(dbproc, column), dbdata(dbproc, column), length);
}

}  // namespace dblib::testing
