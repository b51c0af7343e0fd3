// Benchmarks of the whole road of a client's statement, in the same run as their anchors, on a
// store with table T of 10,000 rows (K the key, V a varchar):
//   BM_LiveGetInfo         the cheapest request (GetInfo item 0) on a live back-end connection
//                          through the client library, as kuvsql uses it, into querrin; beside
//                          the platform's semaphore ping-pong between two processes;
//   BM_FetchRow            one Fetch of a 10,000-row query through the client library; beside
//                          BM_LiveGetInfo (a Fetch is one round trip);
//   BM_SelectByKey*        a one-row SELECT by key prepared, opened, fetched to its end, closed
//                          and freed: through the whole road (7 requests), through the driver
//                          entry in this process, and prepared and stepped on SQLite with the
//                          stand-in's settings (WAL, the busy time-out), the anchor of the
//                          in-process road;
//   BM_InsertRow*          a one-row INSERT prepared, executed and freed inside one transaction
//                          (a connection with AUTOCOMMIT off, committed after the benchmark) into
//                          table U: through the whole road (3 requests), through the driver entry
//                          in this process, and prepared and stepped on SQLite with the stand-in's
//                          settings inside BEGIN and COMMIT, the anchor of the in-process road.
// Counter "ratio" = the measured time / the anchor's (testing/anchor_ratio.h). The whole road's
// anchor is its budget: the in-process road's time plus its requests (7 for the SELECT, 3 for the
// INSERT) times BM_LiveGetInfo's, so a ratio of at most 1 meets it.
// The program's named objects and its querrin live in a namespace of their own, so that it never
// meets another run's querrin.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sqldriver/driver/request_context.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/server/shipped_parts.h"
#include "sqldriver/service/ipc/bench/ping_pong.h"
#include "sqldriver/service/ipc/client/service_proxy.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kRows = 10000;
constexpr const char* kSelectByKey = "SELECT V FROM T WHERE K = 5000";
constexpr const char* kSelectAll = "SELECT K, V FROM T";
constexpr const char* kInsertRow = "INSERT INTO U VALUES (1, 'one row')";
constexpr int kWholeRoadRequests = 7;  // Prepare, Allocate, Open, Fetch twice, Close, Free
constexpr int kInsertRequests = 3;     // Prepare, Execute, Free

void Fail(const std::string& what) {
    std::fprintf(stderr, "sqlsrv_road_bench: %s failed\n", what.c_str());
    std::exit(1);
}

