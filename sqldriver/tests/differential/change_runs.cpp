// Running data-change cases on PostgreSQL and on our engine into comparable transcripts.
#include "sqldriver/tests/differential/change_runs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/tests/support/postgres_cluster.h"
#include "testing/run_command.h"

namespace kuv_differential {

namespace {

// Both sides must print NULL with this same mark: psql takes it through \pset null, sqlite3
// through -nullvalue, and a fetched row writes it by hand. field_text passes it through untouched,
// so NULL stays distinct from an empty text.
constexpr const char* kNull = "NULLMARK";
constexpr int kNotModified = 513;       // 02001
constexpr int kEndOfSelection = 515;    // 02003

// A field as both sides print it: a number as "%.15g", anything else unchanged.
std::string field_text(const std::string& field) {
    // The empty field has to leave here: strtod would stop at its terminator at once and the field
    // would come out as "0".
    if (field.empty() || field == kNull) return field;
    char* end = nullptr;
    const double number = std::strtod(field.c_str(), &end);
    // Only a field that strtod reads to its last character counts as a number, so "12 " and
    // "2024-01-02" stay text. strtod skips leading blanks, hence the separate test that keeps " 7"
    // as it is.
    if (*end != '\0' || std::isspace(static_cast<unsigned char>(field[0]))) return field;
    char text[40];
    // Fifteen significant digits hide differences of scale and of binary rounding: "3.50" and
    // "3.5" both give "3.5", and 0.30000000000000004 gives "0.3".
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// A row of "|"-separated fields with its numbers as field_text writes them.
std::string row_text(const std::string& line) {
    std::string out;
    // getline yields no field after a final separator, so one more "|" is added to keep a last
    // empty field: "a|" becomes "a||" and reads as "a" and "".
    std::istringstream fields(line + "|");
    bool first = true;
    for (std::string field; std::getline(fields, field, '|'); first = false) {
        out += (first ? "" : "|") + field_text(field);
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // An empty line inside the text is kept, since it can be a row whose one column is empty; the
    // newline at the end adds no line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool is_searched_change(const std::string& text) {
    std::string upper;
    for (char c : text) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    // The text must begin with the keyword itself, in either case of letters. A positioned change
    // (WHERE CURRENT OF) is left out because the 02001 check in RunOnEngine is meant for searched
    // ones.
    return (upper.rfind("UPDATE", 0) == 0 || upper.rfind("DELETE", 0) == 0) &&
           upper.find("CURRENT OF") == std::string::npos;
}

std::string sqlstate_of(int code) {
    // Five characters of SQLSTATE and the terminator.
    char state[6] = "";
    KuvSqlState(code, state);
    return state;
}

// The text of a step as PostgreSQL runs it.
std::string postgres_step(const ChangeStep& step) {
    switch (step.kind) {
        case ChangeStepKind::kCursor:
            return "DECLARE " + step.cursor + " CURSOR FOR " + step.text;
        case ChangeStepKind::kFetch:
            return "FETCH NEXT FROM " + step.cursor;
        case ChangeStepKind::kClose:
            return "CLOSE " + step.cursor;
        case ChangeStepKind::kStatement:
            break;
    }
    return step.text;
}

}  // namespace

// Numbers are rewritten before the sort, so that both sides order the same texts; sorting first
// could order "10.0" and "10" differently against their neighbours. The order is by bytes, not by
// value: "2.0|b" and "10|a" give "table t", "10|a", "2|b". Duplicate rows stay, so their number is
// compared too, and the heading goes in last to remain on top.
std::vector<std::string> TableLines(const std::string& name, std::vector<std::string> rows) {
    for (std::string& row : rows) row = row_text(row);
    std::sort(rows.begin(), rows.end());
    rows.insert(rows.begin(), "table " + name);
    return rows;
}

// Writes the whole case as one psql script with a marker line after each step, then reads the
// output back. Markers carry no step name: the n-th "@@ " line belongs to the n-th step and the
// n-th "@@table" line to the n-th table, so script and reader must change together.
std::vector<std::string> RunOnPostgres(PostgresCluster& cluster, const std::string& database,
                                       const ChangeCase& c, const std::vector<std::string>& tables) {
    const bool cursors = std::any_of(c.steps.begin(), c.steps.end(), [](const ChangeStep& step) {
        return step.kind != ChangeStepKind::kStatement;
    });
    std::string script = std::string("\\pset null ") + kNull + "\n\\pset fieldsep '|'\n";
    // With the cursors' transaction open, a failed step aborts it, and PostgreSQL answers the
    // later steps with 25P02 until the COMMIT.
    if (cursors) script += "BEGIN;\n";
    for (const ChangeStep& step : c.steps) {
        // SQLSTATE and ROW_COUNT describe the latest query only, so the echo must directly follow
        // its step. BEGIN and COMMIT get no marker, as they are no steps of the case.
        script += postgres_step(step) + ";\n\\echo @@ :SQLSTATE :ROW_COUNT\n";
    }
    // The transaction must end before the tables are read: an aborted one would refuse the
    // SELECTs. COMMIT then acts as a rollback.
    if (cursors) script += "COMMIT;\n";
    for (const std::string& table : tables) {
        script += "\\echo @@table\nSELECT * FROM " + table + ";\n";
    }
    const std::string path = cluster.Directory() + "/change_case.sql";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before psql opens it. Each run overwrites the same path, so runs on one cluster must
    // follow one another.
    std::ofstream(path) << script;
    // -X keeps a user's psqlrc from changing the output, -q drops the command tags and -A -t leave
    // bare rows, so that what is printed is rows and markers alone. Error messages are discarded
    // because the marker already carries the SQLSTATE.
    const auto result = quill::testing::run_command(
        std::string(PostgresCluster::kBin) + "/psql -X -q -A -t -h '" + cluster.Directory() +
        "' -U postgres -d " + database + " -f '" + path + "' 2>/dev/null");
    std::vector<std::string> transcript;
    std::vector<std::string> rows;
    std::size_t step = 0;
    std::size_t table = 0;
    bool in_tables = false;
    // Called at each "@@table" and once after the loop. At the first marker no table is open yet,
    // so it only clears the rows; a table without rows still gets its heading.
    const auto end_table = [&] {
        if (in_tables) {
            const std::vector<std::string> lines = TableLines(tables[table++], rows);
            transcript.insert(transcript.end(), lines.begin(), lines.end());
        }
        rows.clear();
    };
    for (const std::string& line : lines_of(result.output)) {
        if (line == "@@table") {
            end_table();
            in_tables = true;
            continue;
        }
        // Before the tables, a line without the marker is output of the step whose marker follows.
        // Once the tables begin, even a line starting with "@@ " is a row.
        if (line.rfind("@@ ", 0) != 0 || in_tables) {
            rows.push_back(line);
            continue;
        }
        // "@@ 00000 3" gives the state 00000 and the count 3, which becomes "count 3" for a
        // statement.
        std::istringstream fields(line.substr(3));
        std::string state, count;
        fields >> state >> count;
        const ChangeStep& done = c.steps[step++];
        if (state != "00000") {
            transcript.push_back("error " + state);
        } else if (done.kind == ChangeStepKind::kStatement) {
            transcript.push_back("count " + count);
        } else if (done.kind == ChangeStepKind::kFetch) {
            // A fetch past the last row succeeds in PostgreSQL and prints nothing, so the absence
            // of rows is what tells "none" from a row.
            transcript.push_back(rows.empty() ? "none" : "row " + row_text(rows.back()));
        } else {
            transcript.push_back("ok");
        }
        // Without this, rows printed by one step would be taken for the row of a later fetch.
        rows.clear();
    }
    // No marker follows the last table, so it is closed here.
    end_table();
    return transcript;
}

// Runs the steps one by one through a client, commits, and then dumps the tables from the SQLite
// file. Inside the switch, "continue" means the step has written its line, while "break" goes on
// to the shared error line below it.
std::vector<std::string> RunOnEngine(const std::string& section, const std::string& file,
                                     const ChangeCase& c, const std::vector<std::string>& tables) {
    std::vector<std::string> transcript;
    {
        kuv_engine_client::EngineClient client(section);
        if (client.ConnectError()) return {"connect error " + std::to_string(client.ConnectError())};
        for (const ChangeStep& step : c.steps) {
            int error = 0;
            switch (step.kind) {
                case ChangeStepKind::kStatement: {
                    CKuvRequestContext context;
                    error = client.ExecuteBeside(step.text, &context);
                    const int count = context.RowCount();
                    // PostgreSQL reports a change of no rows as a success with count 0, so the
                    // 02001 condition is written the same way. With any other count it goes on as
                    // an error.
                    if (error == kNotModified && count == 0) {
                        transcript.push_back("count 0");
                        continue;
                    }
                    if (error) break;
                    // The suffix makes the line differ from PostgreSQL's "count 0" on purpose, so
                    // a searched UPDATE or DELETE that lost its 02001 fails the comparison. An
                    // INSERT of no rows that returns no error reads plain "count 0".
                    transcript.push_back("count " + std::to_string(count) +
                                         (count == 0 && is_searched_change(step.text)
                                              ? " without 02001"
                                              : ""));
                    continue;
                }
                case ChangeStepKind::kCursor:
                    // The client's previous cursor is closed first and the result ignored, since
                    // there may be none. Fetch and close steps do not look at the step's cursor
                    // name: they act on the cursor opened last.
                    client.Close();
                    // The && chain stops at the first failure, so `error` keeps the code of the
                    // call that failed and Open runs only on a prepared and named cursor.
                    if (!(error = client.Prepare(step.text)) &&
                        !(error = client.Allocate(0, step.cursor))) {
                        error = client.Open();
                    }
                    if (!error) transcript.push_back("ok");
                    break;
                case ChangeStepKind::kFetch: {
                    kuv_engine_client::Row row;
                    error = client.Fetch(1, 0, &row);
                    if (error == kEndOfSelection) {
                        transcript.push_back("none");
                        continue;
                    }
                    if (error) break;
                    std::string line;
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        // A missing value becomes the NULL mark and an empty text stays empty, as
                        // psql prints them.
                        line += (i ? "|" : "") + (row[i] ? *row[i] : std::string(kNull));
                    }
                    transcript.push_back("row " + row_text(line));
                    continue;
                }
                case ChangeStepKind::kClose:
                    if (!(error = client.Close())) transcript.push_back("ok");
                    break;
            }
            // Reached by the steps that left the switch with "break"; cursor and close steps that
            // already wrote "ok" arrive with error 0 and add nothing.
            if (error) transcript.push_back("error " + sqlstate_of(error));
        }
        // As PostgreSQL's session, which commits each statement and the cursors' transaction.
        client.ExecuteImmediate("COMMIT");
    }
    for (const std::string& table : tables) {
        // The single quotes are for the shell, the double quotes make the table name an SQL
        // identifier. The separator and the NULL mark match the psql settings, so TableLines can
        // treat both outputs alike.
        const auto dump = quill::testing::run_command(
            "sqlite3 -batch -noheader -separator '|' -nullvalue " + std::string(kNull) + " '" +
            file + "' 'SELECT * FROM \"" + table + "\"'");
        const std::vector<std::string> lines = TableLines(table, lines_of(dump.output));
        transcript.insert(transcript.end(), lines.begin(), lines.end());
    }
    return transcript;
}

}  // namespace kuv_differential
