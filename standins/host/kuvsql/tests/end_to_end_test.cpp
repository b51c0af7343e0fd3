// kuvsql end to end: scripts over a fixture database made with the sqlite3 tool, run by the
// kuvsql program into a driver program it starts (a road: querrin over the DB-Library
// stand-in, or querrin_sqlite over the test back end; with or without --engine). Each road is
// a parameter of the tests, so one CTest entry runs one road. A transcript must equal its
// golden file (on a difference the transcript is written beside the test program, named in
// the failure), the rows of every query must equal PostgreSQL's for the same script, and a
// scroll cursor must answer every fetch as a PostgreSQL SCROLL cursor does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/tests/support/postgres_suite.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/value.h"
#include "standins/host/kuvsql/sql_script.h"
#include "standins/host/kuvsql/tests/kuvsql_transcript.h"
#include "standins/host/kuvsql/tests/postgres_fetches.h"
#include "standins/host/kuvsql/tests/psql_script.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

struct Road {
    const char* name;         // of the test instance and the CTest entry
    const char* environment;  // of the kuv.ini the tests write
    const char* transcript;   // the golden transcript of the query script
    bool engine;              // kuvsql --engine
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

constexpr const char* kStore = "store";        // querrin on the DB-Library stand-in's store
constexpr const char* kTestFile = "testfile";  // querrin_sqlite on a file of the test back end

// The query script's transcripts differ by the cursor that answers \fetch and by the end of
// the session. querrin without --engine fetches through the SQL Server back end's own scroll
// cursor, which answers a row number out of range with 512 "no data"; on the engine's cursor
// that is 515 or 516, by the side it ran off. The test back end's connection has explicit
// transactions, so its session ends with a transaction open, which querrin's environment
// (AUTOCOMMIT = ON) never has.
constexpr Road kRoads[] = {
    {"querrin", kStore, "queries.querrin.transcript", false},
    {"querrin_engine", kStore, "queries.querrin_engine.transcript", true},
    {"sqlite", kTestFile, "queries.querrin_sqlite.transcript", false},
    {"sqlite_engine", kTestFile, "queries.querrin_sqlite.transcript", true},
};
constexpr const Road& kEngineOnTheServer = kRoads[1];
constexpr const Road& kTestBackEnd = kRoads[2];
constexpr const Road& kEngineOnTestBackEnd = kRoads[3];

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string CaseFile(const std::string& name) {
    return std::string(KUVSQL_CASES) + "/" + name;
}

std::string Lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A temporary directory holding a kuv.ini of both environments and, made on demand with the
// sqlite3 tool, the database of each: the store directory "server" (its master.db) for
// querrin and the file "fixture.db" for querrin_sqlite.
class KuvsqlRoads {
  public:
    KuvsqlRoads() {
        dir_.write("kuv.ini",
                   std::string("[") + kStore + "]\nDriver = QUERRIN\nAUTOCOMMIT = ON\nSERVER = " +
                       dir_.path("server") + "\n[QUERRIN]\nPath = " QUERRIN_PROGRAM "\n[" +
                       kTestFile + "]\nDriver = SQLITE\nDatabase = " + dir_.path("fixture.db") +
                       "\n[SQLITE]\nPath = " QUERRIN_SQLITE_PROGRAM "\n");
        dir_.leave("server");
        dir_.leave("fixture.db");
    }
    // Makes the database of `environment` with the sqlite3 tool from the statements `sql`.
    void MakeDatabase(const std::string& environment, const std::string& sql) {
        std::filesystem::create_directories(dir_.path("server"));
        const std::string script = dir_.write("fixture.sql", sql);
        const auto made =
            quill::testing::run_command("sqlite3 '" + File(environment) + "' < '" + script + "'");
        ASSERT_EQ(made.status, 0) << made.output;
    }
    // kuvsql's output and exit status for the script file `script` on `road`, logged in as
    // the database's owner "dbo", who owns what the sqlite3 tool made there: the SQL Server
    // back end describes an unqualified table as one of the user's own.
    std::pair<std::string, int> RunKuvsql(const Road& road, const std::string& script) {
        const std::string command = "cd " + dir_.path() + " && KUV=" + dir_.path() +
                                    " XDG_DATA_HOME=" + dir_.path("server") +
                                    " QUILL_WAIT_SCALE=0.01 " KUVSQL_PROGRAM " --env " +
                                    road.environment + " --user dbo" +
                                    (road.engine ? " --engine " : " ") + script + " 2>&1";
        const auto result = quill::testing::run_command(command);
        return {result.output, result.status};
    }
    // The output of the sqlite3 tool's `query` on the database of `environment`.
    std::string Sqlite3(const std::string& environment, const std::string& query) {
        return quill::testing::run_command("sqlite3 '" + File(environment) + "' \"" + query + "\"")
            .output;
    }
    std::string Write(const std::string& name, const std::string& text) {
        return dir_.write(name, text);
    }
    const std::string& Path() const { return dir_.path(); }

