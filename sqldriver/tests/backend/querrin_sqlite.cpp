// querrin_sqlite, the driver program over the SQLite test back end, for the tests only: the
// server frame of querrin with this back end's start, stop and driver in its driver parts.
// Its queries run on the engine: a kuv.ini environment whose driver's Path names this program
// and whose section gives the Database file is all a client needs.
#include <cstdio>

#include "sqldriver/server/server_frame.h"
#include "sqldriver/tests/backend/sqlite_parts.h"

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "querrin_sqlite: takes no arguments\n");
        return 2;
    }
    return KuvServerMain(argv[0], KuvSqliteParts());
}
