// A kuvsql script as psql runs it, and psql running it in one session, every statement
// answered: the oracle of kuvsql's scripts that change data.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"
#include "standins/host/kuvsql/sql_script.h"

// What psql answered to one statement.
struct PsqlAnswer {
    std::string sqlstate;           // "00000" when the statement ran
    std::string count;              // its ROW_COUNT: rows returned, fetched or changed
    std::vector<std::string> rows;  // the rows it printed, fields joined by "|", NULL as "NULL"
};

// How psql's session runs: AUTOCOMMIT as the driver's environment has it. With it off, psql
// begins a transaction before the first statement and before the first after each COMMIT or
// ROLLBACK, as a session of the driver does; with it on, every statement commits itself and a
// cursor is declared WITH HOLD, so that it outlives the statement that opened it.
struct PsqlSession {
    bool autocommit = false;
};

// `statement` with its dynamic parameters ("?" outside quotes) replaced, in order, by the values
// of the \params directive `params`, as PostgreSQL is given the statement kuvsql ran with them.
std::string WithParamValues(const std::string& statement, const std::string& params);

// A kuvsql script as psql runs it: for each statement and directive, in order, the statement
// psql is given, or nothing for a directive that only prepares the next one (\params, \scroll,
// \cursor). Dynamic parameters take the values of the \params before them; the query after
// \scroll is DECLAREd as a SCROLL cursor, the one after \cursor as a plain cursor; \fetch and
// \close become FETCH and CLOSE. The statement or directive at index i of `given` is given to
// psql as that text instead (a \command has no psql form of its own).
std::vector<std::string> PsqlForm(const std::vector<KuvScriptStatement>& script,
                                  const PsqlSession& session = {},
                                  const std::map<std::size_t, std::string>& given = {});

// Runs `statements` (each without its ";") with psql in one session of `database`, errors not
// stopping it and undoing only their own statement (ON_ERROR_ROLLBACK, the driver's rule for a
// failed statement). One answer a statement; fewer when psql ended early.
std::vector<PsqlAnswer> PsqlAnswers(PostgresCluster& cluster, const std::string& database,
                                    const std::vector<std::string>& statements,
                                    const PsqlSession& session = {});
