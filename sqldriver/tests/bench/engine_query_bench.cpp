// Queries on the engine, in process through the driver entry over the SQLite test back end,
// beside SQLite on the same database file in the same run: the parse and prepare of a one-table
// and a three-table query beside sqlite3_prepare_v2 of the same texts, and a filtered scan of
// 10^5 rows opened and fetched beside sqlite3_step of the same SELECT, and a computed select list
// over those rows beside SQLite computing its equivalent. Ours report ratio = our time /
// SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "sqldriver/driver/statement_base.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kScanRows = 100000;

const char* const kTables =
    "CREATE TABLE orders (id INTEGER, customer INTEGER, placed DATE, status CHAR(8), "
    "total DECIMAL(10,2));"
    "CREATE TABLE customers (id INTEGER, name VARCHAR(40), region CHAR(4), since DATE);"
    "CREATE TABLE lines (order_id INTEGER, item INTEGER, quantity INTEGER, price DECIMAL(8,2));"
    "CREATE TABLE readings (id INTEGER, sensor INTEGER, reading DOUBLE PRECISION, "
    "label VARCHAR(12), taken DATE);";

// The parse benchmark's one-table and three-table queries in the forms the engine prepares
// today: BETWEEN over numbers in place of IN and of text dates, the join written in WHERE.
const char* const kQueries[] = {
    "SELECT id, customer, placed, total FROM orders WHERE status = 'OPEN' AND total >= 100.5 "
    "AND customer BETWEEN 1 AND 8 AND id > 0 ORDER BY placed DESC, id",
    "SELECT c.name, o.id, o.placed, l.item, l.quantity FROM customers c, orders o, lines l "
    "WHERE o.customer = c.id AND l.order_id = o.id AND c.region = 'EU' AND l.quantity > 0 "
    "ORDER BY 1, 2",
};

// Half the rows pass the filter.
const char* const kScan = "SELECT id, reading, label FROM readings WHERE sensor < 50";

// A computed select list over every row: arithmetic, a case conversion with a concatenation, a
// searched CASE and EXTRACT; SQLite's equivalent reads the year of its date text.
const char* const kExpressions =
    "SELECT id * 2 + reading, UPPER(label) || 'x', CASE WHEN sensor < 50 THEN 'low' "
    "ELSE 'high' END, EXTRACT(YEAR FROM taken) FROM readings";
const char* const kSqliteExpressions =
    "SELECT id * 2 + reading, upper(label) || 'x', CASE WHEN sensor < 50 THEN 'low' "
    "ELSE 'high' END, CAST(substr(taken, 1, 4) AS INTEGER) FROM readings";

// A directory with the database file and the kuv.ini that names it, removed at the end.
class Database {
  public:
    Database() {
        char path[] = "/tmp/kuv_engine_bench_XXXXXX";
        directory_ = mkdtemp(path) ? path : "/tmp";
        file_ = directory_ + "/bench.db";
        sqlite3_open(file_.c_str(), &db_);
        sqlite3_exec(db_, kTables, nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO readings VALUES (?, ?, ?, ?, ?)", -1, &insert,
                           nullptr);
        for (int i = 0; i < kScanRows; ++i) {
            const std::string label = "r" + std::to_string(i % 1000);
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_int(insert, 2, i % 100);
            sqlite3_bind_double(insert, 3, i * 0.25);
            sqlite3_bind_text(insert, 4, label.c_str(), -1, SQLITE_TRANSIENT);
            const std::string taken = std::to_string(1990 + i % 30) + "-06-15";
            sqlite3_bind_text(insert, 5, taken.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        std::ofstream(directory_ + "/kuv.ini") << "[bench]\nDatabase = " << file_ << "\n";
        setenv("KUV", directory_.c_str(), 1);
        client_ = std::make_unique<kuv_engine_client::EngineClient>("bench");
    }
    ~Database() {
        client_.reset();
        sqlite3_close(db_);
        std::remove(file_.c_str());
        std::remove((directory_ + "/kuv.ini").c_str());
        rmdir(directory_.c_str());
    }
    sqlite3* Handle() const { return db_; }
    kuv_engine_client::EngineClient& Client() { return *client_; }

  private:
    std::string directory_, file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<kuv_engine_client::EngineClient> client_;
};

Database* shared = nullptr;  // made by main before the benchmarks run

Database& Shared() {
    return *shared;
}

void BM_SqlitePrepare(benchmark::State& state) {
    sqlite3* db = Shared().Handle();
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, kQueries[state.range(0)], -1, &statement, nullptr) !=
            SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_finalize(statement);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EnginePrepare(benchmark::State& state) {
    kuv_engine_client::EngineClient& client = Shared().Client();
    for (auto _ : state) {
        if (const int error = client.Prepare(kQueries[state.range(0)], true)) {
            state.SkipWithError(("the query raised " + std::to_string(error)).c_str());
            break;
        }
    }
    client.Free();
    state.SetItemsProcessed(state.iterations());
}

// Steps through every row of `sql`, reading each of its `columns` as SQLite's own type.
void SqliteRows(benchmark::State& state, const char* sql, int columns) {
    sqlite3* db = Shared().Handle();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                } else {
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                }
            }
            ++rows;
        }
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(rows);
}

void BM_SqliteScan(benchmark::State& state) {
    SqliteRows(state, kScan, 3);
}

void BM_SqliteExpressions(benchmark::State& state) {
    SqliteRows(state, kSqliteExpressions, 4);
}

// Opens and fetches every row of `sql` on the engine.
void EngineRows(benchmark::State& state, const char* sql) {
    kuv_engine_client::EngineClient& client = Shared().Client();
    int error = client.Prepare(sql, true);
    if (error == 0) error = client.Allocate();
    if (error != 0) {
        state.SkipWithError(("the query raised " + std::to_string(error)).c_str());
        return;
    }
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Each row lands in the client's row area; it is not read back as text.
        client.Open();
        while (client.Fetch(kKuvFetchNext, 0, nullptr) == 0) ++rows;
        client.Close();
    }
    client.Free();
    state.SetItemsProcessed(rows);
}

void BM_EngineScan(benchmark::State& state) {
    EngineRows(state, kScan);
}

void BM_EngineExpressions(benchmark::State& state) {
    EngineRows(state, kExpressions);
}

BENCHMARK(BM_SqlitePrepare)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePrepare)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteExpressions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineExpressions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Database database;
    shared = &database;
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"BM_EnginePrepare", "BM_SqlitePrepare"}, {"BM_EngineScan", "BM_SqliteScan"},
                          {"BM_EngineExpressions", "BM_SqliteExpressions"}});
}
