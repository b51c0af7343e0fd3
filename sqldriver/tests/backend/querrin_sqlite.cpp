// querrin_sqlite, the driver program over the SQLite test back end, for the tests only: the
// server frame of querrin with this back end's start, stop and driver in its driver parts.
#include <cstdio>

#include "sqldriver/driver/driver_parts.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/server/server_frame.h"
#include "sqldriver/service/ipc/client/outgoing_service.h"
#include "sqldriver/tablecursors/table_cursors.h"
#include "sqldriver/tests/backend/sqlite_backend.h"

namespace {

CKuvParserBase* NewParser() {
    return new CKuvParser;
}

constexpr KuvDriverParts kSqliteParts = {
    .start_backend = KuvSqliteStart,
    .stop_backend = KuvSqliteStop,
    .make_driver = KuvCreateSqliteDriver,
    .make_parser = NewParser,
    .make_outgoing_service = KuvCreateOutgoingService,
    .open_table_cursor = KuvOpenTableCursor,
    .open_linked_table_cursor = KuvOpenLinkedTableCursor,
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "querrin_sqlite: takes no arguments\n");
        return 2;
    }
    return KuvServerMain(argv[0], kSqliteParts);
}
