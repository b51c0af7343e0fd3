// The driver parts querrin builds its driver entries from (sqldriver/driver/driver_parts.h):
// the SQL Server back end's entry points, the shipped parser, the client proxy as the outgoing
// service, and query evaluation's table cursors.
#pragma once

struct KuvDriverParts;

const KuvDriverParts& KuvShippedParts();
