// A throw-away PostgreSQL 15 cluster for differential tests: created in a temporary directory of
// its own (a test's TempDir, which the cluster fills as it likes), reachable only through a Unix
// socket in that directory (no TCP), run as an unprivileged user when the test runs as root
// (initdb and postgres refuse root), stopped and removed at the end.
#pragma once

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

  private:
    quill::testing::TempDir temp_;
    std::string directory_;
    bool running_ = false;
};
