// A throw-away PostgreSQL 15 cluster for differential tests: created in a temporary directory of
// its own (a test's TempDir, which the cluster fills as it likes), reachable only through a Unix
// socket in that directory (no TCP), run as an unprivileged user when the test runs as root
// (initdb and postgres refuse root), stopped and removed at the end.
#pragma once

#include <map>
#include <string>

#include "testing/temp_dir.h"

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

  private:
    quill::testing::TempDir temp_;
    std::string directory_;
    bool running_ = false;
};
