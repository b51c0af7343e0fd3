// The traces, shared by the scans and connections of every connection thread.
#include "sqldriver/tests/backend/sqlite_trace.h"

#include <mutex>

namespace {

// The mutex is built on first use, so no start-up order matters. It isn't recursive: a function
// holding it must not call another that takes it.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::shared_ptr<KuvSqliteTraceEntry>>& Traces() {
    static std::vector<std::shared_ptr<KuvSqliteTraceEntry>> traces;
    return traces;
}

std::vector<std::string>& TransactionEvents() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace

std::vector<KuvSqliteScanTrace> KuvSqliteTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    std::vector<KuvSqliteScanTrace> traces;
    for (const auto& entry : Traces()) {
        traces.push_back(entry->trace);
        // The count lives in the entry's atomic, not in its trace: after three KuvSqliteCountRow
        // calls the copy gets 3 here.
        traces.back().rows = entry->rows.load(std::memory_order_relaxed);
    }
    return traces;
}

void KuvSqliteClearTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    // Drops only the list's references; a scan still holding its entry can go on counting into it.
    Traces().clear();
    TransactionEvents().clear();
}

std::vector<std::string> KuvSqliteTransactionEvents() {
    const std::lock_guard<std::mutex> guard(Lock());
    // The copy is made before the guard unlocks.
    return TransactionEvents();
}

void KuvSqliteTraceTransaction(std::string event) {
    const std::lock_guard<std::mutex> guard(Lock());
    TransactionEvents().push_back(std::move(event));
}

std::shared_ptr<KuvSqliteTraceEntry> KuvSqliteBeginTrace(KuvSqliteScanTrace trace) {
    auto entry = std::make_shared<KuvSqliteTraceEntry>();
    entry->trace = std::move(trace);
    // The entry is filled before it is listed, so readers under the lock find its trace complete.
    const std::lock_guard<std::mutex> guard(Lock());
    Traces().push_back(entry);
    return entry;
}
