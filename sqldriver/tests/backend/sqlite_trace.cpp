// The scan traces, shared by the scans of every connection thread.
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

}  // namespace

std::vector<KuvSqliteScanTrace> KuvSqliteTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    return Traces();
}

void KuvSqliteClearTraces() {
    const std::lock_guard<std::mutex> guard(Lock());
    Traces().clear();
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
