// One psql session on a database of a PostgresCluster, kept open for many statements: each
// answer costs a round trip instead of a program start. The session sends a statement, then an
// echo of a marker, and reads psql's output up to the marker; the errors psql wrote meanwhile
// (to a file of the cluster's directory) tell whether the statement failed.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"

class PostgresSession {
  public:
    PostgresSession(PostgresCluster& cluster, const std::string& database);
    ~PostgresSession();  // ends psql
    PostgresSession(const PostgresSession&) = delete;
    PostgresSession& operator=(const PostgresSession&) = delete;

    // As PostgresCluster::QueryRows, in this session.
    PostgresRows QueryRows(const std::string& query);
    // Runs one statement (without its ";"): the SQLSTATE of its error, empty when it ran.
    std::string Execute(const std::string& statement);
    // The names of the result columns of `query`, described without running it; none when
    // PostgreSQL refuses the query.
    std::vector<std::string> ColumnNames(const std::string& query);

  private:
    // Sends `commands`, then the marker; the output lines before the marker, and in `sqlstate`
    // the code of an error psql reported meanwhile ("psql ended" when it is gone).
    std::vector<std::string> Exchange(const std::string& commands, std::string& sqlstate);

    std::string errors_;    // the file of psql's errors
    long errors_read_ = 0;  // how much of it was read
    pid_t pid_ = -1;
    std::FILE* commands_ = nullptr;
    std::FILE* answers_ = nullptr;
    int exchanges_ = 0;
};
