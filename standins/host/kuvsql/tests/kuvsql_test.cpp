// kuvsql: the statement splitter, the table printer, and the program itself against querrin.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/process.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/request_protocol.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/charset.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/launcher.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/service/ipc/server/connection_service.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/identifier.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/integer.h"
#include "standins/host/kuvsql/client_directive.h"
#include "standins/host/kuvsql/sql_client.h"
#include "standins/host/kuvsql/sql_script.h"
#include "standins/host/kuvsql/table_printer.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

// Each expected entry pairs a statement's text with the line its first character stands on,
// counted from 1. The line is checked as closely as the text, because kuvsql names it in its
// messages.
TEST(SplitStatements, SplitsAtSemicolonsOutsideQuotesAndComments) {
    using List = std::vector<KuvScriptStatement>;
    const std::pair<const char*, List> cases[] = {
        {"select 1; select 2", List{{"select 1", 1}, {"select 2", 1}}},
        {"insert into t values ('a;b', \"c;d\");",
         List{{"insert into t values ('a;b', \"c;d\")", 1}}},
        {"select 'it''s; here' from t;", List{{"select 'it''s; here' from t", 1}}},
        {"-- a comment; still\nselect 1;\n/* x; y */ select 2;",
         List{{"-- a comment; still\nselect 1", 1}, {"/* x; y */ select 2", 3}}},
        {" ;; \n ; ", List{}},
        {"select 'open;", List{{"select 'open;", 1}}},
        {"\\command use db; select 1\r\n  select 2;\\x",
         List{{"\\command use db; select 1", 1}, {"select 2", 2}, {"\\x", 2}}},
        {"select '\\a'; select\n\\b", List{{"select '\\a'", 1}, {"select\n\\b", 1}}},
        {"\n\nselect 'a\nb';\n\n  \\fetch next\nselect\n2",
         List{{"select 'a\nb'", 3}, {"\\fetch next", 6}, {"select\n2", 7}}},
        {"-- the cursor\n/* of t */ \\scroll c\nselect 1 -- \\x\n;",
         List{{"\\scroll c", 2}, {"select 1 -- \\x", 3}}},
    };
    for (const auto& [script, statements] : cases) {
        EXPECT_EQ(KuvSplitStatements(script), statements) << script;
        // Read one character at a time, the script gives the same statements.
        KuvStatementSplitter splitter;
        List fed;
        for (const char c : std::string_view(script)) {
            for (KuvScriptStatement& statement : splitter.Feed({&c, 1})) fed.push_back(statement);
        }
        // Finish gives what no end has closed yet, such as "select 2" without its semicolon or the
        // unterminated "select 'open;".
        for (KuvScriptStatement& statement : splitter.Finish()) fed.push_back(statement);
        EXPECT_EQ(fed, statements) << script;
    }
}

// Each statement is given as soon as its end has arrived, and not before: a "-" or "/" at the
// end of what has arrived may begin a comment.
TEST(SplitStatements, GivesEachStatementWhenItsEndArrives) {
    using List = std::vector<KuvScriptStatement>;
    KuvStatementSplitter splitter;
    // The second statement stays inside the splitter: its quote is still open, so the ";" after
    // the a is text and ends nothing.
    EXPECT_EQ(splitter.Feed("select 1; select 'a;"), (List{{"select 1", 1}}));
    EXPECT_EQ(splitter.Feed("b' -"), List{});
    // The second "-" joins the one held back and makes a comment, so the ";" after c ends nothing.
    // The new "/" is held back in its turn.
    EXPECT_EQ(splitter.Feed("- c;\n/"), List{});
    EXPECT_EQ(splitter.Feed("* ; *"), List{});
    EXPECT_EQ(splitter.Feed("/;\n\\fetch next"), (List{{"select 'a;b' -- c;\n/* ; */", 1}}));
    EXPECT_EQ(splitter.Feed("\n"), (List{{"\\fetch next", 3}}));
    EXPECT_EQ(splitter.Feed("select 2 -"), List{});
    EXPECT_EQ(splitter.Finish(), (List{{"select 2 -", 4}}));
}

