// What the test back end's scans did, for the tests to read: per scan the table, the open
// mode, the key entries (column, comparison kind) and the rows delivered.
#pragma once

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
void KuvSqliteClearTraces();
// A new trace entry; its index.
int KuvSqliteBeginTrace(KuvSqliteScanTrace trace);
void KuvSqliteCountRow(int index);
