// The data-change case files (`sqldriver/tests/cases/<area>.changes`): scripts of statements
// that change the tables of a fixture, run on PostgreSQL and on our engine from the same
// fixture, whose row counts and final table contents must agree.
//
//   # group: data changes            header, first: the file's area
//   fixture changes                  the tables (fixtures/<name>.sql, and <name>.indexes.sql
//                                    when there is one: every case runs with and without them)
//
//   case <name>                      a case: its steps up to the next blank line
//   INSERT INTO t (b, a)             a statement, up to the line that ends with ";"
//     VALUES (1, 2);
//   cursor c SELECT * FROM t;        a named forward-only cursor opened over the query
//   fetch c;                         its next row
//   close c;
//
// Lines starting with "#" outside cases are comments. A malformed file raises CaseFileError
// with its file and line.
#pragma once

#include <string>
#include <vector>

namespace kuv_differential {

enum class ChangeStepKind { kStatement, kCursor, kFetch, kClose };

struct ChangeStep {
    ChangeStepKind kind = ChangeStepKind::kStatement;
    std::string cursor;  // the cursor's name, for the cursor steps
    std::string text;    // the statement, or the cursor's query (without the ";")
};

struct ChangeCase {
    std::string name;
    std::string where;  // "<file>:<line>"
    std::vector<ChangeStep> steps;
};

struct ChangeCaseFile {
    std::string path;
    std::string group;
    std::string fixture;
    std::vector<ChangeCase> cases;
};

// Reads the text `text` of the file `path` (named in messages).
ChangeCaseFile ParseChangeCaseFile(const std::string& path, const std::string& text);

}  // namespace kuv_differential
