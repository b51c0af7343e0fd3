// Benchmark of the stand-in beside its anchor, SQLite itself, in the same run: 100,000 INSERT
// statements in one transaction, then a SELECT of all rows fetched back. The stand-in runs each
// statement as a batch (dbcmd, dbsqlexec, dbresults) and reads every column's data; the anchor
// prepares, steps and finalizes the same texts on a database file of its own and reads the same
// columns. The two take turns in chunks of 1,000 statements or rows, so that both meet the same
// load of the machine. Counters: anchor_ms, and insert_ratio, fetch_ratio and ratio (both
// phases) = stand-in time / anchor time.
// Read: ratio = Time / anchor_ms, as Time is the stand-in's alone (CPU counts both sides).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "standins/dblib/dblib.h"

namespace {

constexpr int kRows = 100000;
constexpr int kChunk = 1000;
constexpr const char* kCreate = "create table t (a int NOT NULL, b varchar(20) NULL, c float NULL)";
constexpr const char* kSelect = "select a, b, c from t";
using Clock = std::chrono::steady_clock;

std::string insert_text(int i) {
    return "insert into t values (" + std::to_string(i) + ", 'name " + std::to_string(i) + "', " +
           std::to_string(i) + ".5)";
}

void fail(const char* what) {
    std::fprintf(stderr, "dblib_bench: %s failed\n", what);
    std::exit(1);
}

// The stand-in's side.
class StandIn {
  public:
    explicit StandIn(const std::string& dir) : login_(dblogin()) {
        dbsetlname(login_, "KUV", DB_SET_USER);
        dbproc_ = dbopen(login_, dir.c_str());
        if (dbproc_ == nullptr) fail("dbopen");
        run(kCreate);
    }
    ~StandIn() {
        dbclose(dbproc_);
        dbfreelogin(login_);
    }
    void run(const std::string& text) {
        if (dbcmd(dbproc_, text.c_str()) != DB_SUCCEED || dbsqlexec(dbproc_) != DB_SUCCEED) {
            fail(text.c_str());
        }
        while (dbresults(dbproc_) == DB_SUCCEED) {
        }
    }
    void select() {
        if (dbcmd(dbproc_, kSelect) != DB_SUCCEED || dbsqlexec(dbproc_) != DB_SUCCEED ||
            dbresults(dbproc_) != DB_SUCCEED) {
            fail("select");
        }
    }
    // Reads up to `count` rows; false at the end.
    bool fetch(int count) {
        for (int i = 0; i < count; ++i) {
            if (dbnextrow(dbproc_) != DB_REG_ROW) return false;
            for (int column = 1; column <= 3; ++column) {
                benchmark::DoNotOptimize(dbdata(dbproc_, column));
                benchmark::DoNotOptimize(dbdatlen(dbproc_, column));
            }
        }
        return true;
    }

  private:
    DbLogin* login_;
    DbProcess* dbproc_ = nullptr;
};

// The anchor's side.
class Anchor {
  public:
    explicit Anchor(const std::string& dir) {
        if (sqlite3_open_v2((dir + "/anchor.db").c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            fail("sqlite3_open_v2");
        }
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        run(kCreate);
    }
    ~Anchor() {
        sqlite3_finalize(select_);
        sqlite3_close_v2(db_);
    }
    void run(const std::string& text) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, text.c_str(), static_cast<int>(text.size()), &statement,
                               nullptr) != SQLITE_OK ||
            sqlite3_step(statement) != SQLITE_DONE) {
            fail(text.c_str());
        }
        sqlite3_finalize(statement);
    }
    void select() {
        if (sqlite3_prepare_v2(db_, kSelect, -1, &select_, nullptr) != SQLITE_OK) fail("select");
    }
    bool fetch(int count) {
        for (int i = 0; i < count; ++i) {
            if (sqlite3_step(select_) != SQLITE_ROW) return false;
            benchmark::DoNotOptimize(sqlite3_column_int64(select_, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(select_, 1));
            benchmark::DoNotOptimize(sqlite3_column_bytes(select_, 1));
            benchmark::DoNotOptimize(sqlite3_column_double(select_, 2));
        }
        return true;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

// Runs `work` and adds its time in seconds to `total`.
template <class Work>
auto timed(double& total, Work work) {
    const auto start = Clock::now();
    auto result = work();
    total += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

struct Times {
    double insert = 0;
    double fetch = 0;
    double all() const { return insert + fetch; }
};

void BM_InsertAndFetch(benchmark::State& state) {
    dbinit();
    Times ours;
    Times theirs;
    for (auto _ : state) {
        std::string dir = (std::filesystem::temp_directory_path() / "dblib-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr) fail("mkdtemp");
        const double before = ours.all();
        {
            StandIn stand_in(dir);
            Anchor anchor(dir);
            const auto in_chunks = [](auto& side, const char* begin, const char* end, int from) {
                if (from == 0) side.run(begin);
                for (int i = from; i < from + kChunk; ++i) side.run(insert_text(i));
                if (from + kChunk == kRows) side.run(end);
                return true;
            };
            for (int from = 0; from < kRows; from += kChunk) {
                timed(ours.insert,
                      [&] { return in_chunks(stand_in, "BEGIN TRAN", "COMMIT TRAN", from); });
                timed(theirs.insert,
                      [&] { return in_chunks(anchor, "BEGIN DEFERRED", "COMMIT", from); });
            }
            timed(ours.fetch, [&] {
                stand_in.select();
                return true;
            });
            timed(theirs.fetch, [&] {
                anchor.select();
                return true;
            });
            bool ours_left = true;
            bool theirs_left = true;
            while (ours_left || theirs_left) {
                if (ours_left)
                    ours_left = timed(ours.fetch, [&] { return stand_in.fetch(kChunk); });
                if (theirs_left) {
                    theirs_left = timed(theirs.fetch, [&] { return anchor.fetch(kChunk); });
                }
            }
        }
        std::filesystem::remove_all(dir);
        state.SetIterationTime(ours.all() - before);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["anchor_ms"] = theirs.all() * 1000 / iterations;
    state.counters["insert_ratio"] = ours.insert / theirs.insert;
    state.counters["fetch_ratio"] = ours.fetch / theirs.fetch;
    state.counters["ratio"] = ours.all() / theirs.all();
    dbexit();
}
BENCHMARK(BM_InsertAndFetch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
