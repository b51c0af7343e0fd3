// Parsing typical queries beside SQLite's sqlite3_prepare_v2 of the same texts in the same run,
// on a database file holding the tables they read (SQLite also resolves the names and generates
// its program). Each row reports statements per second; ours report ratio = our time / SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>

#include "sqldriver/parser/parser.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/statement_node.h"
#include "testing/anchor_ratio.h"

namespace {

const char* const kTables =
    "CREATE TABLE orders (id INTEGER, customer INTEGER, placed DATE, status CHAR(8), "
    "total DECIMAL(10,2));"
    "CREATE TABLE customers (id INTEGER, name VARCHAR(40), region CHAR(4), since DATE);"
    "CREATE TABLE lines (order_id INTEGER, item INTEGER, quantity INTEGER, price DECIMAL(8,2));"
    "CREATE TABLE archive (id INTEGER, customer INTEGER, placed DATE, status CHAR(8), "
    "total DECIMAL(10,2));";

// A one-table WHERE, a three-table join with ON, GROUP BY with HAVING, a UNION and a correlated
// subquery, 150 to 400 characters each.
const char* const kQueries[] = {
    "SELECT id, customer, placed, total FROM orders WHERE status = 'OPEN' AND total >= 100.5 "
    "AND placed BETWEEN '2024-01-01' AND '2024-12-31' AND customer IN (1, 2, 3, 5, 8) "
    "ORDER BY placed DESC, id",
    "SELECT c.name, o.id, o.placed, l.item, l.quantity * l.price AS amount FROM customers c "
    "JOIN orders o ON o.customer = c.id JOIN lines l ON l.order_id = o.id WHERE c.region = 'EU' "
    "AND l.quantity > 0 ORDER BY 1, 2",
    "SELECT customer, COUNT(*) AS n, SUM(total) AS spent, MAX(placed) AS last_order FROM orders "
    "WHERE status <> 'VOID' GROUP BY customer HAVING COUNT(*) > 2 AND SUM(total) > 1000 "
    "ORDER BY 3 DESC",
    "SELECT id, customer, total FROM orders WHERE status = 'OPEN' AND total > 50 UNION SELECT "
    "id, customer, total FROM archive WHERE status = 'OPEN' AND placed >= '2020-01-01' "
    "ORDER BY 3 DESC",
    "SELECT c.id, c.name FROM customers c WHERE c.since < '2022-06-30' AND EXISTS (SELECT * "
    "FROM orders o WHERE o.customer = c.id AND o.total > (SELECT AVG(total) FROM orders x WHERE "
    "x.customer = c.id)) AND c.name LIKE 'A%' ORDER BY 2",
};

// A database file with the tables, removed at the end of the run.
class Database {
  public:
    Database() {
        char path[] = "/tmp/kuv_parse_bench_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        path_ = path;
        sqlite3_open(path_.c_str(), &db_);
        sqlite3_exec(db_, kTables, nullptr, nullptr, nullptr);
    }
    ~Database() {
        sqlite3_close(db_);
        std::remove(path_.c_str());
    }
    sqlite3* Handle() const { return db_; }

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

Database& Shared() {
    static Database database;
    return database;
}

void BM_SqlitePrepare(benchmark::State& state) {
    const char* text = kQueries[state.range(0)];
    sqlite3* db = Shared().Handle();
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, text, -1, &statement, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        sqlite3_finalize(statement);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Parse(benchmark::State& state) {
    const CKuvUcStr text(kQueries[state.range(0)]);
    CKuvParser parser;
    for (auto _ : state) {
        parser.SetText(text);
        std::unique_ptr<CKuvStatementNode> tree;
        if (!KuvTry([&] { tree.reset(parser.Parse()); })) {
            state.SkipWithError("the query did not parse");
            break;
        }
        benchmark::DoNotOptimize(tree.get());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SqlitePrepare)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(argc, argv, {{"BM_Parse", "BM_SqlitePrepare"}});
}
