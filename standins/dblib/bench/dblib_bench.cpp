// Benchmark of the stand-in beside its anchor, SQLite itself, in the same run: 100,000 INSERT
// statements in one transaction, then a SELECT of all rows fetched back. The stand-in runs each
// statement as a batch (dbcmd, dbsqlexec, dbresults) and reads every column's data; the anchor
// prepares, steps and finalizes the same texts on a database file of its own and reads the same
// columns. Counters: insert_ratio, fetch_ratio and ratio (all) = stand-in time / anchor time.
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
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

std::string insert_text(int i) {
    return "insert into t values (" + std::to_string(i) + ", 'name " + std::to_string(i) + "', " +
           std::to_string(i) + ".5)";
}

void fail(const char* what) {
    std::fprintf(stderr, "dblib_bench: %s failed\n", what);
    std::exit(1);
}

struct Times {
    double insert = 0;
    double fetch = 0;
};

void run_batch(DbProcess* dbproc, const std::string& text) {
    if (dbcmd(dbproc, text.c_str()) != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED)
        fail(text.c_str());
    while (dbresults(dbproc) == DB_SUCCEED) {
    }
}

Times stand_in(const std::string& dir) {
    DbLogin* login = dblogin();
    dbsetlname(login, "KUV", DB_SET_USER);
    DbProcess* dbproc = dbopen(login, dir.c_str());
    if (dbproc == nullptr) fail("dbopen");
    run_batch(dbproc, "create table t (a int NOT NULL, b varchar(20) NULL, c float NULL)");
    Times times;
    auto start = Clock::now();
    run_batch(dbproc, "BEGIN TRAN");
    for (int i = 0; i < kRows; ++i) run_batch(dbproc, insert_text(i));
    run_batch(dbproc, "COMMIT TRAN");
    times.insert = Seconds(Clock::now() - start).count();
    start = Clock::now();
    if (dbcmd(dbproc, "select a, b, c from t") != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED ||
        dbresults(dbproc) != DB_SUCCEED) {
        fail("select");
    }
    std::int64_t bytes = 0;
    while (dbnextrow(dbproc) == DB_REG_ROW) {
        for (int column = 1; column <= 3; ++column) {
            benchmark::DoNotOptimize(dbdata(dbproc, column));
            bytes += dbdatlen(dbproc, column);
        }
    }
    benchmark::DoNotOptimize(bytes);
    times.fetch = Seconds(Clock::now() - start).count();
    dbclose(dbproc);
    dbfreelogin(login);
    return times;
}

void exec(sqlite3* db, const std::string& text) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &statement, nullptr) !=
            SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_DONE) {
        fail(text.c_str());
    }
    sqlite3_finalize(statement);
}

Times anchor(const std::string& dir) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir + "/anchor.db").c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        fail("sqlite3_open_v2");
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    exec(db, "create table t (a int NOT NULL, b varchar(20) NULL, c float NULL)");
    Times times;
    auto start = Clock::now();
    exec(db, "BEGIN DEFERRED");
    for (int i = 0; i < kRows; ++i) exec(db, insert_text(i));
    exec(db, "COMMIT");
    times.insert = Seconds(Clock::now() - start).count();
    start = Clock::now();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select a, b, c from t", -1, &statement, nullptr) != SQLITE_OK) {
        fail("select");
    }
    std::int64_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
        bytes += sqlite3_column_bytes(statement, 1);
        benchmark::DoNotOptimize(sqlite3_column_double(statement, 2));
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(statement);
    times.fetch = Seconds(Clock::now() - start).count();
    sqlite3_close_v2(db);
    return times;
}

void BM_InsertAndFetch(benchmark::State& state) {
    dbinit();
    Times stand_in_total;
    Times anchor_total;
    for (auto _ : state) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dblib-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp");
        const Times ours = stand_in(pattern);
        const Times theirs = anchor(pattern);
        std::filesystem::remove_all(pattern);
        state.SetIterationTime(ours.insert + ours.fetch);
        stand_in_total.insert += ours.insert;
        stand_in_total.fetch += ours.fetch;
        anchor_total.insert += theirs.insert;
        anchor_total.fetch += theirs.fetch;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["anchor_ms"] = (anchor_total.insert + anchor_total.fetch) * 1000 / iterations;
    state.counters["insert_ratio"] = stand_in_total.insert / anchor_total.insert;
    state.counters["fetch_ratio"] = stand_in_total.fetch / anchor_total.fetch;
    state.counters["ratio"] =
        (stand_in_total.insert + stand_in_total.fetch) / (anchor_total.insert + anchor_total.fetch);
    dbexit();
}
BENCHMARK(BM_InsertAndFetch)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
