// The driver parts over the SQLite test back end (its start, stop and driver, the shipped
// parser, the outgoing service and the table cursors): what querrin_sqlite serves, and what
// the tests build an in-process driver entry from.
#pragma once

#include "sqldriver/driver/driver_parts.h"

const KuvDriverParts& KuvSqliteParts();
