// The login: the calls it makes and the texts it gives them, the settings of kuv.ini, the
// fixed-size fields, failures that leave no connection, and the password kept out of sight.
#include <algorithm>

#include "sqldriver/runtime/raise.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {

using Login = SqlSrvTest;

// Compares whole trace entries, arguments and result included, so a call made with another value
// or ending in another result does not count as found.
bool Contains(const std::vector<std::string>& trace, const std::string& call) {
    return std::find(trace.begin(), trace.end(), call) != trace.end();
}

// The whole trace is compared as one list, so a call that is added, missing or out of order fails
// the test just as a changed argument does.
TEST_F(Login, CallsAndTextsOfTheLogin) {
    // LANGUAGE shows in the trace as the dbsetlname call with code 6. AUTOCOMMIT makes no call of
    // its own and shows only in what GetInfo answers for item 0.
    WriteServerIni("AUTOCOMMIT = ON\nLANGUAGE = us_english\n");
    dblib_trace_start();
    ASSERT_EQ(Connect("alice", "s3cret"), 0);
    const std::vector<std::string> trace = dblib_trace_stop();
    // In DB-Library a dbnextrow result of -1 is a row and -2 the end of the rows. The first
    // command therefore gives no row, and the next two give one each, with the lengths 5 and 6 of
    // "alice" and "master". Each command ends in a dbcancel, so that nothing of it is pending when
    // the next one is sent.
    const std::vector<std::string> expected = {
        "dbsettime(30) = 1",
        "dblogin()",
        "dbsetlname(\"KUV_Driver\", 4) = 1",
        "dbsetlname(\"alice\", 2) = 1",
        "dbsetlname(\"***\", 3) = 1",
        "dbsetlname(\"us_english\", 6) = 1",
        "dbopen(\"" + Server() + "\")",
        "dbcmd(\"sp_tables SCHEMATA, INFORMATION_SCHEMA\") = 1",
        "dbsqlexec() = 1",
        "dbresults() = 1",
        "dbnextrow() = -2",
        "dbcancel() = 1",
        "dbcmd(\"select USER_NAME()\") = 1",
        "dbsqlexec() = 1",
        "dbresults() = 1",
        "dbnextrow() = -1",
        "dbdatlen(1) = 5",
        "dbdata(1)",
        "dbcancel() = 1",
        "dbcmd(\"select DB_NAME()\") = 1",
        "dbsqlexec() = 1",
        "dbresults() = 1",
        "dbnextrow() = -1",
        "dbdatlen(1) = 6",
        "dbdata(1)",
        "dbcancel() = 1",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_STREQ(connection->UserName(), "alice");
    EXPECT_STREQ(connection->CurrentDatabase(), "master");
    EXPECT_EQ(context.BackendData(), connection);
    EXPECT_EQ(driver.First(), connection);
    EXPECT_TRUE(TakeConditions().empty()) << "the login's messages are dropped";

    // The first mask has its top bit set and does not fit a signed 32-bit integer as written,
    // hence the cast before it is compared with the signed answer.
    const std::pair<std::int32_t, std::int32_t> items[] = {
        {0, static_cast<std::int32_t>(0xE7181C0F)},
        {1, 0},
        {8, 463870},
        {9, 463870},
        {10, 1},
        {2, 0},
        {99, 0}};
    for (const auto& [item, value] : items) {
        // Starts at a value that no item has, so that an answer of 0 must have been written by
        // GetInfo. Item 99 is answered in this way too.
        std::int32_t answer = -5;
        EXPECT_EQ(connection->GetInfo(item, &answer), 1);
        EXPECT_EQ(answer, value) << item;
    }
    CKuvUcStr identification;
    driver.Identify(&identification);
    EXPECT_EQ(Native(identification), "KUV-130130000-SQLSRV-0001-SQL2-Velmoran SQL-Server driver");
}

TEST_F(Login, SettingsOfTheSection) {
    // Besides plain values, the cases cover odd ones: "on" counts like "ON" but "YES" does not,
    // extra blanks before 12 are skipped, a TIMEOUT that is no number gives the same 30 as none,
    // and an empty LANGUAGE makes no call.
    const struct {
        const char* entries;
        int autocommit;
        const char* timeout_call;
        const char* language_call;  // null: no language set
    } cases[] = {
        {"AUTOCOMMIT = on\n", 1, "dbsettime(30) = 1", nullptr},
        {"AUTOCOMMIT = ON\nTIMEOUT = 12\n", 1, "dbsettime(12) = 1", nullptr},
        {"AUTOCOMMIT = YES\nTIMEOUT =  12\n", 0, "dbsettime(12) = 1", nullptr},
        {"TIMEOUT = x\n", 0, "dbsettime(30) = 1", nullptr},
        {"LANGUAGE =\n", 0, "dbsettime(30) = 1", nullptr},
        {"LANGUAGE = deutsch\n", 0, "dbsettime(30) = 1", "dbsetlname(\"deutsch\", 6) = 1"},
    };
    for (const auto& c : cases) {
        WriteServerIni(c.entries);
        dblib_trace_start();
        ASSERT_EQ(Connect(), 0) << c.entries;
        const std::vector<std::string> trace = dblib_trace_stop();
        EXPECT_EQ(connection->Autocommit(), c.autocommit) << c.entries;
        std::int32_t mask = 0;
        connection->GetInfo(0, &mask);
        // The capability is the reverse of the setting: with autocommit on, the bit for explicit
        // transactions is absent from the mask.
        EXPECT_EQ(mask & kKuvCapExplicitTransactions,
                  c.autocommit ? 0 : kKuvCapExplicitTransactions);
        EXPECT_TRUE(Contains(trace, c.timeout_call)) << c.entries;
        // Searches for the code 6 and not for a name, so a language set where none is expected is
        // noticed whatever its text is.
        const bool language = std::any_of(trace.begin(), trace.end(), [](const std::string& call) {
            return call.find(", 6) = ") != std::string::npos;
        });
        EXPECT_EQ(language, c.language_call != nullptr) << c.entries;
        if (c.language_call) {
            EXPECT_TRUE(Contains(trace, c.language_call)) << c.entries;
        }
        EXPECT_FALSE(Contains(trace, "dbsetlname(\"***\", 3) = 1")) << "empty password not set";
        // Each case needs a login of its own, because the settings are looked at during Connect.
        driver.CloseAll();
    }
}

TEST_F(Login, WithoutServerOrSectionTheDefaultDirectoryIsUsed) {
    // The stand-in's default directory is under XDG_DATA_HOME.
    const std::string data = dir_.path("data");
    dir_.leave("data");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Only [other] exists while Connect asks for [test]. The ON written here must have no effect,
    // which the Autocommit check at the end proves.
    dir_.write("kuv.ini", "[other]\nAUTOCOMMIT = ON\n");
    dblib_trace_start();
    // Not an ASSERT: that would return at once on failure and leave XDG_DATA_HOME set for the
    // tests that run later in the same process.
    EXPECT_EQ(Connect(), 0);
    const std::vector<std::string> trace = dblib_trace_stop();
    unsetenv("XDG_DATA_HOME");
    EXPECT_TRUE(Contains(trace, "dbopen(\"\")"));
    EXPECT_TRUE(Contains(trace, "dbsettime(30) = 1"));
    EXPECT_EQ(connection->Autocommit(), 0);
}

TEST_F(Login, FixedFieldsRefuseWhatDoesNotFitBeforeAnyCall) {
    // Thirty characters is the longest user name and password accepted. The first case logs in
    // with both at that length, and later ones add a single character to be refused.
    const std::string thirty(30, 'u');
    // The server name is not held to that limit: this one has more than 150 characters and must
    // reach dbopen uncut.
    const std::string long_server = Server() + "/" + std::string(150, 'd');
    dir_.leave("server");
    // An empty user name is refused like one of 31 characters. An empty password is no error, as
    // other tests here log in with one.
    const struct {
        std::string user;
        std::string password;
        std::string entries;
        EKuvErrorCode code;
        std::vector<std::string> conditions;
    } cases[] = {
        {thirty, std::string(30, 'p'), "SERVER = " + long_server + "\n", 0, {}},
        {"", "", "", 52992, {"Invalid user name"}},
        {thirty + "u", "", "", 52992, {"Invalid user name"}},
        {"bob", std::string(31, 'p'), "", 10240, {"invalid authorization specification"}},
        {"bob",
         "",
         "LANGUAGE = " + std::string(31, 'l') + "\n",
         40967,
         {"invalid environment parameter in KUV.INI"}},
    };
    for (const auto& c : cases) {
        // A case without entries gets the test's server. The LANGUAGE case has no SERVER line,
        // which does not matter because it is refused before anything is opened.
        WriteIni(c.entries.empty() ? "SERVER = " + Server() + "\n" : c.entries);
        dblib_trace_start();
        EXPECT_EQ(Connect(c.user.c_str(), c.password.c_str()), c.code) << c.user;
        const std::vector<std::string> trace = dblib_trace_stop();
        EXPECT_EQ(TakeConditions(), c.conditions) << c.user;
        if (c.code == 0) {
            EXPECT_STREQ(connection->UserName(), thirty.c_str());
            EXPECT_TRUE(Contains(trace, "dbopen(\"" + long_server + "\")")) << "kept whole";
            driver.CloseAll();
        } else {
            // Not even dbsettime, the first call of a normal login, may appear: the lengths are
            // checked ahead of it.
            EXPECT_TRUE(trace.empty()) << "no call made for " << c.user;
            EXPECT_EQ(driver.First(), nullptr);
        }
    }
}

TEST_F(Login, FailedCallsLeaveNoConnectionAndTheContextAsBefore) {
    WriteServerIni();
    // The address of a local variable is a value nothing else can have, so finding it again shows
    // that a failed login put the old pointer back and did not just clear it.
    int earlier = 0;
    context.SetBackendData(&earlier);
    // The cases fail one step later each time: the login record, the opening, and the first
    // command run on the opened process.
    const std::pair<DbFailPoint, const char*> cases[] = {
        {DbFailPoint::kLogin, "Can not allocate LOGINREC structure"},
        {DbFailPoint::kOpen, "Can not connect to SQL Server"},
        {DbFailPoint::kSqlExec,
         "DB-LIBRARY error: dbsqlexec: the connection to the server is broken "},
    };
    for (const auto& [point, text] : cases) {
        dblib_fail_next(point);
        EXPECT_EQ(Connect("alice", "pass-word-7"), 52992) << text;
        EXPECT_EQ(TakeConditions(), std::vector<std::string>{text});
        EXPECT_EQ(driver.First(), nullptr);
        EXPECT_EQ(context.BackendData(), &earlier);
    }
    // The context is a member of the fixture and outlives this body, so the address of the local
    // variable must not stay in it.
    context.SetBackendData(nullptr);
}

TEST_F(Login, InitializeBeforeTheStartRecordsMessage1) {
    // Undoes the start made by the fixture's constructor, so that Initialize meets a client
    // library that is not started.
    KuvSqlSrvExit();
    EXPECT_EQ(driver.Initialize(), 0);
    EXPECT_EQ(TakeConditions(), std::vector<std::string>{"Can not initialize DB-Library"});
    // Needed for the second half, and also because the fixture's destructor calls KuvSqlSrvExit
    // once more.
    KuvSqlSrvInit();
    EXPECT_EQ(driver.Initialize(), 1);
    EXPECT_TRUE(TakeConditions().empty());
}

TEST_F(Login, ThePasswordAppearsInNoConditionTraceOrRecord) {
    const char* password = "Pw-9f3a-secret";
    WriteServerIni();
    dblib_trace_start();
    ASSERT_EQ(Connect("alice", password), 0);
    // A failed statement and a failed login are provoked so that there are error texts to search,
    // not only the trace of a login that worked.
    ASSERT_EQ(Run("select nothing from nowhere", 18), 52992);
    dblib_fail_next(DbFailPoint::kOpen);
    // As this login fails, the helper leaves the connection member alone, and the bytes searched
    // below are those of the first login.
    EXPECT_EQ(Connect("bob", password), 52992);
    const std::vector<std::string> trace = dblib_trace_stop();
    for (const std::string& call : trace) EXPECT_EQ(call.find(password), std::string::npos) << call;
    for (const std::string& text : TakeConditions())
        EXPECT_EQ(text.find(password), std::string::npos);
    const auto* bytes = reinterpret_cast<const char*>(connection);
    // The length is passed so that zero bytes inside the object do not end the copy early. Only
    // what lies in the object itself is searched, not memory it points to.
    const std::string record(bytes, sizeof(CKuvSqlSrvConnection));
    EXPECT_EQ(record.find(password), std::string::npos);
}

TEST_F(Login, DisconnectWithATransactionOpenIsRefusedAndChangesNothing) {
    WriteServerIni();
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(Run("create table t (a int NULL)", 14), 0);
    // The section sets no AUTOCOMMIT, so the insert leaves its transaction open.
    ASSERT_EQ(Run("insert into t values (1)", 37), 0);
    ASSERT_TRUE(connection->TransactionOpen());
    // Disconnect takes the address of a base class pointer: it sets the pointer to null when it
    // succeeds and leaves it as it was when it refuses.
    CKuvConnectionBase* handle = connection;
    EXPECT_EQ(RaisedBy([&] { driver.Disconnect(&handle); }), 9473);
    EXPECT_EQ(TakeConditions(), std::vector<std::string>{"disconnect while transaction is active"});
    EXPECT_EQ(handle, connection);
    EXPECT_EQ(driver.First(), connection);
    ASSERT_EQ(connection->Rollback(), 1);
    EXPECT_EQ(RaisedBy([&] { driver.Disconnect(&handle); }), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(driver.First(), nullptr);
    connection = nullptr;
    // A count of 0, and not an error about a missing table, shows that the insert was rolled back
    // while the table stayed.
    EXPECT_EQ(Sqlite("master", "select count(*) from t"), "0\n");
}

}  // namespace
}  // namespace sqlsrv_testing
