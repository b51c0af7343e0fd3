// Benchmark of fetching beside its anchors, in the same run, over one result of 100,000 rows
// (int, varchar, float and datetime columns):
//   FetchRow into value objects       beside the client library's own dbnextrow/dbdata loop;
//   a scrollable cursor's load (LAST) beside CKuvTempTable::InsertRow of the same rows.
// Counter "ratio" = the measured time / the anchor's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/sqlserver/sqlsrv_statement.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/timestamp.h"
#include "standins/dblib/dblib.h"
#include "testing/anchor_ratio.h"

namespace {

// Times four ways of moving the same 100,000 rows and divides two of the times by their anchors.
// The first benchmark to call TheSetting builds the store, the connection and the four value
// objects of the row area, and the later ones share them. BM_FetchRow and BM_ScrollableLoad go
// through the back end, while the anchors use the client library or the temporary table directly.
// main takes the setting down after the last run.
constexpr int kRows = 100000;
// The column order must match the types array in Setting, which describes the row area that
// FetchRow fills.
constexpr const char* kSelect = "select i, s, f, d from r";

void Fail(const char* what) {
    std::fprintf(stderr, "sqlsrv_fetch_bench: %s failed\n", what);
    std::exit(1);
}

// The server with table r of kRows rows, a connection of the back end, a request context with
// the row area of the four columns.
struct Setting {
    Setting() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/sqlsrv-fetch-bench-XXXXXX";
        if (!mkdtemp(pattern)) Fail("mkdtemp");
        dir = pattern;
        std::ofstream(dir + "/kuv.ini") << "[on]\nAUTOCOMMIT = ON\nSERVER = " << dir << "/server\n";
        if (chdir(dir.c_str()) != 0) Fail("chdir");
        context.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
        KuvSqlSrvInit();
        CKuvConnectionBase* made = nullptr;
        const CKuvUcStr name("on"), user("bench"), password("");
        if (!KuvTry([&] { driver.Connect(&made, &name, &user, &password); })) Fail("Connect");
        connection = static_cast<CKuvSqlSrvConnection*>(made);
        Fill();
        // Set before the varchar object serves as a column's type below.
        varchar.SetVarying();
        const CKuvValue* types[] = {&integer, &varchar, &real, &stamp};
        context.CreateDescArea(4);
        for (int i = 0; i < 4; ++i) context.DescAreaItem(i)->SetType(types[i]);
        // The row area is built from the four descriptions, so their types are set first.
        // Afterwards values[i] refers to the row area's own object for column i.
        context.BuildRowArea();
        for (int i = 0; i < 4; ++i) context.RowArea(i)->Reference(&values[i]);
    }
    ~Setting() {
        // Connections are closed while the back end is still up.
        driver.CloseAll();
        KuvSqlSrvExit();
        // The context is a member and is destroyed only after this body, so the slot is emptied
        // first and keeps no pointer to a dead object.
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        std::error_code ignored;
        // With an error code the removal reports failure without throwing, which would end the
        // program from a destructor.
        std::filesystem::remove_all(dir, ignored);
    }
    void Run(DbProcess* dbproc, const std::string& text) {
        // The || stops at the first call that fails, and Fail then ends the process, so callers go
        // on only after success.
        if (dbcmd(dbproc, text.c_str()) != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED ||
            dbresults(dbproc) != DB_SUCCEED) {
            Fail(text.c_str());
        }
    }
    void Fill() {
        DbProcess* dbproc = Open();
        Run(dbproc, "create table r (i int NULL, s varchar(20) NULL, f float NULL, d datetime NULL)");
        // One transaction around the inserts makes a single commit instead of 100,000.
        Run(dbproc, "BEGIN TRAN");
        for (int i = 0; i < kRows; ++i) {
            // For i = 7 the row is (7, 'row 7', 7.25, the fixed datetime).
            Run(dbproc, "insert into r values (" + std::to_string(i) + ", 'row " +
                            std::to_string(i) + "', " + std::to_string(i) + ".25, '19950608 10:15:30.500')");
        }
        Run(dbproc, "COMMIT TRAN");
        Close(dbproc);
    }
    // Keeps the login record in the one member that Close frees, so each Open needs its Close
    // before the next Open.
    DbProcess* Open() {
        login = dblogin();
        dbsetlname(login, "bench", DB_SET_USER);
        DbProcess* dbproc = dbopen(login, (dir + "/server").c_str());
        if (!dbproc) Fail("dbopen");
        return dbproc;
    }
    void Close(DbProcess* dbproc) {
        dbclose(dbproc);
        dbfreelogin(login);
    }

