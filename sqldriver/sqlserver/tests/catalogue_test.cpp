// Connection commands: CREATE INFORMATION_SCHEMA by its keyword forms and its user, the views it
// leaves in the store, the capability bit of the next login, and plain batches (every statement
// run, a "use" followed).
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/integer.h"
#include "sqlsrv_fixture.h"
#include "standins/dblib/dblib.h"

namespace sqlsrv_testing {
namespace {
using Strings = std::vector<std::string>;

// Looked for in the mask that GetInfo fills; the tests expect it only after a login that finds the
// views in place.
constexpr std::int32_t kInformationSchemaBit = 0x80;

// Tests connect as a chosen user and send text through Command, which returns both the code raised
// and the texts sent. That lets a test tell a refusal made before sending from one made by the
// server. Views and Sqlite read the store directly, so the results are checked without the driver.
class Catalogue : public SqlSrvTest {
  protected:
    void SetUp() override { WriteServerIni("AUTOCOMMIT = ON\n"); }
    // RunCommand of `text`: the code raised and the texts sent.
    std::pair<EKuvErrorCode, Strings> Command(const char* text) {
        const CKuvUcStr command(text);
        // Tracing starts just before RunCommand and stops after it has returned or raised, so the
        // list holds this command's texts and not those of the login.
        dblib_trace_start();
        const EKuvErrorCode raised = RaisedBy([&] { connection->RunCommand(&command); });
        return {raised, Commands(dblib_trace_stop())};
    }
    std::int32_t Capabilities() {
        std::int32_t mask = 0;
        connection->GetInfo(0, &mask);
        return mask;
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Reconnect(const char* user) {
        CKuvConnectionBase* open = connection;
        ASSERT_EQ(driver.Disconnect(&open), 1);
        ASSERT_EQ(Connect(user), 0);
    }
    std::string Views() const {
        return Sqlite("master", "select name from sqlite_master where type = 'view' and name "
                                "in ('SCHEMATA', 'TABLES') order by name");
    }
};

// Blanks, tabs and newlines may surround and separate the two keywords, in any letter case. A
// carriage return does not separate them, and a missing gap, a longer word or a further word sends
// the text on unchanged as a batch.
TEST_F(Catalogue, TheKeywordFormsCreateTheViewsAnyFurtherWordMakesABatch) {
    ASSERT_EQ(Connect("INFORMATION_SCHEMA"), 0);
    const struct {
        const char* text;
        bool creates;
    } forms[] = {
        {"create information_schema", true},
        {" \t\nCREATE   \t \n Information_Schema \n\t ", true},
        {"CREATE INFORMATION_SCHEMA x", false},
        {"CREATEINFORMATION_SCHEMA", false},
        {"CREATE INFORMATION_SCHEMAS", false},
        {"CREATE\rINFORMATION_SCHEMA", false},
    };
    for (const auto& form : forms) {
        const auto [raised, sent] = Command(form.text);
        ASSERT_FALSE(sent.empty()) << form.text;
        // The first text sent shows which path was taken: the query for the user name, or the form
        // itself.
        EXPECT_EQ(sent.front(), form.creates ? "SELECT USER_NAME()" : form.text) << form.text;
        if (form.creates) {
            // The second time the views exist already: the server refuses with 2714.
            const Strings creates = {
                "SELECT USER_NAME()",
                "create view SCHEMATA(CATALOG_NAME, SCHEMA_NAME, SCHEMA_OWNER) as select "
                "'master', name, name from sysusers where uid != gid"};
            // Only the first two texts are compared, as the run that meets existing views need not
            // send as many as the first. The min keeps the range inside a shorter list, which then
            // fails the comparison instead of being read past its end.
            EXPECT_EQ(Strings(sent.begin(), sent.begin() + std::min<std::size_t>(2, sent.size())),
                      creates);
        }
        // Holds for refused forms too; a command left active would spoil the next turn of the
        // loop.
        EXPECT_EQ(connection->CommandActive(), 0);
        TakeConditions();
    }
}

TEST_F(Catalogue, TheViewsExistForTheNextLoginOnly) {
    ASSERT_EQ(Connect("alice"), 0);
    ASSERT_EQ(Run("create table T (A int)", kKuvStatementCreateTable), 0);
    // Another user is refused.
    const auto [refused, sent_refused] = Command("CREATE INFORMATION_SCHEMA");
    EXPECT_EQ(refused, 52992);
    EXPECT_EQ(TakeConditions(), Strings{"The current user name is not INFORMATION_SCHEMA"});
    // The user query is the only text sent, so the refusal came before any view was created.
    EXPECT_EQ(sent_refused, Strings{"SELECT USER_NAME()"});
    EXPECT_EQ(Views(), "");

    Reconnect("INFORMATION_SCHEMA");
    EXPECT_EQ(Capabilities() & kInformationSchemaBit, 0);
    const auto [raised, sent] = Command("CREATE INFORMATION_SCHEMA");
    ASSERT_EQ(raised, 0);
    EXPECT_EQ(TakeConditions(), Strings{});
    // The five texts are the user query, two view definitions and two grants.
    EXPECT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent.back(), "grant select on TABLES to public");
    EXPECT_EQ(Capabilities() & kInformationSchemaBit, 0) << "until the next login";
    EXPECT_EQ(Views(), "SCHEMATA\nTABLES\n");
    EXPECT_EQ(Sqlite("master", "select * from SCHEMATA order by SCHEMA_NAME"),
              "master|alice|alice\nmaster|dbo|dbo\nmaster|INFORMATION_SCHEMA|INFORMATION_SCHEMA\n");
    EXPECT_EQ(Sqlite("master", "select * from TABLES where TABLE_TYPE = 'U' order by TABLE_NAME"),
              "master|alice|T|U\n");
    EXPECT_EQ(Sqlite("master", "select statement from quill_permissions"),
              "grant select on SCHEMATA to public\ngrant select on TABLES to public\n");

