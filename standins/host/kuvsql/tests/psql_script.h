// A script run by psql in one session, every statement answered: the oracle of kuvsql's
// scripts that change data.
#pragma once

#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"

// What psql answered to one statement.
struct PsqlAnswer {
    std::string sqlstate;           // "00000" when the statement ran
    std::string count;              // its ROW_COUNT: rows returned, fetched or changed
    std::vector<std::string> rows;  // the rows it printed, fields joined by "|", NULL as "NULL"
};

// Runs `statements` (each without its ";") with psql in one session of `database`, errors not
// stopping it, with AUTOCOMMIT off: psql begins a transaction before the first statement and
// before the first after each COMMIT or ROLLBACK, as a session of the driver does. One answer
// a statement; fewer when psql ended early.
std::vector<PsqlAnswer> PsqlAnswers(PostgresCluster& cluster, const std::string& database,
                                    const std::vector<std::string>& statements);
