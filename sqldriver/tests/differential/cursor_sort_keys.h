// The ORDER BY keys of a parsed statement.
#pragma once

#include <vector>

#include "sqldriver/tests/differential/front_end.h"

class CKuvStatementNode;

namespace kuv_differential {

// The sort keys of the statement's cursor query, in order; none for a query
// without ORDER BY and for any other statement.
std::vector<SortKey> CursorSortKeys(const CKuvStatementNode& tree);

}  // namespace kuv_differential
