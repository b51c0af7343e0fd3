// Names and texts that would change what a statement does if printed carelessly: delimited
// identifiers and literals holding "]", "'", ";", "--" and blanks run as one statement on the
// object they name; the parameter marker inside client text, and link names (which may carry a
// password), are refused with 2560 before anything is sent.
#include <string>
#include <vector>

#include "dialect_fixture.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"

namespace sqlsrv_testing {
namespace {

using Strings = std::vector<std::string>;

// `sql` with each "<M>" replaced by the marker's units, as a client could type them.
CKuvUcStr WithMarkers(const std::string& sql) {
    CKuvUcStr text;
    std::size_t from = 0;
    for (std::size_t at = sql.find("<M>"); at != std::string::npos; at = sql.find("<M>", from)) {
        text.Append(sql.substr(from, at - from).c_str());
        KuvSqlSrvAppendMarker(text);
        from = at + 3;
    }
    text.Append(sql.substr(from).c_str());
    return text;
}

struct Injection {
    const char* sql;
    bool refused;       // 2560, nothing sent
    const char* check;  // sqlite3 on master after a statement that ran
    const char* expect;
};

constexpr Injection kInjections[] = {
    {"CREATE TABLE \"t; drop table u\" (k INTEGER)", false,
     "select name from sqlite_master where type = 'table' and name like 't;%'",
     "t; drop table u\n"},
    {"INSERT INTO \"t; drop table u\" (k) VALUES (1)", false,
     "select k from \\\"t; drop table u\\\"", "1\n"},
    {"CREATE TABLE \"a]b\" (\"c--d\" INTEGER, \"e' f\" INTEGER)", false, ".schema a]b",
     "CREATE TABLE IF NOT EXISTS \"a]b\"(\"c--d\" int NULL, \"e' f\" int NULL);\n"},
    {"INSERT INTO \"a]b\" (\"c--d\", \"e' f\") VALUES (2, 3)", false,
     "select * from \\\"a]b\\\"", "2|3\n"},
    {"INSERT INTO u (k, v) VALUES (9, 'a''; DROP TABLE T; --')", false,
     "select v from U where K = 9", "a'; DROP TABLE T; --\n"},
    {"UPDATE u SET v = ']; DROP TABLE T --' WHERE k = 9", false,
     "select v from U where K = 9", "]; DROP TABLE T --\n"},
    {"DELETE FROM \"U\" WHERE k = 9", false, "select count(*) from U where K = 9", "0\n"},
    {"INSERT INTO u (k, v) VALUES (10, '<M>')", true, nullptr, nullptr},
    {"INSERT INTO u (k, v) VALUES (10, 'x<M>y')", true, nullptr, nullptr},
    {"CREATE TABLE \"<M>\" (k INTEGER)", true, nullptr, nullptr},
    {"UPDATE u SET \"v<M>\" = 'x' WHERE k = 1", true, nullptr, nullptr},
    {"SET SCHEMA '<M>'", true, nullptr, nullptr},
    {"INSERT INTO u@\"srv/sa/secret\" (k) VALUES (11)", true, nullptr, nullptr},
    {"DELETE FROM u@\"srv/sa/secret\" WHERE k = 1", true, nullptr, nullptr},
    {"UPDATE kuv.u@lnk SET k = 2", true, nullptr, nullptr},
};

using DialectInjections = DialectTest;

TEST_F(DialectInjections, EachRunsAsOneStatementOnItsObjectOrIsRefused) {
    Use(false);
    Strings everything;
    for (const Injection& injection : kInjections) {
        SCOPED_TRACE(injection.sql);
        CKuvUcStr printed;
        ASSERT_EQ(Translate(WithMarkers(injection.sql), printed), 0);
        EXPECT_EQ(Shown(printed).find("secret"), std::string::npos);
        EKuvErrorCode raised = -1;
        const Strings sent = Sent([&] { raised = ExecutePrinted(printed); });
        everything.insert(everything.end(), sent.begin(), sent.end());
        if (injection.refused) {
            EXPECT_EQ(raised, 2560);
            EXPECT_EQ(sent, Strings{});
            context.ClearConditions();
            continue;
        }
        EXPECT_EQ(raised, 0) << ::testing::PrintToString(TakeConditions());
        EXPECT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
        EXPECT_EQ(Sqlite("master", injection.check), injection.expect);
    }
    for (const std::string& command : everything) {
        EXPECT_EQ(command.find("secret"), std::string::npos) << command;
    }
    // Nothing else ran: the fixture's tables and rows are all there, beside the two made here.
    EXPECT_EQ(Sqlite("master", "select name from sqlite_master where type = 'table' and name "
                               "not like 'quill_%' and name not like 'sys%' order by name"),
              "T\nU\na]b\nt; drop table u\n");
    EXPECT_EQ(Sqlite("master", "select count(*) from T; select count(*) from U"), "2\n1\n");
}

}  // namespace
}  // namespace sqlsrv_testing

namespace sqlsrv_testing {
namespace {

// The target of SET CATALOG and SET SCHEMA is the literal's text whole: a long or malformed one
// is refused by the execution's check, never cut into another name; a parameter's value is
// taken instead when the value is a parameter.
TEST_F(DialectInjections, ASetTargetIsTheWholeLiteral) {
    Use(false);
    ASSERT_EQ(Run("create database other", 0), 0);
    const struct {
        std::string sql;
        EKuvErrorCode raised;
        const char* database;
    } cases[] = {
        {"SET CATALOG '" + std::string(64, 'o') + "other'", 15616, "master"},
        {"SET CATALOG 'other; drop table t'", 15616, "master"},
        {"SET CATALOG '[other]'", 0, "other"},
        {"SET CATALOG 'master'", 0, "master"},
        {"SET SCHEMA '" + std::string(70, 'k') + "'", 16128, "master"},
    };
    for (const auto& set : cases) {
        SCOPED_TRACE(set.sql);
        CKuvUcStr printed;
        ASSERT_EQ(Translate(set.sql, printed), 0);
        const Strings sent = Sent([&] { EXPECT_EQ(ExecutePrinted(printed), set.raised); });
        if (set.raised) {
            EXPECT_EQ(sent, Strings{});
        }
        EXPECT_STREQ(connection->CurrentDatabase(), set.database);
        context.ClearConditions();
    }
    // SET CATALOG ? prepared: the parameter's value names the database.
    CKuvUcStr printed;
    ASSERT_EQ(Translate(std::string("SET CATALOG ?"), printed), 0);
    EXPECT_EQ(Shown(printed), "SET CATALOG");
    CKuvStatementBase* statement = nullptr;
    ASSERT_EQ(connection->AllocateStatement(&statement), 1);
    EXPECT_EQ(RaisedBy([&] { statement->Prepare(&printed); }), 0);
    CKuvCharString name(10);
    name.SetVarying();
    name.SetText("other", 5);
    context.ValueAreaItem(0)->SetValue(&name);
    EXPECT_EQ(RaisedBy([&] { statement->Execute(); }), 0);
    EXPECT_STREQ(connection->CurrentDatabase(), "other");
    EXPECT_EQ(connection->FreeStatement(&statement), 1);
}

}  // namespace
}  // namespace sqlsrv_testing
