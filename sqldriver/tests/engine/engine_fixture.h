// A SQLite database made with the sqlite3 tool in a temporary directory, a kuv.ini whose
// section "test" names it, and an in-process client connected to it; the directory is the
// working directory while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sqldriver/tests/backend/engine_client.h"
#include "testing/temp_dir.h"

namespace kuv_engine_tests {

using kuv_engine_client::EngineClient;
using kuv_engine_client::QueryResult;
using kuv_engine_client::Row;

class EngineFixture : public quill::testing::TempDirTest {
  protected:
    // Runs `sql` through the sqlite3 tool to make the database, then connects.
    explicit EngineFixture(const std::string& sql);
    ~EngineFixture() override;

    // The rows of `sql` as "a|b" lines (NULL as "NULL"), or "error <code>".
    std::vector<std::string> Lines(const std::string& sql);
    std::string Sql(const std::string& sql);  // the sqlite3 tool's output

    std::unique_ptr<EngineClient> client;
    std::string database;

  private:
    std::string previous_;
};

// A row as "a|b", NULL as "NULL".
std::string Joined(const Row& row);

}  // namespace kuv_engine_tests
