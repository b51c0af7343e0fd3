// kuvsql: the statement splitter, the table printer, and the program itself against querrin.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "platform/process.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "standins/host/kuvsql/sql_client.h"
#include "standins/host/kuvsql/sql_script.h"
#include "standins/host/kuvsql/table_printer.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

TEST(SplitStatements, SplitsAtSemicolonsOutsideQuotesAndComments) {
    using List = std::vector<std::string>;
    const std::pair<const char*, List> cases[] = {
        {"select 1; select 2", List{"select 1", "select 2"}},
        {"insert into t values ('a;b', \"c;d\");", List{"insert into t values ('a;b', \"c;d\")"}},
        {"select 'it''s; here' from t;", List{"select 'it''s; here' from t"}},
        {"-- a comment; still\nselect 1;\n/* x; y */ select 2;",
         List{"-- a comment; still\nselect 1", "/* x; y */ select 2"}},
        {" ;; \n ; ", List{}},
        {"select 'open;", List{"select 'open;"}},
        {"\\command use db; select 1\r\n  select 2;\\x", List{"\\command use db; select 1", "select 2", "\\x"}},
        {"select '\\a'; select\n\\b", List{"select '\\a'", "select\n\\b"}},
    };
    for (const auto& [script, statements] : cases) {
        EXPECT_EQ(KuvSplitStatements(script), statements) << script;
    }
}

TEST(PrintTable, AlignsEveryColumnToItsWidestCell) {
    std::ostringstream out;
    KuvPrintTable(out, {"id", "name"}, {{"1", "bolt"}, {"100", "x"}});
    EXPECT_EQ(out.str(),
              "id  | name\n"
              "----+-----\n"
              "1   | bolt\n"
              "100 | x\n");
}

class KuvsqlProgram : public quill::testing::TempDirTest {
  protected:
    // Runs kuvsql with `arguments` in the fixture's directory, its environment "default" served
    // by querrin's back end on the store in the directory "server"; its output and exit status.
    std::pair<std::string, int> Run(const std::string& arguments) {
        dir_.write("kuv.ini",
                   "[default]\nDriver = QUERRIN\nAUTOCOMMIT = ON\nSERVER = " + dir_.path("server") +
                       "\n[QUERRIN]\nPath = " QUERRIN_PROGRAM
                       "\n[vanished]\nDriver = GONE\n[GONE]\nPath = /nonexistent/querrin\n");
        dir_.leave("server");
        const std::string command = "cd " + dir_.path() + " && KUV=" + dir_.path() +
                                    " XDG_DATA_HOME=" + dir_.path("server") +
                                    " QUILL_WAIT_SCALE=0.01 " KUVSQL_PROGRAM " " + arguments +
                                    " 2>&1";
        const auto result = quill::testing::run_command(command);
        return {result.output, result.status};
    }
};

TEST_F(KuvsqlProgram, TheUserLogsInAndAQueryWithoutFromIsRefused) {
    dir_.write("script.sql", "select 1;");
    const auto [output, status] = Run("--user alice script.sql");
    EXPECT_EQ(output, "> select 1\nSQLSTATE 37020, code 14100: expected FROM keyword\n");
    EXPECT_EQ(status, 1);
    const auto users = quill::testing::run_command("sqlite3 " + dir_.path("server/master.db") +
                                                   " \"select name from sysusers where uid > 1\"");
    EXPECT_EQ(users.output, "alice\n");
}

// The capability mask a new connection of `user` to environment "default" reports, through
// the client library in this process.
std::uint32_t CapabilitiesAtLogin(const std::string& directory, const char* user) {
    setenv("KUV", directory.c_str(), 1);
    setenv("QUILL_WAIT_SCALE", "0.01", 1);
    CKuvServiceProxy proxy;
    CKuvRequestContext context;
    context.Create(50);
    std::uintptr_t connection = 0;
    std::uint32_t mask = 0;
    const CKuvUcStr environment("default"), login(user), password("");
    EXPECT_TRUE(KuvTry([&] {
        proxy.Initialize(&context);
        proxy.Connect(&context, &connection, &environment, &login, &password);
        context.Capabilities(&mask);
        proxy.Disconnect(&context, &connection);
        proxy.Terminate(&context);
    }));
    unsetenv("QUILL_WAIT_SCALE");
    unsetenv("KUV");
    return mask;
}

