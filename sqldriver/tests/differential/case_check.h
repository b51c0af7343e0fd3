// One check of our side that the runner puts every case through, beside PostgreSQL's outcome of
// the case text: the parser's print, our engine's result. A check names
// itself, so that a known difference can say which check it concerns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/front_end.h"
#include "sqldriver/tests/support/postgres_session.h"

namespace kuv_differential {

// One of the runner's fixture databases: its name and the PostgreSQL session open on it.
struct FixtureDatabase {
    std::string name;
    PostgresSession& postgres;
};

struct CheckOutcome {
    int refused = 0;                    // the code our side refused the statement with, or 0
    std::optional<PostgresRows> rows;   // a query's rows to compare with PostgreSQL's, or nothing
    std::vector<std::string> problems;  // what the check found wrong by itself
};

class CaseCheck {
  public:
    virtual ~CaseCheck() = default;
    virtual std::string_view Name() const = 0;
    // Loads `script`, a fixture script as PostgreSQL reads it, into the check's own copy of the
    // database named `database`, for a check that keeps one; "" or what failed.
    virtual std::string LoadFixture(const std::string& /*database*/, const std::string& /*script*/) {
        return "";
    }
    // The outcome of case `c`, which our front end parsed to `parsed`, over `database`.
    virtual CheckOutcome Run(const Case& c, const ParsedText& parsed,
                             FixtureDatabase& database) = 0;
};

}  // namespace kuv_differential
