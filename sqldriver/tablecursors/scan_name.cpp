// Cursor names of the table cursors' scans.
#include "sqldriver/tablecursors/scan_name.h"

#include <string>

#include "sqldriver/driver/connection_base.h"

CKuvIdentifier KuvNextScanName(CKuvConnectionBase& connection) {
    return CKuvIdentifier(("C" + std::to_string(connection.NextScanNumber())).c_str());
}
