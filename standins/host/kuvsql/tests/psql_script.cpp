// The psql form of a kuvsql script, and psql running it. The statements go to psql unaligned and
// without headers, each followed by an echo of a marker with the statement's SQLSTATE and
// ROW_COUNT; the lines before a marker are its rows.
#include "standins/host/kuvsql/tests/psql_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

#include "standins/host/kuvsql/client_directive.h"
#include "testing/run_command.h"

namespace {

// Written after each statement and looked for at the start of each output line, so both sides must
// use the same text. Its trailing space parts it from the SQLSTATE.
constexpr const char* kMarker = "@@kuvsql ";

}  // namespace

std::string WithParamValues(const std::string& statement, const std::string& params) {
    KuvDirective directive;
    std::string error;
    EXPECT_TRUE(KuvParseDirective(params, directive, error)) << params << ": " << error;
    std::string text;
    std::size_t next = 0;
    bool quoted = false;
    for (char c : statement) {
        // A doubled quote inside a string flips the state twice and leaves it as it was, so the
        // question mark in 'it''s ?' still counts as quoted.
        if (c == '\'') quoted = !quoted;
        if (c != '?' || quoted) {
            text += c;
        } else if (next < directive.values.size()) {
            // The literal goes in as it was written, quotes and keywords included, so DATE
            // '1995-06-08' stays a typed literal in the statement.
            text += directive.values[next++];
        }
    }
    // Values left over mean that the statement has too few markers for its \params.
    EXPECT_EQ(next, directive.values.size()) << statement;
    return text;
}

std::vector<std::string> PsqlForm(const std::vector<KuvScriptStatement>& script,
                                  const PsqlSession& session,
                                  const std::map<std::size_t, std::string>& given) {
    // Gets one entry for each script entry, an empty one where psql has nothing to do, so that an
    // index means the same statement in the script, here and in the answers.
    std::vector<std::string> form;
    // What \params and \scroll or \cursor leave for the next statement. They are held apart, so
    // the two kinds of directive may come in either order before it.
    std::string params, declare;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const std::string& text = script[i].text;
        if (const auto instead = given.find(i); instead != given.end()) {
            // The given text stands as it is, and whatever was pending goes with the entry it
            // replaces instead of falling to a later statement.
            params.clear();
            declare.clear();
            form.push_back(instead->second);
            continue;
        }
        if (text.rfind('\\', 0) != 0) {
            // Taking the pending texts also clears them, so they apply to this statement alone.
            // After a scroll directive for c1, SELECT 1 becomes DECLARE c1 SCROLL CURSOR FOR
            // SELECT 1.
            const std::string values = std::exchange(params, "");
            form.push_back(std::exchange(declare, "") +
                           (values.empty() ? text : WithParamValues(text, values)));
            continue;
        }
        KuvDirective directive;
        std::string error;
        EXPECT_TRUE(KuvParseDirective(text, directive, error)) << text << ": " << error;
        const std::string name = directive.name.empty() ? "unnamed" : directive.name;
        // The orientation is read again from the text: the directive's word is skipped, then the
        // name if it has one, and the rest is kept with a space before each word. "\fetch c1
        // absolute -1" leaves " absolute -1" and becomes FETCH absolute -1 FROM c1.
        std::istringstream words(text);
        std::string word, orientation;
        words >> word;  // \fetch
        if (!directive.name.empty()) words >> word;
        while (words >> word) orientation += " " + word;
        switch (directive.kind) {
            case KuvDirectiveKind::kParams:
                params = text;
                form.emplace_back();
                break;
            case KuvDirectiveKind::kScroll:
            case KuvDirectiveKind::kCursor:
                // Ends in " FOR " because the next statement is appended to it directly.
                declare = "DECLARE " + name +
                          (directive.kind == KuvDirectiveKind::kScroll ? " SCROLL" : "") +
                          " CURSOR" + (session.autocommit ? " WITH HOLD" : "") + " FOR ";
                form.emplace_back();
                break;
            case KuvDirectiveKind::kFetch:
                form.push_back("FETCH" + orientation + " FROM " + name);
                break;
            case KuvDirectiveKind::kClose:
                form.push_back("CLOSE " + name);
                break;
            case KuvDirectiveKind::kCommand:
                // Reached only when the caller gave no text for this index. The empty entry keeps
                // the later indexes in step.
                ADD_FAILURE() << "psql has no form of " << text;
                form.emplace_back();
                break;
        }
    }
    return form;
}

std::vector<PsqlAnswer> PsqlAnswers(PostgresCluster& cluster, const std::string& database,
                                    const std::vector<std::string>& statements,
                                    const PsqlSession& session) {
    std::string script = std::string("\\set AUTOCOMMIT ") + (session.autocommit ? "on" : "off") +
                         "\n\\set ON_ERROR_ROLLBACK on\n\\pset null NULL\n\\pset fieldsep '|'\n";
    for (const std::string& statement : statements) {
        // psql fills in both variables when it runs the echo, so they tell of the statement just
        // before it. Empty statements get their marker too, which keeps the answers in step with
        // the list.
        script += statement + ";\n\\echo " + kMarker + ":SQLSTATE :ROW_COUNT\n";
    }
    const std::string path = cluster.Directory() + "/kuvsql_script.sql";
    // The temporary stream is closed at the end of this line, so the file is complete before psql
    // opens it.
    std::ofstream(path) << script;
    // Each output line that is no marker is taken for a row, so psql must print nothing else: -X
    // skips the user's startup file, -q the notices of \pset and the command tags, -t headers and
    // footers. Error texts go to /dev/null, and a failure shows only in the SQLSTATE.
    const auto result = quill::testing::run_command(
        std::string(PostgresCluster::kBin) + "/psql -X -q -A -t -h '" + cluster.Directory() +
        "' -U postgres -d " + database + " -f '" + path + "' 2>/dev/null");
    std::vector<PsqlAnswer> answers;
    PsqlAnswer answer;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kMarker, 0) != 0) {
            answer.rows.push_back(line);
            continue;
        }
        std::istringstream fields(line.substr(std::string(kMarker).size()));
        // The line "@@kuvsql 00000 3" gives SQLSTATE 00000 and count 3.
        fields >> answer.sqlstate >> answer.count;
        // Hands over the finished answer and leaves an empty one to collect the next rows. Rows
        // with no marker after them, as when psql ended early, are never added.
        answers.push_back(std::exchange(answer, {}));
    }
    return answers;
}