// Widths count characters, not bytes: the native set of this test is cp932, where "\x83\x41"
// is one katakana character of two bytes.
TEST(PrintTable, AlignsColumnsByCharactersAndNumbersToTheRight) {
    // The expected padding rests on this character set, so the test stops here if it cannot be
    // set.
    ASSERT_TRUE(KuvTry([] { KuvSetDefaultCharSet("cp932", nullptr); }));
    const std::string katakana = "\x83\x41\x83\x43";  // two characters
    struct Case {
        KuvTableStyle style;
        std::vector<std::vector<std::string>> rows;
        std::string expected;
    };
    // A column is as wide as its widest cell or heading: id takes 3 from "100", weight takes 6
    // from its own heading. The two katakana get two blanks to fill the 4 of "name", then the one
    // before the bar; counted as four bytes they would get none. Headings stay on the left even
    // over numbers. Without rows the aligned style still prints its heading, and the unaligned
    // style prints nothing.
    const Case cases[] = {
        {KuvTableStyle::kAligned, {{"1", "bolt", "2.5"}, {"100", katakana, "-10"}},
         "id  | name | weight\n"
         "----+------+-------\n"
         "  1 | bolt |    2.5\n"
         "100 | " + katakana + "   |    -10\n"},
        {KuvTableStyle::kAligned, {}, "id | name | weight\n---+------+-------\n"},
        {KuvTableStyle::kUnaligned, {{"1", "bolt", "NULL"}, {"100", katakana, ""}},
         "1|bolt|NULL\n100|" + katakana + "|\n"},
        {KuvTableStyle::kUnaligned, {}, ""},
    };
    // The flag marks a column of numbers, which the aligned style pushes to the right.
    const std::vector<KuvTableColumn> columns = {{"id", true}, {"name", false}, {"weight", true}};
    for (const Case& test : cases) {
        std::ostringstream out;
        KuvPrintTable(out, columns, test.rows, test.style);
        EXPECT_EQ(out.str(), test.expected);
    }
    // The default character set outlives this test, and later tests in the process convert text
    // with it, so cp932 must not stay behind.
    KuvSetDefaultCharSet("ascii", nullptr);
}

// Directive words and orientations are read in either case and may be separated by tabs or several
// blanks, while a cursor name comes back as it was typed.
TEST(ParseDirective, ReadsEveryFormAndNamesWhatIsWrong) {
    using Kind = KuvDirectiveKind;
    struct Case {
        const char* line;
        Kind kind;
        const char* name;
        std::int32_t orientation, offset;
        const char* text;
    };
    // The orientation of \fetch is read from the end of the line and whatever word stands before
    // it is the name. So "next next" fetches the next row of a cursor called next, and "absolute
    // absolute 0" goes to row 0 of one called absolute. An offset may carry either sign. Fields
    // that a directive does not use come back empty or 0.
    const Case good[] = {
        {"\\command CREATE INFORMATION_SCHEMA", Kind::kCommand, "", 0, 0,
         "CREATE INFORMATION_SCHEMA"},
        {"\\scroll", Kind::kScroll, "", 0, 0, ""},
        {"\\SCROLL\tparts", Kind::kScroll, "parts", 0, 0, ""},
        {"\\cursor c1", Kind::kCursor, "c1", 0, 0, ""},
        {"\\fetch next", Kind::kFetch, "", kKuvFetchNext, 0, ""},
        {"\\fetch c1 PRIOR", Kind::kFetch, "c1", kKuvFetchPrior, 0, ""},
        {"\\fetch first", Kind::kFetch, "", kKuvFetchFirst, 0, ""},
        {"\\fetch  last ", Kind::kFetch, "", kKuvFetchLast, 0, ""},
        {"\\fetch absolute -1", Kind::kFetch, "", kKuvFetchAbsolute, -1, ""},
        {"\\fetch c relative +2", Kind::kFetch, "c", kKuvFetchRelative, 2, ""},
        {"\\fetch next next", Kind::kFetch, "next", kKuvFetchNext, 0, ""},
        {"\\fetch absolute absolute 0", Kind::kFetch, "absolute", kKuvFetchAbsolute, 0, ""},
        {"\\close", Kind::kClose, "", 0, 0, ""},
        {"\\close c1", Kind::kClose, "c1", 0, 0, ""},
    };
    for (const Case& c : good) {
        KuvDirective directive;
        std::string error;
        ASSERT_TRUE(KuvParseDirective(c.line, directive, error)) << c.line << ": " << error;
        EXPECT_EQ(directive.kind, c.kind) << c.line;
        EXPECT_EQ(directive.name, c.name) << c.line;
        EXPECT_EQ(directive.orientation, c.orientation) << c.line;
        EXPECT_EQ(directive.offset, c.offset) << c.line;
        EXPECT_EQ(directive.text, c.text) << c.line;
    }
    // Every wrong \fetch gets this one message, whatever is wrong with it, so the cases below
    // differ only in their input.
    const std::string fetch_forms =
        "\\fetch needs [NAME] and an orientation: next, prior, first, last, absolute N or "
        "relative N";
    // The command word must match as a whole, so \commands is not \command with a text, and blanks
    // alone are no text. For \fetch, a number after next is refused, as are a fraction and two
    // names. 2147483648 is one above the largest 32-bit signed value and must be refused rather
    // than wrapped round.
    const std::pair<const char*, std::string> bad[] = {
        {"\\commands x", "unknown client command \\commands"},
        {"\\", "unknown client command \\"},
        {"\\command  ", "\\command needs a text to send"},
        {"\\cursor", "\\cursor needs one cursor name"},
        {"\\cursor a b", "\\cursor needs one cursor name"},
        {"\\scroll a b", "\\scroll takes at most one cursor name"},
        {"\\close a b", "\\close takes at most one cursor name"},
        {"\\fetch", fetch_forms},
        {"\\fetch c1", fetch_forms},
        {"\\fetch sideways", fetch_forms},
        {"\\fetch next 1", fetch_forms},
        {"\\fetch absolute", fetch_forms},
        {"\\fetch relative x", fetch_forms},
        {"\\fetch absolute 1.5", fetch_forms},
        {"\\fetch absolute 2147483648", fetch_forms},
        {"\\fetch c1 c2 next", fetch_forms},
    };
    for (const auto& [line, message] : bad) {
        KuvDirective directive;
        std::string error;
        EXPECT_FALSE(KuvParseDirective(line, directive, error)) << line;
        EXPECT_EQ(error, message) << line;
    }
}