    std::string dir;
    CKuvRequestContext context;
    CKuvSqlSrvDriver driver;
    CKuvSqlSrvConnection* connection = nullptr;
    DbLogin* login = nullptr;
    CKuvInteger integer;
    CKuvCharString varchar{20};
    CKuvDouble real;
    CKuvTimestamp stamp{3};
    CKuvValue* values[4] = {};
};

// Made on first use and deleted by main, while the runtime's thread slots still live.
Setting* the_setting = nullptr;

Setting& TheSetting() {
    // Benchmarks call this before their loops, so building and filling the store is not timed.
    if (!the_setting) the_setting = new Setting();
    return *the_setting;
}

void BM_AnchorNextRow(benchmark::State& state) {
    Setting& setting = TheSetting();
    DbProcess* dbproc = setting.Open();
    for (auto _ : state) {
        setting.Run(dbproc, kSelect);
        while (dbnextrow(dbproc) == DB_REG_ROW) {
            // dbdata counts columns from 1 and gives a pointer to the data, so the anchor converts
            // nothing. DoNotOptimize keeps the calls' results in use.
            for (int c = 1; c <= 4; ++c) benchmark::DoNotOptimize(dbdata(dbproc, c));
        }
    }
    setting.Close(dbproc);
    // Three iterations give 300,000 items, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FetchRow(benchmark::State& state) {
    Setting& setting = TheSetting();
    for (auto _ : state) {
        if (!KuvTry([&] {
                setting.connection->Execute(kSelect, 1, 0, kKuvStatementCursorSpec);
                // The body is empty because FetchRow itself puts each row into the shared value
                // objects; any answer but 1 ends the loop.
                while (setting.connection->FetchRow(setting.values, 0) == 1) {
                }
                setting.connection->CancelResults();
            })) {
            Fail("FetchRow");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AnchorTempTableInsert(benchmark::State& state) {
    Setting& setting = TheSetting();
    CKuvColumnList columns(4);
    CKuvRow row(4);
    for (int i = 0; i < 4; ++i) {
        columns.GetColumn(i).SetType(setting.values[i]);
        columns.GetColumn(i).SetOrdinal(i);
        row.SetValue(i, setting.values[i]);
    }
    // These are the values Fill gives row 7; the same row is inserted every time, so no reading is
    // timed.
    setting.values[0]->SetLong(7);
    setting.values[1]->SetText("row 7", 5);
    setting.values[2]->SetDouble(7.25);
    for (auto _ : state) {
        // A new table each time, so that every iteration loads from empty; making and destroying
        // it is part of the measured time.
        CKuvTempTable table;
        table.DefineColumns(CKuvUcStr(""), columns);
        table.BeginLoad();
        for (int i = 0; i < kRows; ++i) table.InsertRow(row);
        table.EndLoad();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ScrollableLoad(benchmark::State& state) {
    Setting& setting = TheSetting();
    CKuvStatementBase* statement = nullptr;
    setting.connection->AllocateStatement(&statement);
    setting.context.SetStatementCode(kKuvStatementCursorSpec);
    const CKuvUcStr text(kSelect);
    // Prepared once outside the loop, so only the cursor's work is timed.
    statement->Prepare(&text);
    for (auto _ : state) {
        CKuvCursorBase* cursor = nullptr;
        if (!KuvTry([&] {
                statement->AllocateCursor(&cursor, nullptr, 1, 0);
                cursor->Open();
                // Going to the last row makes the cursor load the whole result. The time includes
                // reading the rows from the server, which the anchor's does not.
                cursor->Fetch(kKuvFetchLast, 0);
                cursor->Close();
            })) {
            Fail("scrollable load");
        }
        // The caller owns the cursor and deletes it before the statement it came from is freed.
        delete cursor;
    }
    setting.connection->FreeStatement(&statement);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_AnchorNextRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FetchRow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AnchorTempTableInsert)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollableLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const int result = quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_FetchRow", "BM_AnchorNextRow"}, {"BM_ScrollableLoad", "BM_AnchorTempTableInsert"}});
    // Does nothing when no benchmark asked for the setting, as the pointer is then null.
    delete the_setting;
    return result;
}
