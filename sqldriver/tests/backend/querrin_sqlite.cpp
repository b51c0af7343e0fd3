// querrin_sqlite, the driver program over the SQLite test back end, for the tests only: the
// server frame of querrin with this back end's start, stop and driver in its driver parts.
// Its queries run on the engine: a kuv.ini environment whose driver's Path names this program
// and whose section gives the Database file is all a client needs.
//
// The server window's log is a ring no test can see. When the environment variable
// QUERRIN_SQLITE_LOG_DIR names a directory, the program writes the ring's lines there when the
// back end stops (the server's stop when idle), oldest first, into "<server name>.<pid>.log".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/server/server_frame.h"
#include "sqldriver/server/server_log.h"
#include "sqldriver/service/ipc/client/channel.h"
#include "sqldriver/tests/backend/sqlite_parts.h"

namespace {

std::string log_file;  // where the log goes at the stop; empty for nowhere

// Written under another name first, so that a reader finds the whole log or none.
void WriteServerLog() {
    const std::string written = log_file + ".part";
    {
        std::ofstream out(written, std::ios::trunc);
        const CKuvServerLog& log = KuvServerLogOf();
        for (int row = 0; row < CKuvServerLog::kLines; ++row) {
            if (!log.Row(row).empty()) out << log.Row(row) << '\n';
        }
    }
    std::rename(written.c_str(), log_file.c_str());
}

int StopBackendWritingTheLog() {
    if (!log_file.empty()) WriteServerLog();
    return KuvSqliteParts().stop_backend();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "querrin_sqlite: takes no arguments\n");
        return 2;
    }
    static KuvDriverParts parts = KuvSqliteParts();
    if (const char* directory = std::getenv("QUERRIN_SQLITE_LOG_DIR")) {
        log_file = std::string(directory) + "/" + KuvServerName(argv[0]) + "." +
                   std::to_string(getpid()) + ".log";
        parts.stop_backend = StopBackendWritingTheLog;
    }
    return KuvServerMain(argv[0], parts);
}
