// The case files of road_cases/ on the whole road: each script runs through `kuvsql --unaligned`
// into a freshly started querrin on the embedded store, in both environments of the shipped
// kuv.ini (AUTOCOMMIT ON and OFF), and its psql form runs on a fresh PostgreSQL database with
// the same AUTOCOMMIT. Statement by statement the SQLSTATE class, a query's or a fetch's rows
// and a data change's row count agree, but where a mark says they differ (then they must still
// differ); at the end every table holds the same rows (the sqlite3 tool on the store's files
// beside psql). The format of the case files is in road_cases/README.md.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "sqldriver/tests/support/postgres_suite.h"
#include "standins/host/kuvsql/tests/psql_script.h"
#include "standins/host/kuvsql/tests/road_case.h"
#include "testing/run_command.h"
#include "testing/temp_dir.h"

namespace {

constexpr const char* kCases[] = {"ddl", "changes", "transactions", "catalogs", "cursors"};
constexpr const char* kEnvironments[] = {"default", "transactions"};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first word of `statement` after its leading comments, upper-cased.
std::string Verb(const std::string& statement) {
    std::istringstream in(statement);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        if (words >> word && word.rfind("--", 0) != 0) return RoadUpperCase(word);
    }
    return "";
}

// What one statement came to on one side.
struct Outcome {
    std::string sqlstate = "00000";  // a class 01 or 02 condition counts as success
    std::string count;               // a data change's row count
    std::vector<std::string> rows;   // a query's or a fetch's rows, fields joined by "|"
};

bool Succeeded(const std::string& sqlstate) {
    return sqlstate == "00000" || sqlstate.rfind("01", 0) == 0 || sqlstate.rfind("02", 0) == 0;
}

// What kuvsql --unaligned printed for one statement: its rows, "INSERT n" and the like, and the
// conditions ("SQLSTATE <state>, code …"), the first failing one deciding the SQLSTATE.
Outcome OurOutcome(const std::vector<std::string>& lines) {
    Outcome outcome;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string word, number;
        words >> word >> number;
        if (line.rfind("SQLSTATE ", 0) == 0) {
            const std::string state = line.substr(9, 5);
            if (!Succeeded(state) && Succeeded(outcome.sqlstate)) outcome.sqlstate = state;
        } else if (line.rfind("kuvsql: ", 0) == 0) {
            outcome.sqlstate = line;  // kuvsql's own complaint: no psql answer matches it
        } else if ((word == "INSERT" || word == "UPDATE" || word == "DELETE") &&
                   outcome.count.empty() && !number.empty() &&
                   number.find_first_not_of("0123456789") == std::string::npos) {
            outcome.count = number;
        } else {
            outcome.rows.push_back(line);
        }
    }
    return outcome;
}

Outcome PostgresOutcome(const PsqlAnswer& answer) {
    return {Succeeded(answer.sqlstate) ? "00000" : answer.sqlstate, answer.count, answer.rows};
}

// How our outcome of the statement `form` (its psql form) differs from PostgreSQL's; empty
// when they agree. Conditions agree by their SQLSTATE class.
std::string Difference(const std::string& form, const Outcome& ours, const Outcome& postgres) {
    const auto joined = [](const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows) text += "\n    " + row;
        return rows.empty() ? std::string(" (none)") : text;
    };
    if (ours.sqlstate.substr(0, 2) != postgres.sqlstate.substr(0, 2)) {
        return "SQLSTATE " + ours.sqlstate + ", PostgreSQL's " + postgres.sqlstate;
    }
    if (ours.sqlstate != "00000") return "";
    const std::string verb = Verb(form);
    if ((verb == "SELECT" || verb == "FETCH") && ours.rows != postgres.rows) {
        return "rows" + joined(ours.rows) + "\n  PostgreSQL's" + joined(postgres.rows);
    }
    if ((verb == "INSERT" || verb == "UPDATE" || verb == "DELETE") &&
        ours.count != postgres.count) {
        return "count " + ours.count + ", PostgreSQL's " + postgres.count;
    }
    return "";
}

