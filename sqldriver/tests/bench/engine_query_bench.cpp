// Queries on the engine, in process through the driver entry over the SQLite test back end,
// beside SQLite on the same database file in the same run: the parse and prepare of a one-table
// and a three-table query beside sqlite3_prepare_v2 of the same texts, and queries opened and
// fetched beside sqlite3_step of the same SELECT: a filtered scan of 10^5 rows, a GROUP BY on a
// key of 1,000 values with COUNT, SUM and AVG over them, an equality join and a LEFT JOIN of two
// 10^4-row tables on columns no index begins, UNION and EXCEPT of two 10^5-row queries, and a
// computed select list over the 10^5 rows beside SQLite computing its equivalent. Ours report
// ratio = our time / SQLite's.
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
constexpr int kJoinRows = 10000;

const char* const kTables =
    "CREATE TABLE orders (id INTEGER, customer INTEGER, placed DATE, status CHAR(8), "
    "total DECIMAL(10,2));"
    "CREATE TABLE customers (id INTEGER, name VARCHAR(40), region CHAR(4), since DATE);"
    "CREATE TABLE lines (order_id INTEGER, item INTEGER, quantity INTEGER, price DECIMAL(8,2));"
    "CREATE TABLE readings (id INTEGER, sensor INTEGER, reading DOUBLE PRECISION, "
    "label VARCHAR(12), taken DATE);"
    "CREATE TABLE left_side (id INTEGER, k INTEGER);"
    "CREATE TABLE right_side (id INTEGER, k INTEGER);";

// The parse benchmark's one-table and three-table queries in the forms the engine prepares
// today: BETWEEN over numbers in place of IN and of text dates, the join written in WHERE.
const char* const kQueries[] = {
    "SELECT id, customer, placed, total FROM orders WHERE status = 'OPEN' AND total >= 100.5 "
    "AND customer BETWEEN 1 AND 8 AND id > 0 ORDER BY placed DESC, id",
    "SELECT c.name, o.id, o.placed, l.item, l.quantity FROM customers c, orders o, lines l "
    "WHERE o.customer = c.id AND l.order_id = o.id AND c.region = 'EU' AND l.quantity > 0 "
    "ORDER BY 1, 2",
};

// Each query in our text and SQLite's. The scan passes half the rows; the grouping reads every
// row. The join keys are distinct on each side, and half of left_side's meet one of
// right_side's; the set operations' operands share half their rows. The computed select list
// holds arithmetic, a case conversion with a concatenation, a searched CASE and EXTRACT;
// SQLite's equivalent reads the year of its date text.
struct Run {
    const char* ours;
    const char* sqlite;
};
const Run kRuns[] = {
    {"SELECT id, reading, label FROM readings WHERE sensor < 50", nullptr},
    {"SELECT COUNT(*), SUM(reading), label, AVG(reading) FROM readings GROUP BY label", nullptr},
    {"SELECT l.id, r.id FROM left_side l JOIN right_side r ON l.k = r.k", nullptr},
    {"SELECT l.id, r.id FROM left_side l LEFT JOIN right_side r ON l.k = r.k", nullptr},
    {"SELECT id FROM readings UNION SELECT id + 50000 FROM readings", nullptr},
    {"SELECT id FROM readings EXCEPT SELECT id + 50000 FROM readings", nullptr},
    {"SELECT id * 2 + reading, UPPER(label) || 'x', CASE WHEN sensor < 50 THEN 'low' "
     "ELSE 'high' END, EXTRACT(YEAR FROM taken) FROM readings",
     "SELECT id * 2 + reading, upper(label) || 'x', CASE WHEN sensor < 50 THEN 'low' "
     "ELSE 'high' END, CAST(substr(taken, 1, 4) AS INTEGER) FROM readings"},
};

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
        for (const char* table : {"left_side", "right_side"}) {
            const std::string text = std::string("INSERT INTO ") + table + " VALUES (?, ?)";
            sqlite3_prepare_v2(db_, text.c_str(), -1, &insert, nullptr);
            // Both steps are prime to the range, so the keys are distinct and out of order.
            const long step = table[0] == 'l' ? 7919 : 7;
            const long range = table[0] == 'l' ? kJoinRows : 2 * kJoinRows;
            for (int i = 0; i < kJoinRows; ++i) {
                sqlite3_bind_int(insert, 1, i);
                sqlite3_bind_int(insert, 2, static_cast<int>(i * step % range));
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        }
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

void BM_SqliteRun(benchmark::State& state) {
    sqlite3* db = Shared().Handle();
    sqlite3_stmt* statement = nullptr;
    const Run& run = kRuns[state.range(0)];
    sqlite3_prepare_v2(db, run.sqlite ? run.sqlite : run.ours, -1, &statement, nullptr);
    const int columns = sqlite3_column_count(statement);
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                    case SQLITE_INTEGER:
                        benchmark::DoNotOptimize(sqlite3_column_int(statement, i));
                        break;
                    case SQLITE_FLOAT:
                        benchmark::DoNotOptimize(sqlite3_column_double(statement, i));
                        break;
                    case SQLITE_TEXT:
                        benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
                        break;
                    default:
                        break;
                }
            }
            ++rows;
        }
    }
    sqlite3_finalize(statement);
    state.SetItemsProcessed(rows);
}

void BM_EngineRun(benchmark::State& state) {
    kuv_engine_client::EngineClient& client = Shared().Client();
    int error = client.Prepare(kRuns[state.range(0)].ours, true);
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

BENCHMARK(BM_SqlitePrepare)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePrepare)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SqliteRun)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRun)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Database database;
    shared = &database;
    return quill::testing::run_with_anchor_ratios(
        argc, argv, {{"BM_EnginePrepare", "BM_SqlitePrepare"}, {"BM_EngineRun", "BM_SqliteRun"}});
}
