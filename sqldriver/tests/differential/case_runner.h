// Runs case files against PostgreSQL 15 and through the checks of our side.
//
// Every case runs over two databases of the cluster holding the same fixture tables, one
// without indexes ("<prefix>_plain") and one with them ("<prefix>_indexed"): the fixture
// `<name>` is `<fixture directory>/<name>.sql`, and `<name>.indexes.sql`, when there is one,
// adds the indexes to the second database. A fixture is loaded once, on first use, into
// PostgreSQL and into the copies of the checks that keep their own (CaseCheck::LoadFixture).
//
// For each case and database:
// - statement ok: PostgreSQL and every check accept it (every check, and PostgreSQL refuses it,
//   when marked with a form PostgreSQL lacks);
// - statement error <code>: PostgreSQL refuses it (accepts it, when marked with a refusal); the
//   first check that refuses it does so with <code>, and some check does;
// - query: PostgreSQL's rows (or the expected rows of the case) are the reference; each check's
//   rows must match them (result_compare.h: by the ORDER BY keys when the case is nosort), and
//   must differ (or the check refuse the query) when the case is marked with a known difference
//   of that check.
// A case marked pending (pending_families.h) must not yet give its own outcome on the engine
// check: that check must refuse a statement ok, refuse a statement error with another code, or
// differ from the reference rows; the other checks hold the case to it as usual. A statement
// marked with an outcome deviation of a check must not give its own outcome on that check, in
// the same way.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sqldriver/tests/differential/case_check.h"
#include "sqldriver/tests/differential/case_file.h"
#include "sqldriver/tests/differential/front_end.h"
#include "sqldriver/tests/support/postgres_cluster.h"

namespace kuv_differential {

class CaseRunner {
  public:
    // `checks` run in order; the runner keeps the references.
    CaseRunner(PostgresCluster& cluster, FrontEnd& front_end, std::vector<CaseCheck*> checks,
               std::string fixture_directory, std::string database_prefix);

    // Every failure of the file's cases: "<file>:<line>[loop values] (<database>): <what>".
    std::vector<std::string> Run(const CaseFile& file);

  private:
    // Creates the databases when they do not exist yet; "" or what failed.
    std::string CreateDatabases();
    // Loads the fixture into the databases unless it is there; "" or what failed.
    std::string LoadFixture(const std::string& name);
    void RunStatement(const Case& c, const ParsedText& parsed, FixtureDatabase& database);
    void RunQuery(const Case& c, const ParsedText& parsed, FixtureDatabase& database);
    // The 0-based result columns of the sort keys; "" or why they cannot be found.
    std::string ResolveKeys(const Case& c, const ParsedText& parsed, FixtureDatabase& database,
                            std::vector<std::size_t>& columns);
    void Fail(const Case& c, const std::string& database, const std::string& what);

    PostgresCluster& cluster_;
    FrontEnd& front_end_;
    std::vector<CaseCheck*> checks_;
    std::string fixture_directory_;
    std::vector<std::string> databases_;                      // without indexes, with them
    std::size_t created_ = 0;                                 // the databases made so far
    std::vector<std::unique_ptr<PostgresSession>> sessions_;  // one a database, once made
    std::set<std::string> loaded_;
    std::vector<std::string> failures_;  // of the file under way, each once
};

// The failures of the case file `<directory>/<name>.test` run by `runner`: a malformed file's
// error, a group other than `name`, or what Run found.
std::vector<std::string> RunCaseFile(CaseRunner& runner, const std::string& directory,
                                     const std::string& name);

}  // namespace kuv_differential