// kuvsql's transcript cut at the echo of each statement of `statements`, in order: the lines it
// printed for each. Fails the test when an echo is missing.
std::vector<std::vector<std::string>> Blocks(const std::string& transcript,
                                             const std::vector<KuvScriptStatement>& statements) {
    std::vector<std::size_t> starts, ends;
    std::size_t at = 0;
    for (const KuvScriptStatement& statement : statements) {
        const std::string echo = "> " + statement.text + "\n";
        at = transcript.find(echo, at);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no echo of line " << statement.line << " in\n" << transcript;
            return {};
        }
        starts.push_back(at);
        ends.push_back(at += echo.size());
    }
    std::vector<std::vector<std::string>> blocks;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : transcript.size();
        blocks.push_back(Lines(transcript.substr(ends[i], next - ends[i])));
    }
    return blocks;
}

// The rows of a table as a sorted list, so that both sides compare whatever their order.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

class KuvsqlRoadCases
    : public PostgresSuite<::testing::TestWithParam<std::tuple<const char*, const char*>>> {
  protected:
    void SetUp() override {
        PostgresSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        name_ = std::get<0>(GetParam());
        environment_ = std::get<1>(GetParam());
        session_.autocommit = environment_ == "default";
        std::string error;
        ASSERT_TRUE(ReadRoadCase(ReadText(std::string(KUVSQL_ROAD_CASES) + "/" + name_ + ".sql"),
                                 case_, error))
            << name_ << ".sql: " << error;
        WriteShippedKuvIni();
        database_ = "road_" + name_ + "_" + environment_;
        ASSERT_EQ(Cluster()
                      .Execute("DROP DATABASE IF EXISTS " + database_ + ";\nCREATE DATABASE " +
                               database_ + ";")
                      .sqlstate,
                  "");
    }
    // The kuv.ini of the examples as shipped, its store in this test's directory and its
    // driver the program built.
    void WriteShippedKuvIni() {
        std::string ini;
        for (const std::string& line : Lines(ReadText(KUVSQL_EXAMPLES "/kuv.ini"))) {
            if (line.rfind("SERVER =", 0) == 0) {
                ini += "SERVER = " + dir_.path("server") + "\n";
            } else if (line.rfind("Path =", 0) == 0) {
                ini += "Path = " QUERRIN_PROGRAM "\n";
            } else {
                ini += line + "\n";
            }
        }
        dir_.write("kuv.ini", ini);
        dir_.leave("server");
    }
    // kuvsql's transcript of the case's script, as the database's owner "dbo".
    std::string RunKuvsql() {
        const std::string script = dir_.write("case.sql", case_.script);
        return quill::testing::run_command(
                   "cd " + dir_.path() + " && KUV=" + dir_.path() + " XDG_DATA_HOME=" +
                   dir_.path("server") + " QUILL_WAIT_SCALE=0.01 " KUVSQL_PROGRAM
                   " --unaligned --user dbo --env " + environment_ + " " + script + " 2>&1")
            .output;
    }
    // Every statement's outcome agrees with PostgreSQL's, or differs where it is marked.
    void ExpectSameOutcomes(const std::string& transcript) {
        const std::vector<std::string> form = PsqlForm(case_.statements, session_, case_.psql);
        std::vector<std::string> sent;
        for (const std::string& statement : form) {
            if (!statement.empty()) sent.push_back(statement);
        }
        const std::vector<PsqlAnswer> answers = PsqlAnswers(Cluster(), database_, sent, session_);
        ASSERT_EQ(answers.size(), sent.size());
        const auto blocks = Blocks(transcript, case_.statements);
        ASSERT_EQ(blocks.size(), case_.statements.size());
        for (std::size_t i = 0, answered = 0; i < form.size(); ++i) {
            if (form[i].empty()) continue;
            const KuvScriptStatement& statement = case_.statements[i];
            const std::string difference = Difference(form[i], OurOutcome(blocks[i]),
                                                      PostgresOutcome(answers[answered++]));
            const std::string reason = RoadDifference(case_, i, environment_);
            if (reason.empty()) {
                EXPECT_EQ(difference, "") << name_ << ".sql line " << statement.line << ": "
                                          << statement.text;
            } else {
                EXPECT_NE(difference, "") << name_ << ".sql line " << statement.line << ": "
                                          << statement.text << "\n  no longer differs (" << reason
                                          << ")";
            }
        }
    }
    // The tables the sqlite3 tool finds in the store's database `file` (beside the store's
    // own), by upper-case name.
    std::map<std::string, std::string> StoreTables(const std::string& file) {
        std::map<std::string, std::string> tables;
        for (const std::string& name : Lines(Sqlite3(
                 file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'quill_%' AND name NOT LIKE 'sqlite_%' AND name <> 'sysusers'"))) {
            tables[RoadUpperCase(name)] = name;
        }
        return tables;
    }
    // The sqlite3 tool's output for `query` on `file`, the query given on its input.
    std::string Sqlite3(const std::string& file, const std::string& query) {
        const std::string input = dir_.write("sqlite3.sql", query + ";\n");
        return quill::testing::run_command("sqlite3 -nullvalue NULL '" + file + "' < '" + input +
                                           "'")
            .output;
    }
    std::vector<std::string> PostgresRows(const std::string& query) {
        const std::vector<PsqlAnswer> answers = PsqlAnswers(Cluster(), database_, {query});
        EXPECT_EQ(answers.size(), 1u) << query;
        if (answers.empty()) return {};
        EXPECT_EQ(answers[0].sqlstate, "00000") << query;
        return answers[0].rows;
    }
    // Each database of the store holds the tables of its PostgreSQL schema ("master" is
    // "public"), each with the same rows, compared as the store keeps values: NUMERIC by
    // their number, CHARACTER without the padding (added when a value is fetched), TIMESTAMP in
    // the store's one text form.
    void ExpectSameTables() {
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path("server"))) {
            if (entry.path().extension() != ".db") continue;
            const std::string catalog = entry.path().stem().string();
            const std::string schema = catalog == "master" ? "public" : catalog;
            std::map<std::string, std::string> store = StoreTables(entry.path().string());
            std::set<std::string> postgres;
            for (const std::string& table : PostgresRows(
                     "SELECT table_name FROM information_schema.tables WHERE table_schema = '" +
                     schema + "' AND table_type = 'BASE TABLE'")) {
                postgres.insert(RoadUpperCase(table));
                SCOPED_TRACE(catalog + "." + table);
                const std::string reason =
                    RoadTableDifference(case_, RoadUpperCase(table), environment_);
                if (!store.count(RoadUpperCase(table))) {
                    EXPECT_NE(reason, "") << "the store has no table " << table;
                    continue;
                }
                std::string columns;
                for (const std::string& column : PostgresRows(
                         "SELECT CASE data_type WHEN 'numeric' THEN 'trim_scale(' || "
                         "quote_ident(column_name) || ')' WHEN 'character' THEN 'rtrim(' || "
                         "quote_ident(column_name) || ')' WHEN 'timestamp without time zone' "
                         "THEN 'to_char(' || quote_ident(column_name) || ', ''YYYY-MM-DD "
                         "HH24:MI:SS.MS'')' ELSE quote_ident(column_name) END "
                         "FROM information_schema.columns WHERE table_schema = '" +
                         schema + "' AND table_name = '" + table +
                         "' ORDER BY ordinal_position")) {
                    columns += (columns.empty() ? "" : ", ") + column;
                }
                const auto ours = Sorted(
                    Lines(Sqlite3(entry.path().string(),
                                       "SELECT * FROM " + Quoted(store[RoadUpperCase(table)]))));
                const auto theirs = Sorted(PostgresRows("SELECT " + columns + " FROM " + schema +
                                                        "." + Quoted(table)));
                if (reason.empty()) {
                    EXPECT_EQ(ours, theirs);
                } else {
                    EXPECT_NE(ours, theirs) << "no longer differs (" << reason << ")";
                }
            }
            for (const auto& [table, name] : store) {
                EXPECT_TRUE(postgres.count(table) ||
                            !RoadTableDifference(case_, table, environment_).empty())
                    << catalog << "." << name << " is not in PostgreSQL's schema " << schema;
            }
        }
    }
    static std::string Quoted(const std::string& name) {
        std::string quoted = "\"";
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }

    quill::testing::TempDir dir_;
    std::string name_, environment_, database_;
    PsqlSession session_;
    RoadCase case_;
};

TEST_P(KuvsqlRoadCases, OutcomesAndTablesAgreeWithPostgres) {
    const std::string transcript = RunKuvsql();
    ExpectSameOutcomes(transcript);
    ExpectSameTables();
    if (HasFailure()) {
        const std::string kept =
            std::string(KUVSQL_ACTUAL_DIR) + "/" + name_ + "." + environment_ + ".transcript";
        std::ofstream(kept, std::ios::binary) << transcript;
        ADD_FAILURE() << "kuvsql's transcript is in " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoadCases, KuvsqlRoadCases,
    ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kEnvironments)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param);
    });

}  // namespace
