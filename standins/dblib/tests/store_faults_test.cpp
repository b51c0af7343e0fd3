// The store under the fault loop: the store reaches the operating system through the platform's
// call table (store_vfs.h), so every call it makes there can be failed. Whichever fails, once or
// from then on, a login, a table, a transaction of two rows and a read either succeed or fail
// with a report to a handler; the committed rows are there whole or not at all, never half;
// and once the connection is closed nothing of the store is left open or mapped.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "standins/dblib/tests/dblib_fixture.h"
#include "testing/fault_loop_checks.h"

namespace dblib::testing {
namespace {

struct StoreRun {
    bool opened = false;
    int steps_done = 0;  // of the batches below, in order
    std::vector<ResultSet> rows;
    std::vector<Report> reports;
};

constexpr const char* kStoreBatches[] = {
    "create table t (a int NULL)",
    "BEGIN TRAN insert into t values (1) insert into t values (2) COMMIT TRAN",
    "select a from t order by a",
};

class StoreFaults : public DblibTest {
  protected:
    // Logs in to the test's server, runs the batches until one fails, and closes.
    StoreRun run_batches() {
        StoreRun outcome;
        DbLogin* login = dblogin();
        dbsetlname(login, "KUV", DB_SET_USER);
        DbProcess* dbproc = dbopen(login, dir_.path().c_str());
        outcome.opened = dbproc != nullptr;
        while (dbproc != nullptr && outcome.steps_done < 3) {
            const bool reading = outcome.steps_done == 2;
            if (!run(dbproc, kStoreBatches[outcome.steps_done],
                     reading ? &outcome.rows : nullptr)) {
                break;
            }
            ++outcome.steps_done;
        }
        if (dbproc != nullptr) dbclose(dbproc);
        dbfreelogin(login);
        outcome.reports = take_reports();
        return outcome;
    }

    // The rows of t as a fresh connection finds them ("none" without a table); then the server
    // directory is emptied for the next run.
    std::string rows_found_and_clean_up() {
        DbProcess* dbproc = open();
        std::vector<ResultSet> results;
        const bool read = run(dbproc, "select count(*) from t", &results);
        take_reports();
        dbclose(dbproc);
        connections_.clear();
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            std::filesystem::remove(entry.path());
        }
        return read && !results.empty() ? results[0].rows.at(0).at(0) : "none";
    }
};

TEST_F(StoreFaults, EveryFailureIsReportedAndLeavesTheStoreWholeAndClosed) {
    const LockWaits waits;  // a failed lock that makes a connection wait costs no time
    const auto report = quill::testing::fail_every_call_leaving_nothing(
        EIO, [&] { return run_batches(); },
        [&](const StoreRun& outcome) {
            const bool done = outcome.opened && outcome.steps_done == 3;
            EXPECT_EQ(outcome.reports.empty(), done) << "a failure is reported, a success is not";
            if (done) {
                ASSERT_EQ(outcome.rows.size(), 1u);
                EXPECT_EQ(outcome.rows[0].rows,
                          (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
            }
            const std::string found = rows_found_and_clean_up();
            if (outcome.steps_done >= 2) {
                EXPECT_EQ(found, "2") << "a commit that succeeded stays";
            } else {
                EXPECT_NE(found, "1") << "never half a transaction";
            }
        });
    quill::testing::expect_failed(report, {"open", "close", "pread", "pwrite", "fstat", "ftruncate",
                                           "fcntl_lock", "mmap", "munmap", "unlink"});
}

}  // namespace
}  // namespace dblib::testing
