// A prepared INSERT with parameters executed 10^5 times in one transaction on the engine, in
// process through the driver entry over the SQLite test back end, beside SQLite's prepared
// INSERT of the same rows on a file of the same kind in the same run. Ours report ratio = our
// time / SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/tests/backend/engine_client.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/double.h"
#include "testing/anchor_ratio.h"

namespace {

constexpr int kRows = 100000;
constexpr const char* kTable = "CREATE TABLE readings (id INTEGER, sensor INTEGER, "
                               "reading DOUBLE PRECISION, label VARCHAR(12))";
constexpr const char* kInsert =
    "INSERT INTO readings (id, sensor, reading, label) VALUES (?, ?, ?, ?)";

// Two empty files of the table, one a side, and the kuv.ini that names ours; removed at the end.
class Files {
  public:
    Files() {
        char path[] = "/tmp/kuv_insert_bench_XXXXXX";
        directory_ = mkdtemp(path) ? path : "/tmp";
        std::ofstream(directory_ + "/kuv.ini")
            << "[bench]\nDatabase = " << File("engine") << "\n";
        setenv("KUV", directory_.c_str(), 1);
    }
    ~Files() {
        for (const char* side : {"engine", "sqlite"}) std::remove(File(side).c_str());
        std::remove((directory_ + "/kuv.ini").c_str());
        rmdir(directory_.c_str());
    }
    std::string File(const char* side) const { return directory_ + "/" + side + ".db"; }

    // A new empty table in the file of `side`.
    void Empty(const char* side) const {
        sqlite3* db = nullptr;
        sqlite3_open(File(side).c_str(), &db);
        sqlite3_exec(db, "DROP TABLE IF EXISTS readings", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kTable, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

  private:
    std::string directory_;
};

Files* shared = nullptr;  // made by main before the benchmarks run

std::string label_of(int i) {
    return "r" + std::to_string(i % 1000);
}

void BM_SqliteInsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        shared->Empty("sqlite");
        sqlite3* db = nullptr;
        sqlite3_open(shared->File("sqlite").c_str(), &db);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, kInsert, -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const std::string label = label_of(i);
            sqlite3_bind_int(insert, 1, i);
            sqlite3_bind_int(insert, 2, i % 100);
            sqlite3_bind_double(insert, 3, i * 0.25);
            sqlite3_bind_text(insert, 4, label.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_EngineInsert(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        shared->Empty("engine");
        kuv_engine_client::EngineClient client("bench");
        state.ResumeTiming();
        if (const int error = client.Prepare(kInsert, true)) {
            state.SkipWithError(("the INSERT raised " + std::to_string(error)).c_str());
            return;
        }
        // The first execution starts the session's transaction; COMMIT ends it.
        CKuvDouble id, sensor, reading;
        CKuvCharString label(12);
        label.SetVarying();
        CKuvRequestContext& context = client.StatementContext();
        CKuvValue* values[] = {&id, &sensor, &reading, &label};
        for (int p = 0; p < 4; ++p) context.ValueAreaItem(p)->SetReference(values[p]);
        for (int i = 0; i < kRows; ++i) {
            const std::string text = label_of(i);
            id.SetDouble(i);
            sensor.SetDouble(i % 100);
            reading.SetDouble(i * 0.25);
            label.SetText(text.c_str(), static_cast<int>(text.size()));
            if (const int error = client.Execute()) {
                state.SkipWithError(("the INSERT raised " + std::to_string(error)).c_str());
                break;
            }
        }
        for (int p = 0; p < 4; ++p) context.ValueAreaItem(p)->SetReference(nullptr);
        client.ExecuteImmediate("COMMIT");
        client.Free();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_SqliteInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EngineInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    Files files;
    shared = &files;
    return quill::testing::run_with_anchor_ratios(argc, argv,
                                                  {{"BM_EngineInsert", "BM_SqliteInsert"}});
}
