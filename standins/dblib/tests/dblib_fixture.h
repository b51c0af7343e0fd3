// Test fixture of the stand-in: a temporary server directory per test, which at the end may hold
// database files and nothing else, the library started with handlers that record what they
// receive, and helpers that run a batch and read its results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "standins/dblib/dblib.h"
#include "testing/recorded_sleeps.h"
#include "testing/temp_dir.h"

namespace dblib::testing {

// What a handler received.
struct Report {
    int number;  // server message number, or library error number
    int severity;
    int state;  // server messages only
    std::string text;
    bool from_server;
};

// One result of a batch: column types and rows, each value as text (binary columns in hex,
// NULL as "NULL").
struct ResultSet {
    std::vector<int> types;
    std::vector<std::vector<std::string>> rows;
    int count = -1;
};

class DblibTest : public quill::testing::TempDirTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A connection to the test's server for `user`; fails the test when there is none.
    DbProcess* open(const std::string& user = "KUV");
    // The path of database `name`'s file.
    std::string database_file(std::string_view name) const;

    // Runs `batch` and reads every result; false when dbsqlexec or a dbresults failed (the
    // results read before are in `results`).
    bool run(DbProcess* dbproc, const std::string& batch,
             std::vector<ResultSet>* results = nullptr);
    // Creates table t (a int NULL), sets a lock time-out of 1 s and leaves `holder` in a
    // transaction that has written to t, so other writers wait; false when a call fails.
    bool hold_write_lock(DbProcess* holder);
    // Sends `batch` and makes its first result current; false when a call fails.
    bool start(DbProcess* dbproc, const std::string& batch);
    // The rows of the batch's only result; fails the test when the batch fails.
    std::vector<std::vector<std::string>> rows(DbProcess* dbproc, const std::string& batch);

    // Reports since the last call; cleared by it.
    std::vector<Report> take_reports();
    // The numbers of the reports since the last call.
    std::vector<int> take_numbers();

    std::vector<DbLogin*> logins_;
    std::vector<DbProcess*> connections_;
};

// The store's lock waits, recorded instead of slept while the object lives. The store sleeps
// through the platform's nanosleep (store_vfs.h), so a lock wait is a series of sleeps: a test
// checks how many it asked for (count()) and how long they add up to (total_ms()).
using LockWaits = quill::testing::RecordedSleeps;

// The value of column `column` of the current row as text.
std::string column_text(DbProcess* dbproc, int column);

}  // namespace dblib::testing
