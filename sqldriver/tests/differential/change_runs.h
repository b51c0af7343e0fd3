// A data-change case run on one side, as a transcript both sides write alike: one line a step
// ("count 3"; "row 1|a" or "none" for a fetch; "error <SQLSTATE>"), then every table's rows
// after the last step, sorted, their fields joined by "|", NULL as "\N" and numbers as "%.15g".
//
// PostgreSQL runs the case in one psql session (cursors inside one transaction, as DECLARE
// needs); our engine runs it through an in-process client over the SQLite test back end, the
// statements beside a named cursor on statements of their own, and its tables are read back
// with the sqlite3 tool. A searched UPDATE or DELETE that changes no row must end with our
// 02001 condition; without it the step reads "count 0 without 02001".
#pragma once

#include <string>
#include <vector>

#include "sqldriver/tests/differential/change_cases.h"

class PostgresCluster;

namespace kuv_differential {

// The table rows' part of a transcript: "table <name>" and its sorted rows, for each table.
std::vector<std::string> TableLines(const std::string& name, std::vector<std::string> rows);

// The case on database `database` of the cluster, which holds the fixture.
std::vector<std::string> RunOnPostgres(PostgresCluster& cluster, const std::string& database,
                                       const ChangeCase& c, const std::vector<std::string>& tables);

// The case through a client of the kuv.ini section `section`, whose SQLite file is `file`.
std::vector<std::string> RunOnEngine(const std::string& section, const std::string& file,
                                     const ChangeCase& c, const std::vector<std::string>& tables);

}  // namespace kuv_differential