    // The login is by a user who did not create the views, so the bit follows from their presence
    // and not from who is connected.
    Reconnect("alice");
    EXPECT_EQ(Capabilities() & kInformationSchemaBit, kInformationSchemaBit);
}

TEST_F(Catalogue, ABatchRunsWholeAndTheConnectionFollowsItsUse) {
    ASSERT_EQ(Connect("alice"), 0);
    // Kept to show that a batch without a "use" leaves the counter alone and that the later "use"
    // moves it by exactly one.
    const int counter = connection->ContextCounter();
    auto [raised, sent] = Command("create table A (X int) insert into A values (1)\n"
                                  "insert into A values (2)");
    ASSERT_EQ(raised, 0);
    EXPECT_EQ(Sqlite("master", "select X from A"), "1\n2\n");
    EXPECT_STREQ(connection->CurrentDatabase(), "master");
    EXPECT_EQ(connection->ContextCounter(), counter);

    // A failing statement ends the batch with the server's condition.
    std::tie(raised, sent) = Command("insert into A values (3) insert into NOSUCH values (1)");
    EXPECT_EQ(raised, 52992);
    const Strings conditions = TakeConditions();
    ASSERT_EQ(conditions.size(), 1u);
    EXPECT_NE(conditions[0].find("Number 208"), std::string::npos) << conditions[0];
    EXPECT_EQ(connection->CommandActive(), 0);
    // Row 3 stays: the first insert had run before the second statement failed, and with
    // AUTOCOMMIT on it is not undone.
    EXPECT_EQ(Sqlite("master", "select X from A"), "1\n2\n3\n");

    // While a result is pending a command waits for it.
    const CKuvInteger integer;
    Describe({&integer});
    ASSERT_EQ(Run("select X from A", kKuvStatementCursorSpec, 1), 0);
    std::tie(raised, sent) = Command("select 1");
    EXPECT_EQ(raised, 52992);
    EXPECT_EQ(TakeConditions(), Strings{"SQL-Server process is busy"});
    // The busy connection is noticed before anything is sent, so the pending result is not
    // disturbed.
    EXPECT_EQ(sent, Strings{});
    connection->CancelResults();

    // A "use" in the batch: the current database and the user name are read again.
    std::tie(raised, sent) = Command("CREATE DATABASE other use other");
    ASSERT_EQ(raised, 0);
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_STREQ(connection->UserName(), "alice");
    // A statement prepared before the "use" holds the old number, so its CheckContextCounter would
    // now raise message 7.
    EXPECT_EQ(connection->ContextCounter(), counter + 1) << "prepared statements are stale";
    // The two queries follow the batch itself, and the names they return are the ones checked
    // above.
    EXPECT_EQ(Strings(sent.end() - 2, sent.end()),
              (Strings{"select DB_NAME()", "select USER_NAME()"}));
}

}  // namespace
}  // namespace sqlsrv_testing
