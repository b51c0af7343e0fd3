// A throw-away PostgreSQL 15 cluster for differential tests: created in a temporary directory of
// its own (a test's TempDir, which the cluster fills as it likes), reachable only through a Unix
// socket in that directory (no TCP), run as an unprivileged user when the test runs as root
// (initdb and postgres refuse root), stopped and removed at the end.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

// The rows of one query, each column its text or nullopt for NULL; or, when the query failed,
// the SQLSTATE of its error.
struct PostgresRows {
    std::vector<std::vector<std::optional<std::string>>> rows;
    std::string sqlstate;  // empty when the query succeeded
};

// What a script run by Execute came to: on the first error, its SQLSTATE and the line of the
// script it stopped at.
struct PostgresStatus {
    std::string sqlstate;  // empty when every statement ran
    int line = 0;          // 1-based; 0 when every statement ran
};

// One line of COPY's text form: tab-separated fields, \N for NULL, escapes undone.
std::vector<std::optional<std::string>> PostgresCopyRow(const std::string& line);

// The SQLSTATE of the first "ERROR:" in psql's error output; empty when there is none.
std::string PostgresErrorCode(const std::string& errors);

class PostgresCluster {
  public:
    // The directory of the PostgreSQL 15 programs.
    static constexpr const char* kBin = "/usr/lib/postgresql/15/bin";

    // Empty when the programs are installed, else the reason to skip.
    static std::string Unavailable();

    PostgresCluster() = default;
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;
    ~PostgresCluster();  // stops the server; the directory goes after it

    // Creates and starts the cluster; empty on success, else what failed (with its log).
    std::string Start();

    // Runs the statements with psql in one session, errors not stopping it. Every output line
    // of the form "key|value" becomes one entry.
    std::map<std::string, std::string> Query(const std::string& statements);

    // Runs one query (a SELECT or VALUES, without its ";") and answers its rows, NULL told apart
    // from every text (the rows travel in COPY's text form), or its error's SQLSTATE.
    PostgresRows QueryRows(const std::string& query);

    // Runs the statements (";" after each) with psql in one session of `database`, stopping at
    // the first error.
    PostgresStatus Execute(const std::string& statements, const std::string& database = "postgres");

    // Starts psql on `database`, unaligned and without headers, reading its commands from the
    // pipe end `commands`, writing its output into `answers` and its errors to the file
    // `errors`; its process id, -1 when it could not start (PostgresSession drives it).
    pid_t StartPsql(const std::string& database, int commands, int answers,
                    const std::string& errors);

    // The directory of the cluster, where its socket and scratch files are.
    const std::string& Directory() const { return directory_; }

  private:
    // Runs `text` after the settings that stop it at the first error and report SQLSTATEs, with
    // stdout into `output`.
    PostgresStatus RunScript(const std::string& name, const std::string& text,
                             const std::string& database, const std::string& output);

    quill::testing::TempDir temp_;
    std::string directory_;
    bool running_ = false;
};
