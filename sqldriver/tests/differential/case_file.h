// The case files of the differential tests: SQL scripts grouped by area
// (`sqldriver/tests/cases/<area>.test`), read into the list of their cases.
//
//   # group: joins                     header, first: the file's area
//   fixture typed                      tables the cases read (fixtures/<name>.sql)
//
//   statement ok                       a statement every side accepts
//   CREATE TABLE s (a INTEGER)
//
//   statement error 14122              our side refuses it with that code, PostgreSQL too
//   SELECT a FROM t UNION ...
//
//   deviation <name>                   a known difference (known_differences.h) of the next case;
//                                      several marks name differences of different checks
//   pending <family>                   the next case is of a family our engine does not run
//                                      yet (pending_families.h); with a deviation or alone
//   query IT rowsort                   a query: one letter a result column (I integer, R floating
//   SELECT i, c FROM t                 point, compared as "%.15g", T anything else); rowsort
//                                      compares the rows as a multiset, nosort by its ORDER BY
//   ----                               optional: the expected rows, for what PostgreSQL lacks;
//   1	abc                             tab between values, NULL and (empty) for the empty text
//
//   foreach kind INNER LEFT "FULL OUTER"    the lines up to endloop once a value, ${kind}
//   ...                                     replaced by it; loops nest
//   endloop
//
// A statement runs from the line after its directive to the next blank line (or "----"), its
// lines joined by "\n". Lines starting with "#" outside statements are comments. A malformed
// file raises CaseFileError with its file and line.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sqldriver/tests/differential/known_differences.h"
#include "sqldriver/tests/differential/pending_families.h"
#include "sqldriver/tests/differential/result_compare.h"

namespace kuv_differential {

enum class CaseKind { kStatementOk, kStatementError, kQuery };

enum class SortMode {
    kRowSort,  // the rows as a multiset
    kNoSort,   // the rows in the order of the query's ORDER BY
};

struct Case {
    CaseKind kind = CaseKind::kQuery;
    std::string text;    // the statement
    std::string where;   // "<file>:<line>", with the loop values that made it: "[kind=LEFT]"
    int error_code = 0;  // statement error: the code our side raises
    std::string types;   // query: one letter a result column
    SortMode sort = SortMode::kRowSort;  // query
    std::optional<ResultRows> expected;  // query: the "----" block, when there is one
    std::vector<const KnownDifference*> deviations;  // at most one of each check
    const PendingFamily* pending = nullptr;
};

// The deviation of `c` that concerns the check named `check`; null when it has none.
const KnownDifference* DeviationOf(const Case& c, std::string_view check);

struct CaseFile {
    std::string path;
    std::string group;
    std::vector<std::pair<std::string, int>> fixtures;  // each fixture's name and line
    std::vector<Case> cases;
};

class CaseFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the case text `text` of the file `path` (named in messages).
CaseFile ParseCaseFile(const std::string& path, const std::string& text);

// Reads the file at `path`; CaseFileError also when it cannot be read.
CaseFile ReadCaseFile(const std::string& path);

// The names of the "*.test" files of `directory` without their extension, sorted.
std::vector<std::string> CaseFileNames(const std::string& directory);

// Every "*.test" file of `directory`, by name.
std::vector<CaseFile> ReadCaseDirectory(const std::string& directory);

}  // namespace kuv_differential