TEST_F(KuvsqlProgram, ACommandCreatesTheInformationSchemaViewsWhichTheNextLoginFinds) {
    constexpr std::uint32_t kInformationSchema = 0x80;
    dir_.write("catalogue.sql", "\\command CREATE INFORMATION_SCHEMA\n");
    dir_.write("wrong.sql", "\\command\n\\commands x\n");
    EXPECT_EQ(Run("--user alice wrong.sql"),
              std::make_pair(std::string("> \\command\nkuvsql: \\command needs a text to send\n"
                                         "> \\commands x\nkuvsql: unknown client command: "
                                         "\\commands\n"),
                             1));
    EXPECT_EQ(CapabilitiesAtLogin(dir_.path(), "alice") & kInformationSchema, 0u);
    const auto [output, status] = Run("--user INFORMATION_SCHEMA catalogue.sql");
    EXPECT_EQ(output, "> \\command CREATE INFORMATION_SCHEMA\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(CapabilitiesAtLogin(dir_.path(), "alice") & kInformationSchema, kInformationSchema);
    const auto views = quill::testing::run_command(
        "sqlite3 " + dir_.path("server/master.db") +
        " \"select name from sqlite_master where type = 'view' and name != 'sysobjects' "
        "order by name; select SCHEMA_NAME from SCHEMATA where SCHEMA_NAME = 'alice'\"");
    EXPECT_EQ(views.output, "SCHEMATA\nTABLES\nalice\n");
}

// Every statement goes through the back end's dialect: the tables, the view and the grants
// land in the server with Transact-SQL types; a CHECK constraint is refused and creates nothing.
TEST_F(KuvsqlProgram, ADefinitionScriptRunsAsTransactSql) {
    dir_.write("define.sql",
               "CREATE TABLE parts (id INTEGER NOT NULL, name CHARACTER VARYING(20), "
               "code CHARACTER(4), weight FLOAT, ratio REAL, price NUMERIC(9,2), "
               "share DECIMAL(5,1), mass DOUBLE PRECISION, qty SMALLINT, made TIMESTAMP, "
               "flags BIT(12), tag BIT VARYING(16));\n"
               "ALTER TABLE parts ADD COLUMN note CHARACTER VARYING(40);\n"
               "CREATE VIEW heavy AS SELECT id, name FROM parts WHERE weight > 10;\n"
               "CREATE VIEW light AS SELECT id FROM parts WHERE weight < 1;\n"
               "GRANT SELECT, UPDATE (name) ON parts TO PUBLIC;\n"
               "REVOKE UPDATE ON parts FROM PUBLIC;\n"
               "DROP VIEW light RESTRICT;\n"
               "CREATE TABLE checked (k INTEGER CHECK (k > 0));\n");
    const auto [output, status] = Run("--user alice define.sql");
    EXPECT_NE(output.find("> CREATE TABLE checked (k INTEGER CHECK (k > 0))\n"
                          "SQLSTATE 0A000, code 2560: feature not supported\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(status, 1);
    const std::string master = "sqlite3 " + dir_.path("server/master.db");
    EXPECT_EQ(quill::testing::run_command(master + " '.schema parts'").output,
              "CREATE TABLE PARTS(ID int NOT NULL, NAME varchar(20) NULL, CODE char(4) NULL, "
              "WEIGHT float NULL, RATIO real NULL, PRICE numeric(9,2) NULL, SHARE decimal(5,1) "
              "NULL, MASS float NULL, QTY smallint NULL, MADE datetime NULL, FLAGS binary(2) "
              "NULL, TAG varbinary(2) NULL, NOTE varchar(40) NULL);\n");
    EXPECT_EQ(quill::testing::run_command(master + " \"select name from sqlite_master where "
                                                   "name in ('HEAVY', 'LIGHT', 'CHECKED'); "
                                                   "select statement from quill_permissions\"")
                  .output,
              "HEAVY\nGRANT SELECT, UPDATE (NAME) ON PARTS TO public\n"
              "REVOKE UPDATE ON PARTS FROM public\n");
    dir_.write("drop.sql", "DROP VIEW heavy CASCADE;\nDROP TABLE parts RESTRICT;\n");
    EXPECT_EQ(Run("--user alice drop.sql").second, 0);
    EXPECT_EQ(quill::testing::run_command(master + " \"select count(*) from sqlite_master where "
                                                   "name in ('PARTS', 'HEAVY')\"")
                  .output,
              "0\n");
}

TEST_F(KuvsqlProgram, TheLoginIsRefusedWithTheBackEndsMessage) {
    const auto [output, status] = Run("--user '' < /dev/null");
    EXPECT_EQ(output, "SQLSTATE CF000, code 52992: Invalid user name\n");
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, APasswordFileOthersMayReadIsRefused) {
    const std::string file = dir_.write("password", "secret\n");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const auto [output, status] = Run("--user alice --password-file password < /dev/null");
    EXPECT_EQ(output,
              "kuvsql: the password file password must belong to you and be readable by you "
              "alone (chmod 600)\n");
    EXPECT_EQ(status, 2);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(Run("--user alice --password-file password < /dev/null"),
              std::make_pair(std::string(), 0));
    EXPECT_EQ(Run("--user alice --password-file missing < /dev/null").second, 2);
}

TEST_F(KuvsqlProgram, AnEnvironmentMissingFromKuvIniIsReportedWithTheFileRead) {
    const auto [output, status] = Run("--env nowhere < /dev/null");
    EXPECT_EQ(output, "SQLSTATE B0020, code 45076: environment name not specified in KUV.INI (" +
                          dir_.path("kuv.ini") + ")\n");
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, AMissingDriverProgramIsReportedWithTheFileLookedFor) {
    const auto [output, status] = Run("--env vanished < /dev/null");
    EXPECT_EQ(output.rfind("SQLSTATE B0001, code 45057: cannot open KUV driver file: "
                           "/nonexistent/querrin not found in the current directory, ",
                           0),
              0u)
        << output;
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, HelpAndBadCommandLines) {
    EXPECT_EQ(Run("--help").second, 0);
    EXPECT_NE(Run("--help").first.find("usage: kuvsql"), std::string::npos);
    EXPECT_EQ(Run("--bogus").second, 2);
    EXPECT_EQ(Run("missing.sql").second, 2);
    // querrin answers --help too, and refuses arguments.
    const std::string querrin = QUERRIN_PROGRAM;
    EXPECT_EQ(std::system((querrin + " --help > /dev/null").c_str()), 0);
    EXPECT_NE(std::system((querrin + " extra 2> /dev/null").c_str()), 0);
}

// A connection whose every statement is a query that cannot be opened: Prepare answers the
// statement code of a query, OpenCursor {2: 40975}, every other request a handle.
class UnopenableQueries : public KuvConnectionService {
  public:
    static KuvConnectionService* Make() { return new UnopenableQueries; }
    void Initialize() override {}
    const std::uint8_t* Serve(std::uint8_t*, std::size_t, std::uint8_t* reply,
                              std::size_t reply_size, std::int32_t type) override {
        CKuvPacket packet;
        packet.Attach(reply, reply_size);
        if (type == kKuvRequestOpenCursor) {
            packet.PutLong(2, 40975);
            return reply;
        }
        packet.PutPointer(11, 7);
        if (type == kKuvRequestPrepare) {
            CKuvRequestContext context;
            context.Create(10);
            context.SetCommandCode(kKuvCommandPrepare);
            context.SetStatementCode(18);
            packet.PutLong(4, 0);
            context.WriteTo(packet);
        }
        return reply;
    }
    void Terminate() override {}
};

// kuvsql's session against a server of this process, found through a kuv.ini of the fixture.
class KuvsqlClientTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override {
        const std::string name = "Kuvsql" + std::to_string(platform::current_process_id());
        dir_.write(name, "");
        dir_.write("kuv.ini", "[default]\nDriver = FAKE\n[FAKE]\nPath = " + dir_.path(name) + "\n");
        setenv("KUV", dir_.path().c_str(), 1);
        KuvSetStartupError(0);
        KuvSetConnectionServiceFactory(UnopenableQueries::Make);
        ASSERT_TRUE(KuvTry([&] { server_.Start(CKuvUcStr(("/opt/" + name).c_str())); }));
    }
    void TearDown() override {
        KuvSetConnectionServiceFactory(nullptr);
        unsetenv("KUV");
    }
    CKuvLauncher server_;
};

TEST_F(KuvsqlClientTest, AQueryWhoseCursorCannotBeOpenedPrintsItsCondition) {
    std::ostringstream out;
    {
        KuvSqlClient client(out);
        ASSERT_TRUE(client.Connect("default"));
        EXPECT_FALSE(client.Run("select 1"));
    }
    EXPECT_EQ(out.str(), "SQLSTATE A0015, code 40975: internal operation not supported\n");
}

}  // namespace