class KuvsqlProgram : public quill::testing::TempDirTest {
  protected:
    // Runs kuvsql with `arguments` in the fixture's directory, its environment "default" served
    // by querrin's back end on the store in the directory "server"; its output and exit status.
    std::pair<std::string, int> Run(const std::string& arguments) {
        // An environment names a driver section, and that section's Path names the program to
        // start. "vanished" follows the same two steps to a program that does not exist. The file
        // is written by each run, so a test that reads it otherwise must call Run first.
        dir_.write("kuv.ini",
                   "[default]\nDriver = QUERRIN\nAUTOCOMMIT = ON\nSERVER = " + dir_.path("server") +
                       "\n[QUERRIN]\nPath = " QUERRIN_PROGRAM
                       "\n[vanished]\nDriver = GONE\n[GONE]\nPath = /nonexistent/querrin\n");
        dir_.leave("server");
        // The change of directory lets tests name their scripts and password files without a path.
        // `arguments` reaches the shell as it is, so a test may quote an empty user name or
        // redirect the input. Error output is merged in, so the expected texts hold both streams.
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
    // The statement is echoed after "> " without its semicolon, then its condition follows. One
    // failed statement is enough for exit status 1.
    const auto [output, status] = Run("--user alice script.sql");
    EXPECT_EQ(output, "> select 1\nSQLSTATE 37020, code 14100: expected FROM keyword\n");
    EXPECT_EQ(status, 1);
    // The login alone has added alice to the store's users, although her only statement was
    // refused.
    const auto users = quill::testing::run_command("sqlite3 " + dir_.path("server/master.db") +
                                                   " \"select name from sysusers where uid > 1\"");
    EXPECT_EQ(users.output, "alice\n");
}

// The capability mask a new connection of `user` to environment "default" reports, through
// the client library in this process.
std::uint32_t CapabilitiesAtLogin(const std::string& directory, const char* user) {
    // The client library works inside this process, so the settings that Run puts before its
    // command have to go into this process's own environment here. The kuv.ini in `directory` must
    // exist already.
    setenv("KUV", directory.c_str(), 1);
    setenv("QUILL_WAIT_SCALE", "0.01", 1);
    CKuvServiceProxy proxy;
    CKuvRequestContext context;
    context.Create(50);
    std::uintptr_t connection = 0;
    std::uint32_t mask = 0;
    const CKuvUcStr environment("default"), login(user), password("");
    // The mask is read while the connection is open, between Connect and Disconnect. If a step
    // raises before that, the mask stays 0, which looks like a server without capabilities; the
    // expectation on KuvTry keeps such a failure from passing unseen.
    EXPECT_TRUE(KuvTry([&] {
        proxy.Initialize(&context);
        proxy.Connect(&context, &connection, &environment, &login, &password);
        context.Capabilities(&mask);
        proxy.Disconnect(&context, &connection);
        proxy.Terminate(&context);
    }));
    // Environment variables belong to the whole process, so both are removed before another test
    // runs.
    unsetenv("QUILL_WAIT_SCALE");
    unsetenv("KUV");
    return mask;
}

TEST_F(KuvsqlProgram, ACommandCreatesTheInformationSchemaViewsWhichTheNextLoginFinds) {
    constexpr std::uint32_t kInformationSchema = 0x80;
    dir_.write("catalogue.sql", "\\command CREATE INFORMATION_SCHEMA\n");
    dir_.write("wrong.sql", "\\command\n\\commands x\n");
    // The script goes on after the first wrong directive, so both are reported, each with its own
    // line, and the status is 1. This run also writes the kuv.ini that CapabilitiesAtLogin needs
    // next.
    EXPECT_EQ(Run("--user alice wrong.sql"),
              std::make_pair(std::string("> \\command\nkuvsql: line 1: \\command needs a text "
                                         "to send\n> \\commands x\nkuvsql: line 2: unknown "
                                         "client command \\commands\n"),
                             1));
    // The bit must be clear before the views exist; otherwise finding it set afterwards would
    // prove nothing.
    EXPECT_EQ(CapabilitiesAtLogin(dir_.path(), "alice") & kInformationSchema, 0u);
    const auto [output, status] = Run("--user INFORMATION_SCHEMA catalogue.sql");
    EXPECT_EQ(output, "> \\command CREATE INFORMATION_SCHEMA\n");
    EXPECT_EQ(status, 0);
    // The mask comes from a new connection, so it shows what the server finds in the store at
    // login, not something left in the session that gave the command.
    EXPECT_EQ(CapabilitiesAtLogin(dir_.path(), "alice") & kInformationSchema, kInformationSchema);
    // Reading a row through SCHEMATA shows that the view can be queried and is not merely listed.
    // The row for alice comes from her earlier logins.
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
    // The script runs on to its end and only its last statement is meant to fail, which makes the
    // status 1. The text is searched for rather than compared whole, so the other statements are
    // checked through the store below.
    const auto [output, status] = Run("--user alice define.sql");
    EXPECT_NE(output.find("> CREATE TABLE checked (k INTEGER CHECK (k > 0))\n"
                          "SQLSTATE 0A000, code 2560: feature not supported\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(status, 1);
    const std::string master = "sqlite3 " + dir_.path("server/master.db");
    // Lengths in bits become lengths in bytes, rounded up: BIT(12) needs 2 bytes and gives
    // binary(2), and BIT VARYING(16) fills exactly 2. FLOAT and DOUBLE PRECISION both become
    // float, and TIMESTAMP becomes datetime. Columns without NOT NULL are written with an explicit
    // NULL, and NOTE stands last because ALTER TABLE added it.
    EXPECT_EQ(quill::testing::run_command(master + " '.schema parts'").output,
              "CREATE TABLE PARTS(ID int NOT NULL, NAME varchar(20) NULL, CODE char(4) NULL, "
              "WEIGHT float NULL, RATIO real NULL, PRICE numeric(9,2) NULL, SHARE decimal(5,1) "
              "NULL, MASS float NULL, QTY smallint NULL, MADE datetime NULL, FLAGS binary(2) "
              "NULL, TAG varbinary(2) NULL, NOTE varchar(40) NULL);\n");
    // HEAVY is the only one of the three names left: LIGHT was dropped by the script and CHECKED
    // was never created. The REVOKE is kept as a row of its own after the GRANT, which stays
    // unchanged.
    EXPECT_EQ(quill::testing::run_command(master + " \"select name from sqlite_master where "
                                                   "name in ('HEAVY', 'LIGHT', 'CHECKED'); "
                                                   "select statement from quill_permissions\"")
                  .output,
              "HEAVY\nGRANT SELECT, UPDATE (NAME) ON PARTS TO public\n"
              "REVOKE UPDATE ON PARTS FROM public\n");
    // The view reads parts, so it is dropped before the table, which is dropped with RESTRICT.
    dir_.write("drop.sql", "DROP VIEW heavy CASCADE;\nDROP TABLE parts RESTRICT;\n");
    EXPECT_EQ(Run("--user alice drop.sql").second, 0);
    EXPECT_EQ(quill::testing::run_command(master + " \"select count(*) from sqlite_master where "
                                                   "name in ('PARTS', 'HEAVY')\"")
                  .output,
              "0\n");
}

TEST_F(KuvsqlProgram, TheLoginIsRefusedWithTheBackEndsMessage) {
    // The input is empty, so no statement can fail and the status 1 comes from the login alone.
    const auto [output, status] = Run("--user '' < /dev/null");
    EXPECT_EQ(output, "SQLSTATE CF000, code 52992: Invalid user name\n");
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, APasswordFileOthersMayReadIsRefused) {
    const std::string file = dir_.write("password", "secret\n");
    // 0640 lets the group read the file, which is already too much: the file must be readable by
    // its owner alone.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const auto [output, status] = Run("--user alice --password-file password < /dev/null");
    EXPECT_EQ(output,
              "kuvsql: the password file password must belong to you and be readable by you "
              "alone (chmod 600)\n");
    // Status 2 means that kuvsql could not start with what it was given, as with an unknown
    // option; a refused login or statement gives 1.
    EXPECT_EQ(status, 2);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    // The same file passes once only its owner can read it. With no statements to run, a
    // successful session prints nothing.
    EXPECT_EQ(Run("--user alice --password-file password < /dev/null"),
              std::make_pair(std::string(), 0));
    EXPECT_EQ(Run("--user alice --password-file missing < /dev/null").second, 2);
}

TEST_F(KuvsqlProgram, AnEnvironmentMissingFromKuvIniIsReportedWithTheFileRead) {
    // The condition's text is followed by the path of the kuv.ini that was read, so a user with
    // several of them can tell which one lacks the environment.
    const auto [output, status] = Run("--env nowhere < /dev/null");
    EXPECT_EQ(output, "SQLSTATE B0020, code 45076: environment name not specified in KUV.INI (" +
                          dir_.path("kuv.ini") + ")\n");
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, AMissingDriverProgramIsReportedWithTheFileLookedFor) {
    const auto [output, status] = Run("--env vanished < /dev/null");
    // Only the beginning is compared, because the message goes on with the other places that were
    // searched.
    EXPECT_EQ(output.rfind("SQLSTATE B0001, code 45057: cannot open KUV driver file: "
                           "/nonexistent/querrin not found in the current directory, ",
                           0),
              0u)
        << output;
    EXPECT_EQ(status, 1);
}

TEST_F(KuvsqlProgram, HelpAndBadCommandLines) {
    EXPECT_EQ(Run("--help").second, 0);
    const std::string help = Run("--help").first;
    // The directives have to appear in the help in the same form in which the parser accepts them.
    for (const char* form :
         {"usage: kuvsql", "--engine", "--unaligned", "\\command TEXT", "\\scroll [NAME]",
          "\\cursor NAME", "\\fetch [NAME] next|prior|first|last|absolute N|relative N",
          "\\close [NAME]"}) {
        EXPECT_NE(help.find(form), std::string::npos) << form;
    }
    EXPECT_EQ(Run("--bogus").second, 2);
    EXPECT_EQ(Run("missing.sql").second, 2);
    // querrin answers --help too, and refuses arguments.
    const std::string querrin = QUERRIN_PROGRAM;
    // std::system gives 0 when the command ran and exited with 0, so the second check accepts any
    // failing status.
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
        // The reply carries the error item alone. Returning here keeps the handle out of it, so
        // the client cannot take the request for a success.
        if (type == kKuvRequestOpenCursor) {
            packet.PutLong(2, 40975);
            return reply;
        }
        packet.PutPointer(11, 7);
        // Without a query's statement code the client would take the statement for something
        // without rows and would not open a cursor, so the failure under test would not be
        // reached.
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
        // A server name of its own per test: the channel objects of the previous test's
        // server may still be going away.
        static int servers = 0;
        // The process number keeps test processes running at the same time apart, and the counter
        // does so for tests within one process.
        const std::string name = "Kuvsql" + std::to_string(platform::current_process_id()) +
                                 "_" + std::to_string(++servers);
        // An empty file is enough: the driver file has to exist to be accepted, but the server
        // answering under its name runs in this process.
        dir_.write(name, "");
        dir_.write("kuv.ini", "[default]\nDriver = FAKE\n[FAKE]\nPath = " + dir_.path(name) + "\n");
        setenv("KUV", dir_.path().c_str(), 1);
        KuvSetStartupError(0);
        KuvSetConnectionServiceFactory(UnopenableQueries::Make);
        // The path given here and the one in kuv.ini share only their last part, so client and
        // server meet by that name and not by a directory.
        ASSERT_TRUE(KuvTry([&] { server_.Start(CKuvUcStr(("/opt/" + name).c_str())); }));
    }
    // The factory is a setting of the whole process, so it is cleared for the next test. This also
    // covers KuvsqlDirectivesTest, which sets another factory and has no TearDown of its own.
    void TearDown() override {
        KuvSetConnectionServiceFactory(nullptr);
        unsetenv("KUV");
    }
    CKuvLauncher server_;
};

TEST_F(KuvsqlClientTest, AQueryWhoseCursorCannotBeOpenedPrintsItsCondition) {
    std::ostringstream out;
    {
        // The client is gone at the end of this block, before the output is compared, so anything
        // it wrote on closing would be seen too.
        KuvSqlClient client(out);
        ASSERT_TRUE(client.Connect("default"));
        EXPECT_FALSE(client.Run("select 1"));
    }
    // Run prints the condition without echoing the statement; the "> " lines appear when a whole
    // script is run.
    EXPECT_EQ(out.str(), "SQLSTATE A0015, code 40975: internal operation not supported\n");
}

// A connection whose queries have one column, named by the word after "select", served by
// hand; every request it serves is logged. Prepare (7) and PrepareOnEngine (8) answer a query
// unless the text begins with "insert"; a text beginning with "update" or "delete" is that data
// change, and its Execute answers 2 rows changed for an update and none for a delete (a count of
// 0 is not sent); each cursor is a handle of its own. Fetch answers the
// row 1000 × orientation + offset, raises 515 (no row) for a third NEXT or an offset above 100,
// and 9219 for an offset below -100.
class OneColumnQueries : public KuvConnectionService {
  public:
    static KuvConnectionService* Make() { return new OneColumnQueries; }
    // The log is shared by all objects of the class, because the server creates them and a test
    // has no pointer to the one that serves it.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    void Initialize() override {}
    const std::uint8_t* Serve(std::uint8_t* request, std::size_t request_size,
                              std::uint8_t* reply, std::size_t reply_size,
                              std::int32_t type) override {
        const bool prepares = type == kKuvRequestPrepare || type == kKuvRequestPrepareOnEngine;
        // A request that leaves an item out is logged with these zeros, as in "11 0 0".
        std::int32_t handle = 0, arguments[2] = {0, 0};
        std::string text, name;
        CKuvPacket in;
        in.Attach(request, request_size);
        // Items are taken in whatever order they come and those not named here are skipped. The
        // same item number holds a text in a prepare request and a long in others, so the request
        // type decides how it is read.
        for (std::uint16_t id = in.Next(); id != kKuvPacketEnd; id = in.Next()) {
            if (id == kKuvItemHandle) {
                in.GetLong(&handle);
            } else if (id == kKuvItemArg1 && prepares) {
                text = Native(in.GetUcStr());
            } else if (id == kKuvItemArg1 || id == kKuvItemArg2) {
                in.GetLong(&arguments[id - kKuvItemArg1]);
            } else if (id == kKuvItemArg3 && type == kKuvRequestAllocateCursor) {
                CKuvIdentifier identifier;
                identifier.ReadFrom(in);
                name = Native(identifier.Text());
            }
        }
        std::string entry = std::to_string(type);
        if (type == kKuvRequestAllocateCursor || type == kKuvRequestFetch) {
            entry += " " + std::to_string(arguments[0]) + " " + std::to_string(arguments[1]);
        }
        if (!name.empty()) entry += " " + name;
        // Logged before any refusal, so a refused fetch appears too, such as "14 5 101".
        Log().push_back(entry);

        CKuvPacket packet;
        packet.Attach(reply, reply_size);
        if (type == kKuvRequestFetch) {
            // Only NEXT counts, and separately for each cursor handle: the first two give a row
            // and the third is refused with 515. The other orientations are judged by their offset
            // alone.
            const int nexts = arguments[0] == kKuvFetchNext ? ++nexts_[handle] : 0;
            if (nexts > 2 || arguments[1] > 100) return Refuse(packet, reply, 515);
            if (arguments[1] < -100) return Refuse(packet, reply, 9219);
        }
        // The flag was set by the latest prepare on this connection, so an Execute is taken to
        // belong to the statement prepared just before it.
        if (type == kKuvRequestExecute && matches_none_) return Refuse(packet, reply, 513);
        if (prepares) {
            // Only the one character after "select " is kept, so the scripts use columns of one
            // letter. Other statements leave the name empty, which marks them below as no query.
            column_ = text.rfind("select ", 0) == 0 ? text.substr(7, 1) : "";
            change_ = text.rfind("update", 0) == 0   ? kKuvStatementUpdateSearched
                      : text.rfind("delete", 0) == 0 ? kKuvStatementDeleteSearched
                                                     : 0;
            matches_none_ = text.find(" where ") != std::string::npos;
        }
        // Cursors get 101, 102 and so on, while every other reply repeats 7. Distinct handles are
        // what keeps the NEXT counts of two open cursors apart.
        packet.PutPointer(kKuvItemHandle, type == kKuvRequestAllocateCursor ? ++cursors_ : 7);
        CKuvRequestContext context;
        context.Create(10);
        if (prepares && change_ != 0) {
            context.SetCommandCode(kKuvCommandPrepare);
            context.SetStatementCode(change_);
        }
        // Only an update sends a count. A delete sends none, which makes the client show 0 by
        // itself.
        if (type == kKuvRequestExecute && change_ == kKuvStatementUpdateSearched) {
            context.SetRowCount(2);
        }
        if ((prepares && change_ == 0) || type == kKuvRequestAllocateCursor ||
            type == kKuvRequestFetch) {
            context.SetCommandCode(type == kKuvRequestFetch           ? kKuvCommandFetch
                                   : type == kKuvRequestAllocateCursor ? kKuvCommandAllocateCursor
                                                                       : kKuvCommandPrepare);
            // An insert has no column and so gets 0 here instead of a query's 18. That tells the
            // client to execute it rather than open a cursor.
            context.SetStatementCode(column_.empty() ? 0 : 18);
            context.CreateDescArea(1);
            const CKuvInteger integer;
            // CKuvIdentifier turns the name into capitals, so the "n" of the script heads the
            // printed table as N, just as cursor c1 is logged as C1.
            context.DescAreaItem(0)->SetName(CKuvIdentifier(column_.c_str()));
            context.DescAreaItem(0)->SetType(&integer);
        }
        if (type == kKuvRequestFetch) {
            // The row is laid out from the column descriptions, so it can be built only after they
            // are set.
            context.BuildRowArea();
            CKuvValue* value = nullptr;
            context.RowArea(0)->Reference(&value);
            // The value tells which fetch produced it: absolute is 5, so an offset of -2 gives
            // 4998, and relative, 6, with offset 3 gives 6003.
            const std::string row = std::to_string(1000 * arguments[0] + arguments[1]);
            value->SetText(row.c_str(), static_cast<int>(row.size()));
        }
        packet.PutLong(kKuvItemContext, 0);
        context.WriteTo(packet);
        return reply;
    }
    void Terminate() override {}

  private:
    static const std::uint8_t* Refuse(CKuvPacket& packet, std::uint8_t* reply,
                                      EKuvErrorCode code) {
        // Nothing has been put into the reply before a refusal, so the error is all it holds.
        KuvWriteReplyError(packet, code, nullptr);
        return reply;
    }
    static std::string Native(const CKuvUcStr& text) {
        // Room for four bytes a character and the closing zero; an empty text still gets its one
        // byte.
        std::vector<char> buffer(4 * static_cast<std::size_t>(text.Length()) + 1);
        text.ToNative(buffer.data(), static_cast<int>(buffer.size()));
        return buffer.data();
    }

    std::string column_;               // of the query prepared last
    std::int32_t change_ = 0;          // the data change prepared last
    bool matches_none_ = false;        // it has a WHERE, which no row matches
    std::int32_t cursors_ = 100;       // the last cursor handle given
    std::map<std::int32_t, int> nexts_;  // NEXT fetches by cursor
};

class KuvsqlDirectivesTest : public KuvsqlClientTest {
  protected:
    void SetUp() override {
        KuvsqlClientTest::SetUp();
        // The server is running already, but it asks for a service only when a client connects, so
        // this replaces the factory of the base class in time.
        KuvSetConnectionServiceFactory(OneColumnQueries::Make);
        OneColumnQueries::Log().clear();
    }
    // The script's output and whether it all succeeded; the requests it sent in `requests`.
    std::pair<std::string, bool> RunScript(const std::string& script, bool on_engine = false) {
        std::ostringstream out;
        bool ok = false;
        {
            KuvSqlClient client(out, on_engine);
            EXPECT_TRUE(client.Connect("default"));
            // Cleared after Connect and copied before the client goes, so `requests` holds what
            // the script caused and nothing of the login or the disconnect.
            OneColumnQueries::Log().clear();
            std::istringstream in(script);
            ok = client.RunScript(in);
            requests = OneColumnQueries::Log();
        }
        return {out.str(), ok};
    }
    std::vector<std::string> requests;
};

TEST_F(KuvsqlDirectivesTest, AScrollCursorSendsEachOrientationAndPrintsItsRow) {
    const auto [output, ok] = RunScript(
        "\\scroll\nselect n from t;\n\\fetch next\n\\fetch prior\n\\fetch first\n"
        "\\fetch last\n\\fetch absolute -2\n\\fetch relative 3\n\\fetch absolute 101\n"
        "\\close\n");
    // After \scroll the query prints no rows of its own; each \fetch prints one under its heading.
    // Running past the end prints condition 515 but does not count as a failure, so the script
    // still succeeds.
    EXPECT_EQ(output,
              "> \\scroll\n> select n from t\n"
              "> \\fetch next\nN\n----\n1000\n"
              "> \\fetch prior\nN\n----\n2000\n"
              "> \\fetch first\nN\n----\n3000\n"
              "> \\fetch last\nN\n----\n4000\n"
              "> \\fetch absolute -2\nN\n----\n4998\n"
              "> \\fetch relative 3\nN\n----\n6003\n"
              "> \\fetch absolute 101\nSQLSTATE 02003, code 515: fetch: end of selection set\n"
              "> \\close\n");
    EXPECT_TRUE(ok);
    // Prepare (7), then AllocateCursor (11) with 1 for a scroll cursor, then the open (12). Each
    // fetch (14) carries its orientation, from 1 for next to 6 for relative, and its offset. The
    // close sends 13 and 10.
    const std::vector<std::string> expected = {"7",      "11 1 0", "12",     "14 1 0",
                                               "14 2 0", "14 3 0", "14 4 0", "14 5 -2",
                                               "14 6 3", "14 5 101", "13",   "10"};
    EXPECT_EQ(requests, expected);
}

TEST_F(KuvsqlDirectivesTest, ANamedCursorKeepsItsRowsWhileOtherStatementsRun) {
    // Both an insert and a whole second query run between two fetches of c1, and c1 is also
    // written as C1, which must find the same cursor.
    const auto [output, ok] = RunScript(
        "\\cursor c1\nselect n from t;\n\\fetch c1 next\ninsert into t values (1);\n"
        "select m from t;\n\\fetch C1 next\n\\fetch c1 next\n\\close c1\n",
        true);
    // The plain select uses up its own two rows and ends at the third NEXT. c1 still has its
    // second row afterwards, because the rows are counted by handle, and only its own third NEXT
    // meets the end.
    EXPECT_EQ(output,
              "> \\cursor c1\n> select n from t\n> \\fetch c1 next\nN\n----\n1000\n"
              "> insert into t values (1)\n> select m from t\nM\n----\n1000\n1000\n(2 rows)\n"
              "> \\fetch C1 next\nN\n----\n1000\n"
              "> \\fetch c1 next\nSQLSTATE 02003, code 515: fetch: end of selection set\n"
              "> \\close c1\n");
    EXPECT_TRUE(ok);
    // On the engine every statement is prepared by PrepareOnEngine (8); the cursor is
    // forward-only and named.
    const std::vector<std::string> expected = {
        "8",      "11 0 0 C1", "12", "14 1 0", "8",      "9",      "10",     "8",      "11 0 0",
        "12",     "14 1 0",    "14 1 0",     "14 1 0", "13",     "10",     "14 1 0", "14 1 0",
        "13",     "10"};
    EXPECT_EQ(requests, expected);
}

// A data change prints its count of rows, also when the reply sends none (0) and when it
// matched no row (02001, which is no failure); a statement that is neither a query nor a
// data change prints nothing.
TEST_F(KuvsqlDirectivesTest, DataChangesPrintTheirRowCounts) {
    const auto [output, ok] = RunScript(
        "update t set n = 1;\ndelete from t;\ndelete from t where n = 9;\n"
        "insert into t values (1);\n");
    // For the delete with a WHERE the server refuses Execute with 513. The client still prints its
    // count of 0 first and the condition after it.
    EXPECT_EQ(output,
              "> update t set n = 1\nUPDATE 2\n> delete from t\nDELETE 0\n"
              "> delete from t where n = 9\nDELETE 0\n"
              "SQLSTATE 02001, code 513: rows were not modified by searched statement\n"
              "> insert into t values (1)\n");
    EXPECT_TRUE(ok);
}

TEST_F(KuvsqlDirectivesTest, WrongDirectivesAreReportedWithTheirLineAndChangeNothing) {
    // The numbers beside the directives are lines of this script. Each mistake is followed by
    // statements showing that the state is unchanged: \scroll b is refused, yet the waiting
    // \scroll a still takes the next query.
    const auto [output, ok] = RunScript(
        "\\fetch next\n"                 // line 1: nothing open
        "\\scroll a\n\\scroll b\n"        // 3: a waits already
        "select n from t;\n"              // a opens
        "\\scroll a\n"                     // 5: a is open
        "\\fetch a sideways\n"             // 6
        "\\close b\n"                      // 7: b never opened
        "\\cursor c\ninsert into t values (1);\n"  // 8, 9: no query, so no cursor
        "\\fetch c next\n"                 // 10
        "\\fetch a absolute -101\n"        // 11: the server's failure
        "\\close a\n\\fetch a next\n"      // 13: closed
        "\\scroll\n");                     // 14: no query follows
    EXPECT_EQ(output,
              "> \\fetch next\nkuvsql: line 1: the unnamed cursor is not open\n"
              "> \\scroll a\n> \\scroll b\n"
              "kuvsql: line 3: the directive of line 2 still waits for its query\n"
              "> select n from t\n"
              "> \\scroll a\nkuvsql: line 5: cursor a is open already\n"
              "> \\fetch a sideways\nkuvsql: line 6: \\fetch needs [NAME] and an orientation: "
              "next, prior, first, last, absolute N or relative N\n"
              "> \\close b\nkuvsql: line 7: cursor b is not open\n"
              "> \\cursor c\n> insert into t values (1)\n"
              "kuvsql: line 8: no cursor was opened: the next statement (line 9) is no query\n"
              "> \\fetch c next\nkuvsql: line 10: cursor c is not open\n"
              "> \\fetch a absolute -101\n"
              "SQLSTATE 24003, code 9219: can only fetch next in non-scroll cursor\n"
              "> \\close a\n"
              "> \\fetch a next\nkuvsql: line 13: cursor a is not open\n"
              "> \\scroll\nkuvsql: line 14: the script ends before the query of the "
              "directive\n");
    // One failure is enough to make the whole script fail, although it ran to its end.
    EXPECT_FALSE(ok);
}

}  // namespace