// The store in a temporary directory named by a kuv.ini (environment "bench", served by
// querrin), and a client connected to it as the owner of T.
struct Road {
    Road() {
        char pattern[] = "/tmp/sqlsrv-road-bench-XXXXXX";
        if (!mkdtemp(pattern)) Fail("mkdtemp");
        dir = pattern;
        std::ofstream(dir + "/kuv.ini")
            << "[bench]\nDriver = QUERRIN\nAUTOCOMMIT = ON\nSERVER = " << dir
            << "/server\nTIMEOUT = 30\n[bench_tx]\nDriver = QUERRIN\nAUTOCOMMIT = OFF\nSERVER = "
            << dir << "/server\nTIMEOUT = 30\n[QUERRIN]\nPath = " << QUERRIN_PROGRAM << "\n";
        setenv("KUV", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("QUILL_NAMESPACE", ("sqlsrv-road-bench-" + std::to_string(getpid())).c_str(), 1);
        context.Create(50);
        const CKuvUcStr name("bench"), user("dbo"), password("");
        if (!KuvTry([&] {
                proxy.Initialize(&context);
                proxy.Connect(&context, &connection, &name, &user, &password);
            }))
            Fail("Connect");
        Command("CREATE TABLE T (K INTEGER NOT NULL, V VARCHAR(20), PRIMARY KEY (K))");
        Command("CREATE TABLE U (K INTEGER NOT NULL, V VARCHAR(20))");
        for (int first = 1; first <= kRows; first += 500) {
            std::string batch = "BEGIN TRAN ";  // one commit a batch, not one a row
            for (int k = first; k < first + 500; ++k) {
                batch += "INSERT INTO T VALUES (" + std::to_string(k) + ", 'row " +
                         std::to_string(k) + "') ";
            }
            Command(batch + "COMMIT TRAN");
        }
    }
    ~Road() {
        if (transaction_connection != 0) {
            KuvTry([&] { proxy.Disconnect(&context, &transaction_connection); });
        }
        KuvTry([&] { proxy.Disconnect(&context, &connection); });
        KuvTry([&] { proxy.Terminate(&context); });
        std::filesystem::remove_all(dir);
    }
    void Command(const std::string& text) {
        const CKuvUcStr command(text.c_str());
        if (!KuvTry([&] { proxy.RunConnectionCommand(&context, connection, &command); }))
            Fail("the batch " + text.substr(0, 40));
    }
    // Prepares and executes `text` on `on`: false when it is refused.
    bool Run(std::uintptr_t on, const char* text) {
        const CKuvUcStr statement_text(text);
        std::uintptr_t statement = 0;
        const bool ran = KuvTry([&] {
            proxy.Prepare(&context, on, &statement, &statement_text);
            proxy.Execute(&context, statement);
        });
        KuvTry([&] { proxy.FreeStatement(&context, &statement); });
        return ran;
    }
    // The connection to the environment without autocommit, made when first asked for.
    std::uintptr_t TransactionConnection() {
        if (transaction_connection == 0) {
            const CKuvUcStr name("bench_tx"), user("dbo"), password("");
            if (!KuvTry([&] {
                    proxy.Connect(&context, &transaction_connection, &name, &user, &password);
                }))
                Fail("Connect without autocommit");
        }
        return transaction_connection;
    }

    std::string dir;
    CKuvServiceProxy proxy;
    CKuvRequestContext context;
    std::uintptr_t connection = 0;
    std::uintptr_t transaction_connection = 0;
};

// Made by the first benchmark that runs; ended by main while the runtime is still up.
std::unique_ptr<Road> g_road;

Road& TheRoad() {
    if (!g_road) g_road = std::make_unique<Road>();
    return *g_road;
}

void BM_LiveGetInfo(benchmark::State& state) {
    Road& road = TheRoad();
    std::int32_t value = 0;
    for (auto _ : state) {
        if (!KuvTry([&] { road.proxy.GetInfo(&road.context, road.connection, 0, &value); })) {
            state.SkipWithError("GetInfo refused");
            break;
        }
    }
    state.counters["round_trips_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FetchRow(benchmark::State& state) {
    Road& road = TheRoad();
    const CKuvUcStr text(kSelectAll);
    std::uintptr_t statement = 0, cursor = 0;
    const auto open = [&] {
        return KuvTry([&] {
            road.proxy.Prepare(&road.context, road.connection, &statement, &text);
            road.proxy.AllocateCursor(&road.context, statement, &cursor, nullptr, 0, 0);
            road.proxy.OpenCursor(&road.context, cursor);
        });
    };
    const auto close = [&] {
        KuvTry([&] { road.proxy.CloseCursor(&road.context, cursor); });
        KuvTry([&] { road.proxy.FreeStatement(&road.context, &statement); });
    };
    if (!open()) {
        state.SkipWithError("the query is refused");
        return;
    }
    int fetched = 0;
    for (auto _ : state) {
        if (fetched == kRows) {  // a new query, outside the measured time
            state.PauseTiming();
            close();
            fetched = 0;
            const bool opened = open();
            state.ResumeTiming();
            if (!opened) {
                state.SkipWithError("the query is refused");
                break;
            }
        }
        if (!KuvTry([&] { road.proxy.Fetch(&road.context, cursor, kKuvFetchNext, 0); })) {
            state.SkipWithError("a fetch failed");
            break;
        }
        ++fetched;
    }
    close();
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The store's database with the stand-in's settings (WAL, the busy time-out); null when it
// cannot be opened.
sqlite3* OpenStore(const Road& road) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((road.dir + "/server/master.db").c_str(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 30000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    return db;
}

void BM_SelectByKeySqlite(benchmark::State& state) {
    Road& road = TheRoad();
    sqlite3* db = OpenStore(road);
    if (!db) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kSelectByKey, -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SelectByKeyWholeRoad(benchmark::State& state) {
    Road& road = TheRoad();
    const CKuvUcStr text(kSelectByKey);
    for (auto _ : state) {
        std::uintptr_t statement = 0, cursor = 0;
        const bool ran = KuvTry([&] {
            road.proxy.Prepare(&road.context, road.connection, &statement, &text);
            road.proxy.AllocateCursor(&road.context, statement, &cursor, nullptr, 0, 0);
            road.proxy.OpenCursor(&road.context, cursor);
            road.proxy.Fetch(&road.context, cursor, kKuvFetchNext, 0);
        });
        KuvTry([&] { road.proxy.Fetch(&road.context, cursor, kKuvFetchNext, 0); });  // none
        KuvTry([&] { road.proxy.CloseCursor(&road.context, cursor); });
        KuvTry([&] { road.proxy.FreeStatement(&road.context, &statement); });
        if (!ran) {
            state.SkipWithError("the query is refused");
            break;
        }
    }
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SelectByKeyInProcess(benchmark::State& state) {
    TheRoad();
    kuv_engine_client::EngineClient client("bench", KuvShippedParts(), "dbo");
    if (client.ConnectError() != 0) {
        state.SkipWithError("cannot connect in process");
        return;
    }
    kuv_engine_client::Row row;
    for (auto _ : state) {
        const bool ran = client.Prepare(kSelectByKey) == 0 && client.Allocate() == 0 &&
                         client.Open() == 0 && client.Fetch(kKuvFetchNext, 0, &row) == 0;
        client.Fetch(kKuvFetchNext, 0, &row);  // none
        client.Close();
        client.Free();
        if (!ran) {
            state.SkipWithError("the query is refused");
            break;
        }
    }
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_InsertRowSqlite(benchmark::State& state) {
    Road& road = TheRoad();
    sqlite3* db = OpenStore(road);
    if (!db) {
        state.SkipWithError("cannot open the store");
        return;
    }
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, kInsertRow, -1, &statement, nullptr);
        const bool inserted = sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        if (!inserted) {
            state.SkipWithError("the insert is refused");
            break;
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_InsertRowInProcess(benchmark::State& state) {
    TheRoad();
    kuv_engine_client::EngineClient client("bench_tx", KuvShippedParts(), "dbo");
    if (client.ConnectError() != 0) {
        state.SkipWithError("cannot connect in process");
        return;
    }
    for (auto _ : state) {
        const bool ran = client.Prepare(kInsertRow) == 0 && client.Execute() == 0;
        client.Free();
        if (!ran) {
            state.SkipWithError("the insert is refused");
            break;
        }
    }
    if (client.Prepare("COMMIT") != 0 || client.Execute() != 0) Fail("COMMIT in process");
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_InsertRowWholeRoad(benchmark::State& state) {
    Road& road = TheRoad();
    const std::uintptr_t connection = road.TransactionConnection();
    const CKuvUcStr text(kInsertRow);
    for (auto _ : state) {
        std::uintptr_t statement = 0;
        const bool ran = KuvTry([&] {
            road.proxy.Prepare(&road.context, connection, &statement, &text);
            road.proxy.Execute(&road.context, statement);
        });
        KuvTry([&] { road.proxy.FreeStatement(&road.context, &statement); });
        if (!ran) {
            state.SkipWithError("the insert is refused");
            break;
        }
    }
    if (!road.Run(connection, "COMMIT")) Fail("COMMIT through the whole road");
    state.counters["statements_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SemaphorePingPong)->UseRealTime();
BENCHMARK(BM_LiveGetInfo)->UseRealTime();
BENCHMARK(BM_FetchRow)->UseRealTime();
BENCHMARK(BM_SelectByKeySqlite)->UseRealTime();
BENCHMARK(BM_SelectByKeyInProcess)->UseRealTime();
BENCHMARK(BM_SelectByKeyWholeRoad)->UseRealTime();
BENCHMARK(BM_InsertRowSqlite)->UseRealTime();
BENCHMARK(BM_InsertRowInProcess)->UseRealTime();
BENCHMARK(BM_InsertRowWholeRoad)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (const int partner = RunPingPongPartnerIfAsked(); partner >= 0) return partner;
    const int status = quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_LiveGetInfo", "BM_SemaphorePingPong"},
         {"BM_FetchRow", "BM_LiveGetInfo"},
         {"BM_SelectByKeyInProcess", "BM_SelectByKeySqlite"},
         {"BM_InsertRowInProcess", "BM_InsertRowSqlite"}},
        {{"BM_SelectByKeyWholeRoad",
          {{"BM_SelectByKeyInProcess", 1}, {"BM_LiveGetInfo", kWholeRoadRequests}}},
         {"BM_InsertRowWholeRoad",
          {{"BM_InsertRowInProcess", 1}, {"BM_LiveGetInfo", kInsertRequests}}}});
    g_road.reset();
    return status;
}
