// The cursor names of the table cursors' scans: "C" and a number from the connection's counter
// of scans, so that no two scans of one connection share a name while they live.
#pragma once

#include "sqldriver/runtime/identifier.h"

class CKuvConnectionBase;

CKuvIdentifier KuvNextScanName(CKuvConnectionBase& connection);
