// The traces, shared by the scans and connections of every connection thread.
#include "sqldriver/tests/backend/sqlite_trace.h"

#include <mutex>

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<KuvSqliteScanTrace>& Traces() {
    static std::vector<KuvSqliteScanTrace> traces;
    return traces;
}

std::vector<std::string>& TransactionEvents() {
    static std::vector<std::string> events;
    return events;
}

}  // namespace

std::vector<KuvSqliteScanTrace> KuvSqliteTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    return Traces();
}

void KuvSqliteClearTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    Traces().clear();
    TransactionEvents().clear();
}

std::vector<std::string> KuvSqliteTransactionEvents() {
    const std::lock_guard<std::mutex> guard(Lock());
    return TransactionEvents();
}

void KuvSqliteTraceTransaction(std::string event) {
    const std::lock_guard<std::mutex> guard(Lock());
    TransactionEvents().push_back(std::move(event));
}

int KuvSqliteBeginTrace(KuvSqliteScanTrace trace) {
    const std::lock_guard<std::mutex> guard(Lock());
    Traces().push_back(std::move(trace));
    return static_cast<int>(Traces().size()) - 1;
}

void KuvSqliteCountRow(int index) {
    const std::lock_guard<std::mutex> guard(Lock());
    if (index >= 0 && index < static_cast<int>(Traces().size())) ++Traces()[index].rows;
}
