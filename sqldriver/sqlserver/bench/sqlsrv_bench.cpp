// Benchmark of the back end's Execute beside its anchor, the same texts sent straight through
// the client library (dbcmd, dbsqlexec, dbresults), in the same run: one-row INSERTs with one
// parameter, under autocommit and inside one transaction. Counter "ratio" = Execute's time /
// the anchor's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_driver.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/integer.h"
#include "standins/dblib/dblib.h"
#include "testing/anchor_ratio.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "sqlsrv_bench: %s failed\n", what);
    std::exit(1);
}

// The server directory, the kuv.ini of its two sections in the working directory, the back end
// started, and a request context current.
struct Setting {
    Setting() {
        char pattern[] = "/tmp/sqlsrv-bench-XXXXXX";
        if (!mkdtemp(pattern)) Fail("mkdtemp");
        dir = pattern;
        std::ofstream(dir + "/kuv.ini")
            << "[on]\nAUTOCOMMIT = ON\nSERVER = " << dir
            << "/server\n[off]\nAUTOCOMMIT = OFF\nSERVER = " << dir << "/server\n";
        if (chdir(dir.c_str()) != 0) Fail("chdir");
        context.Create(10);
        KuvSetThreadSlot(kKuvSlotContext, static_cast<CKuvRequestContextBase*>(&context));
        KuvSqlSrvInit();
    }
    ~Setting() {
        KuvSqlSrvExit();
        KuvSetThreadSlot(kKuvSlotContext, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    CKuvRequestContext context;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

// A connection of the back end on section `section`, with table `table` made.
CKuvSqlSrvConnection* Connected(CKuvSqlSrvDriver& driver, const char* section, const char* table) {
    CKuvConnectionBase* made = nullptr;
    const CKuvUcStr name(section), user("bench"), password("");
    if (!KuvTry([&] { driver.Connect(&made, &name, &user, &password); })) Fail("Connect");
    auto* connection = static_cast<CKuvSqlSrvConnection*>(made);
    const std::string create = std::string("create table ") + table + " (a int NULL)";
    if (!KuvTry([&] { connection->Execute(create.c_str(), 0, 0, kKuvStatementCreateTable); })) {
        Fail("create table");
    }
    return connection;
}

// Execute of "insert into <table> values (?)" with the iteration number as the parameter.
void RunExecute(benchmark::State& state, const char* section, const char* table) {
    Setting& setting = TheSetting();
    CKuvSqlSrvDriver driver;
    CKuvSqlSrvConnection* connection = Connected(driver, section, table);
    const std::string text = std::string("insert into ") + table + " values (" +
                             std::string(kKuvSqlSrvMarker, kKuvSqlSrvMarkerSize) + ")";
    setting.context.CreateValueArea(1);
    const CKuvInteger integer;
    setting.context.ValueAreaItem(0)->SetValue(&integer);
    CKuvValue* value = setting.context.ValueAreaItem(0)->Value();
    std::int32_t i = 0;
    for (auto _ : state) {
        value->SetLong(++i);
        if (!KuvTry([&] { connection->Execute(text.c_str(), 0, 1, kKuvStatementInsert); }))
            Fail("Execute");
    }
    if (!KuvTry([&] { connection->Commit(); })) Fail("Commit");
    setting.context.DeleteAreas();
    // The benchmark library runs the function more than once.
    const std::string drop = std::string("drop table ") + table;
    if (!KuvTry([&] { connection->Execute(drop.c_str(), 0, 0, kKuvStatementDropTable); })) {
        Fail("drop table");
    }
}

// The same texts, their literal in place, straight through the client library.
void RunAnchor(benchmark::State& state, const char* table, bool in_transaction) {
    Setting& setting = TheSetting();
    DbLogin* login = dblogin();
    dbsetlname(login, "bench", DB_SET_USER);
    DbProcess* dbproc = dbopen(login, (setting.dir + "/server").c_str());
    if (!dbproc) Fail("dbopen");
    const auto run = [&](const std::string& text) {
        if (dbcmd(dbproc, text.c_str()) != DB_SUCCEED || dbsqlexec(dbproc) != DB_SUCCEED ||
            dbresults(dbproc) != DB_SUCCEED) {
            Fail(text.c_str());
        }
    };
    run(std::string("create table ") + table + " (a int NULL)");
    if (in_transaction) run("BEGIN TRAN");
    std::int32_t i = 0;
    for (auto _ : state) {
        run(std::string("insert into ") + table + " values (" + std::to_string(++i) + ")");
    }
    if (in_transaction) run("COMMIT TRAN");
    run(std::string("drop table ") + table);
    dbclose(dbproc);
    dbfreelogin(login);
}

void BM_AnchorAutocommit(benchmark::State& state) {
    RunAnchor(state, "anchor_on", false);
}
void BM_ExecuteAutocommit(benchmark::State& state) {
    RunExecute(state, "on", "execute_on");
}
void BM_AnchorTransaction(benchmark::State& state) {
    RunAnchor(state, "anchor_off", true);
}
void BM_ExecuteTransaction(benchmark::State& state) {
    RunExecute(state, "off", "execute_off");
}

BENCHMARK(BM_AnchorAutocommit);
BENCHMARK(BM_ExecuteAutocommit);
BENCHMARK(BM_AnchorTransaction);
BENCHMARK(BM_ExecuteTransaction);

}  // namespace

int main(int argc, char** argv) {
    return quill::testing::run_with_anchor_ratios(
        argc, argv,
        {{"BM_ExecuteAutocommit", "BM_AnchorAutocommit"},
         {"BM_ExecuteTransaction", "BM_AnchorTransaction"}});
}
