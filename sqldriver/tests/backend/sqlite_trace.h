// What the test back end did, for the tests to read: per scan the table, the open mode, the key
// entries (column, comparison kind) and the rows delivered; and the transaction events of its
// connections.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct KuvSqliteScanTrace {
    std::string table;
    int mode = 0;
    std::vector<std::pair<int, int>> keys;
    int rows = 0;
};

// A copy of the traces of every scan opened since the last clear, in opening order.
std::vector<KuvSqliteScanTrace> KuvSqliteTraces();
// Clears the scan traces and the transaction events.
void KuvSqliteClearTraces();
// The transaction events since the last clear, in order: "BEGIN <isolation> <access>" with the
// levels the session asked for, "COMMIT", "ROLLBACK", and "ROLLBACK TO SAVEPOINT" for an
// operation bracket that ended in failure.
std::vector<std::string> KuvSqliteTransactionEvents();
void KuvSqliteTraceTransaction(std::string event);
// A scan's entry in the traces: the scan counts its rows without taking the traces' lock, and
// an entry cleared away meanwhile counts for no one.
struct KuvSqliteTraceEntry {
    KuvSqliteScanTrace trace;  // its rows are those of `rows`
    std::atomic<int> rows{0};
};
std::shared_ptr<KuvSqliteTraceEntry> KuvSqliteBeginTrace(KuvSqliteScanTrace trace);
inline void KuvSqliteCountRow(KuvSqliteTraceEntry& entry) {
    entry.rows.fetch_add(1, std::memory_order_relaxed);
}