  private:
    std::string File(const std::string& environment) const {
        return environment == kStore ? dir_.path("server/master.db") : dir_.path("fixture.db");
    }

    quill::testing::TempDir dir_;
};

// Compares `transcript` with the golden file `golden`; on a difference the transcript is
// written beside the test program as `<golden>.actual` and named in the failure.
void ExpectTranscript(const std::string& transcript, const std::string& golden) {
    const std::string expected = ReadFile(CaseFile(golden));
    if (transcript == expected) return;
    const std::string actual = std::string(KUVSQL_ACTUAL_DIR) + "/" + golden + ".actual";
    std::ofstream(actual, std::ios::binary) << transcript;
    ADD_FAILURE() << "the transcript differs from " << CaseFile(golden) << "; it is in " << actual;
}

// The fetches of a kuvsql script's \scroll cursors, each cursor's in order: the query after
// each \scroll, the orientations of the \fetch lines after it.
std::vector<FetchSequence> ScrollSequences(const std::vector<KuvScriptStatement>& script,
                                           const std::vector<std::string>& columns) {
    std::vector<FetchSequence> sequences;
    bool query_next = false;
    for (const KuvScriptStatement& statement : script) {
        if (statement.text == "\\scroll") {
            query_next = true;
        } else if (query_next) {
            sequences.push_back({statement.text, columns, {}});
            query_next = false;
        } else if (statement.text.rfind("\\fetch ", 0) == 0 && !sequences.empty()) {
            sequences.back().fetches.push_back(statement.text.substr(7));
        }
    }
    return sequences;
}

// The rows kuvsql's \fetch lines printed in `transcript`, in order.
std::vector<std::optional<std::string>> FetchedRows(const std::string& transcript) {
    std::vector<std::optional<std::string>> rows;
    for (const KuvsqlBlock& block : KuvsqlBlocks(transcript)) {
        if (block.statement.rfind("\\fetch ", 0) == 0)
            rows.push_back(KuvsqlFetchedRow(block.lines));
    }
    return rows;
}

std::string Shown(const std::optional<std::string>& row) {
    return row ? *row : "(no row)";
}

void ExpectSameFetches(const std::vector<std::optional<std::string>>& ours,
                       const std::vector<std::optional<std::string>>& postgres,
                       const std::vector<FetchSequence>& sequences) {
    ASSERT_EQ(ours.size(), postgres.size());
    std::size_t i = 0;
    for (const FetchSequence& sequence : sequences) {
        for (std::size_t k = 0; k < sequence.fetches.size(); ++k, ++i) {
            EXPECT_EQ(Shown(ours[i]), Shown(postgres[i]))
                << sequence.query << ": fetch " << k + 1 << " of "
                << ::testing::PrintToString(sequence.fetches);
        }
    }
}

// PostgreSQL's rows as kuvsql's table prints them: fields joined by "|", NULL as "NULL".
std::vector<std::string> JoinedRows(const PostgresRows& result) {
    std::vector<std::string> rows;
    for (const auto& row : result.rows) {
        std::string joined;
        for (std::size_t i = 0; i < row.size(); ++i) {
            joined += (i > 0 ? "|" : "") + row[i].value_or("NULL");
        }
        rows.push_back(joined);
    }
    return rows;
}

// What kuvsql printed for the statement `statement` (its block of the transcript) against
// what psql answered to its psql form: a query's rows, a fetch's row, a data change's count.
void ExpectPsqlOutcome(const std::string& statement, const KuvsqlBlock& block,
                       const PsqlAnswer& answer) {
    const std::string lowered = Lowered(statement);
    const std::string verb = lowered.substr(0, lowered.find(' '));
    if (verb == "select" && !block.lines.empty() && block.lines.back().rfind("(", 0) == 0) {
        EXPECT_EQ(KuvsqlTableRows(block.lines), answer.rows) << statement;
    } else if (verb == "\\fetch") {
        EXPECT_EQ(Shown(KuvsqlFetchedRow(block.lines)),
                  answer.rows.empty() ? "(no row)" : answer.rows.front())
            << statement;
    } else if (verb == "insert" || verb == "update" || verb == "delete") {
        ASSERT_FALSE(block.lines.empty()) << statement;
        std::string word = verb;  // as kuvsql prints it: "UPDATE 2"
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(block.lines.front(), word + " " + answer.count) << statement;
    }
}

class KuvsqlEndToEnd : public PostgresSuite<::testing::TestWithParam<Road>> {
  protected:
    void SetUp() override {
        PostgresSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        roads_.MakeDatabase(GetParam().environment, ReadFile(CaseFile("fixture.sql")));
        static bool loaded = false;  // into the suite's one cluster
        if (!loaded) {
            ASSERT_EQ(Cluster().Execute(ReadFile(CaseFile("fixture.sql"))).sqlstate, "");
            loaded = true;
        }
    }
    // Every query of `transcript` printed as a table gives PostgreSQL's rows, in the order
    // ORDER BY gives; a query after \params is given to PostgreSQL with the values in place
    // of its parameters.
    void ExpectPostgresRows(const std::string& transcript) {
        std::string params;  // the \params directive before the block, if any
        for (const KuvsqlBlock& block : KuvsqlBlocks(transcript)) {
            const std::string given = std::exchange(params, "");
            if (block.statement.rfind("\\params ", 0) == 0) params = block.statement;
            if (Lowered(block.statement).rfind("select ", 0) != 0 || block.lines.empty() ||
                block.lines.back().rfind("(", 0) != 0) {
                continue;  // not a query printed as a table (the \scroll query stays open)
            }
            const std::string query =
                given.empty() ? block.statement : WithParamValues(block.statement, given);
            const PostgresRows expected = Cluster().QueryRows(query);
            ASSERT_EQ(expected.sqlstate, "") << query;
            EXPECT_EQ(KuvsqlTableRows(block.lines), JoinedRows(expected)) << query;
        }
    }
    // Runs the case script `script` on the road `road` only (skipped on the others): its
    // transcript equals `golden` and its queries give PostgreSQL's rows.
    void RunScriptOn(const Road& road, const char* script, const char* golden) {
        if (std::string(GetParam().name) != road.name) {
            GTEST_SKIP() << "the script is for the road " << road.name;
        }
        const std::string transcript = roads_.RunKuvsql(GetParam(), CaseFile(script)).first;
        ExpectTranscript(transcript, golden);
        ExpectPostgresRows(transcript);
    }
    KuvsqlRoads roads_;
};

// Every query of the script gives PostgreSQL's rows, in the order ORDER BY gives; the scroll cursor
// fetches as PostgreSQL's does; the transcript is the back end's golden file, with and without
// --engine.
TEST_P(KuvsqlEndToEnd, QueryScriptGivesPostgresRowsAndItsTranscript) {
    const std::string script = ReadFile(CaseFile("queries.sql"));
    // The exit status is left to the transcript, which shows every condition.
    const std::string transcript = roads_.RunKuvsql(GetParam(), CaseFile("queries.sql")).first;
    ExpectTranscript(transcript, GetParam().transcript);
    ExpectPostgresRows(transcript);
    const std::vector<FetchSequence> sequences =
        ScrollSequences(KuvSplitStatements(script), {"pno", "pname"});
    ExpectSameFetches(FetchedRows(transcript), PostgresFetches(Cluster(), sequences), sequences);
}

// Correlated subqueries, IN, ALL and ANY, EXISTS, LIKE with ESCAPE and every set function
// under GROUP BY and HAVING, on the engine over the test back end: PostgreSQL's rows and the
// golden transcript.
TEST_P(KuvsqlEndToEnd, SubqueryScriptOnTheEngineGivesPostgresRows) {
    RunScriptOn(kEngineOnTestBackEnd, "subqueries.sql", "subqueries.querrin_sqlite.transcript");
}

// Every join kind, an anti-join, NATURAL and USING joins and the set operations with and without
// ALL give PostgreSQL's rows on the engine over the test back end, and print the golden
// transcript. (The DB-Library stand-in's connection serves one open result at a time, so a
// join whose sides are read together answers "busy" there.)
TEST_P(KuvsqlEndToEnd, JoinScriptOnTheEngineGivesPostgresRowsAndItsTranscript) {
    RunScriptOn(kEngineOnTestBackEnd, "joins.sql", "joins.querrin_sqlite.transcript");
}

// Dynamic parameters in WHERE and in the select list given by \params in each literal form, on
// the engine over the test back end: PostgreSQL's rows for the queries with the values in place
// of the parameters, and the golden transcript with the errors of a wrong count, a missing
// \params and values the parameters' types refuse.
TEST_P(KuvsqlEndToEnd, ParamsScriptOnTheEngineGivesPostgresRowsAndItsTranscript) {
    RunScriptOn(kEngineOnTestBackEnd, "params.sql", "params.querrin_sqlite.transcript");
}

// The whole engine road in one session on the test back end: a table made, filled through
// \params, queried with a LEFT JOIN, GROUP BY with HAVING and UNION, read through a scroll
// cursor, changed through WHERE CURRENT OF a named cursor and by search, committed, and a later
// change rolled back. The transcript is the golden file; psql running the same script (values
// in place of the parameters, the cursors DECLAREd) gives the same rows, fetched rows and row
// counts, and leaves the same rows in the table as the sqlite3 tool reads from ours.
TEST_P(KuvsqlEndToEnd, EngineRoadScriptDoesWhatPsqlDoes) {
    if (std::string(GetParam().name) != kEngineOnTestBackEnd.name) {
        GTEST_SKIP() << "the script is for the road " << kEngineOnTestBackEnd.name;
    }
    const auto [transcript, status] = roads_.RunKuvsql(GetParam(), CaseFile("engine_road.sql"));
    ExpectTranscript(transcript, "engine_road.querrin_sqlite.transcript");
    EXPECT_EQ(status, 0);
    const std::vector<KuvScriptStatement> script =
        KuvSplitStatements(ReadFile(CaseFile("engine_road.sql")));
    const std::vector<std::string> form = PsqlForm(script);
    std::vector<std::string> sent;
    for (const std::string& statement : form) {
        if (!statement.empty()) sent.push_back(statement);
    }
    const std::vector<PsqlAnswer> answers = PsqlAnswers(Cluster(), "postgres", sent);
    ASSERT_EQ(answers.size(), sent.size());
    const std::vector<KuvsqlBlock> blocks = KuvsqlBlocks(transcript);
    ASSERT_EQ(blocks.size(), script.size());
    for (std::size_t i = 0, answered = 0; i < script.size(); ++i) {
        if (form[i].empty()) continue;
        const PsqlAnswer& answer = answers[answered++];
        EXPECT_EQ(answer.sqlstate, "00000") << form[i];
        ExpectPsqlOutcome(script[i].text, blocks[i], answer);
    }
    const std::string contents = "SELECT item, sno, qty, COALESCE(note, 'NULL') FROM stock";
    const PostgresRows postgres = Cluster().QueryRows(contents + " ORDER BY item");
    ASSERT_EQ(postgres.sqlstate, "");
    std::string left;  // in PostgreSQL, as the sqlite3 tool prints rows
    for (const std::string& row : JoinedRows(postgres)) left += row + "\n";
    EXPECT_EQ(roads_.Sqlite3(kTestFile, contents + " ORDER BY item"), left);
}

// The engine on the SQL Server back end: one-table queries and a join, whose tables are read one
// after the other, run. The back end's one server connection holds one pending result, so a
// second scan while one is pending is refused with "SQL-Server process is busy" (52992, the back
// end's message 5): a subquery under a streamed query, and a table described while a cursor
// streams its rows (an ORDER BY cursor reads its rows at open and keeps none pending). Once the
// cursor is closed the connection serves again. A three-row INSERT whose third row the server
// refuses leaves none of its rows: the statement is undone as a whole.
TEST_P(KuvsqlEndToEnd, TheEngineOnTheServerServesOneScanAtATime) {
    RunScriptOn(kEngineOnTheServer, "server_connection.sql",
                "server_connection.querrin_engine.transcript");
}

// Every orientation from before the first row, on a row and after the last, over results of
// 0, 1 and 3 rows, on a cursor of its own: the same rows and the same "no row" answers as a
// PostgreSQL SCROLL cursor.
TEST_P(KuvsqlEndToEnd, ScrollCursorsFetchAsPostgresDoes) {
    const char* const orientations[] = {
        "next",       "prior",      "first",       "last",        "absolute 1",  "absolute 2",
        "absolute 4", "absolute 0", "absolute -1", "absolute -3", "absolute -4", "relative 1",
        "relative 2", "relative 0", "relative -1", "relative -2",
    };
    // The fetches that move the cursor to the position, none for before the first row.
    const std::vector<std::vector<std::string>> positions = {
        {}, {"absolute 1"}, {"absolute 2"}, {"last", "next"}};
    std::vector<FetchSequence> sequences;
    std::string script;
    for (const char* table : {"rows0", "rows1", "rows3"}) {
        for (const auto& position : positions) {
            for (const char* orientation : orientations) {
                FetchSequence sequence{
                    std::string("SELECT v FROM ") + table + " ORDER BY v", {"v"}, position};
                sequence.fetches.push_back(orientation);
                script += "\\scroll\n" + sequence.query + ";\n";
                for (const std::string& fetch : sequence.fetches)
                    script += "\\fetch " + fetch + "\n";
                script += "\\close\n";
                sequences.push_back(std::move(sequence));
            }
        }
    }
    const std::string file = roads_.Write("scroll.sql", script);
    const std::string transcript = roads_.RunKuvsql(GetParam(), file).first;
    ExpectSameFetches(FetchedRows(transcript), PostgresFetches(Cluster(), sequences), sequences);
}


INSTANTIATE_TEST_SUITE_P(Roads, KuvsqlEndToEnd, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

// The SQL-92 type names of the columns a query describes, read through the client library as
// kuvsql uses it.
std::vector<std::string> DescribedTypes(const std::string& directory, const char* query) {
    setenv("KUV", directory.c_str(), 1);
    setenv("QUILL_WAIT_SCALE", "0.01", 1);
    CKuvServiceProxy proxy;
    CKuvRequestContext context;
    context.Create(50);
    std::uintptr_t connection = 0, statement = 0;
    std::vector<std::string> types;
    const CKuvUcStr environment(kTestFile), login(""), password(""), text(query);
    EXPECT_TRUE(KuvTry([&] {
        proxy.Initialize(&context);
        proxy.Connect(&context, &connection, &environment, &login, &password);
        proxy.Prepare(&context, connection, &statement, &text);
        for (int i = 0; i < context.DescAreaCount(); ++i) {
            CKuvUcStr name;
            context.DescAreaItem(i)->GetType()->GetTypeName(name);
            std::vector<char> native(4 * static_cast<std::size_t>(name.Length()) + 1);
            name.ToNative(native.data(), static_cast<int>(native.size()));
            types.push_back(native.data());
        }
        proxy.FreeStatement(&context, &statement);
    }));
    KuvTry([&] { proxy.Disconnect(&context, &connection); });
    KuvTry([&] { proxy.Terminate(&context); });
    unsetenv("QUILL_WAIT_SCALE");
    unsetenv("KUV");
    return types;
}

class KuvsqlSchemaStatements : public ::testing::Test {
  protected:
    void SetUp() override { roads_.MakeDatabase(kTestFile, "VACUUM;\n"); }
    // What the sqlite3 tool shows after the script: the remaining table with its declared
    // types, NOT NULL flags and indexes, and no table of the refused CHECK.
    void ExpectSchemaLeftBehind() {
        EXPECT_EQ(roads_.Sqlite3(kTestFile,
                                 "SELECT name FROM sqlite_master WHERE type = 'table' "
                                 "ORDER BY name"),
                  "SUPPLIERS\n");
        EXPECT_EQ(roads_.Sqlite3(kTestFile,
                                 "SELECT name, type, \\\"notnull\\\" FROM "
                                 "pragma_table_info('SUPPLIERS')"),
                  "SNO|INTEGER|1\nSNAME|CHARACTER VARYING(20)|1\nSTATUS|SMALLINT|0\n"
                  "CITY|CHARACTER(12)|0\n");
        EXPECT_EQ(roads_.Sqlite3(kTestFile,
                                 "SELECT name, \\\"unique\\\" FROM "
                                 "pragma_index_list('SUPPLIERS') ORDER BY name"),
                  "SUPPLIERS_BY_NAME|1\nSUPPLIERS_PK1|1\n");
    }
    // The statements of the schema script, without its queries when `queries` is false.
    static std::string SchemaScript(bool queries) {
        std::string script;
        for (const KuvScriptStatement& statement :
             KuvSplitStatements(ReadFile(CaseFile("schema.sql")))) {
            if (queries || Lowered(statement.text).rfind("select ", 0) != 0) {
                script += statement.text + ";\n";
            }
        }
        return script;
    }
    // Runs the schema script on the test back end, its queries left out unless `queries`: the
    // transcript equals `golden`, the CHECK failed, and the sqlite3 tool shows what is left.
    void RunSchemaScript(bool queries, const char* golden) {
        const auto [transcript, status] =
            roads_.RunKuvsql(kTestBackEnd, roads_.Write("schema.sql", SchemaScript(queries)));
        ExpectTranscript(transcript, golden);
        EXPECT_EQ(status, 1);
        ExpectSchemaLeftBehind();
    }
    KuvsqlRoads roads_;
};

// The script without its queries: the tables and the index are made, one table is dropped,
// and the CHECK is refused with 0A000, leaving no table.
TEST_F(KuvsqlSchemaStatements, TablesAndIndexesAreMadeAndDroppedAndCheckIsRefused) {
    RunSchemaScript(false, "definitions.querrin_sqlite.transcript");
}

// The whole script, its queries of the empty tables among them.
TEST_F(KuvsqlSchemaStatements, EmptyTablesAreQueried) {
    RunSchemaScript(true, "schema.querrin_sqlite.transcript");
}

// The columns of the empty tables are described with their declared types.
TEST_F(KuvsqlSchemaStatements, EmptyTablesDescribeTheirDeclaredTypes) {
    const std::string tables =
        SchemaScript(false).substr(0, SchemaScript(false).find("CREATE UNIQUE")) + "COMMIT;\n";
    roads_.RunKuvsql(kTestBackEnd, roads_.Write("tables.sql", tables));
    EXPECT_EQ(DescribedTypes(roads_.Path(), "SELECT * FROM suppliers"),
              (std::vector<std::string>{"INTEGER", "CHARACTER VARYING(20)", "SMALLINT",
                                        "CHARACTER(12)"}));
    EXPECT_EQ(DescribedTypes(roads_.Path(), "SELECT sno, qty, shipped FROM shipments"),
              (std::vector<std::string>{"INTEGER", "NUMERIC(8,2)", "DATE"}));
}

}  // namespace
