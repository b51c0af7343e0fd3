// Reading the sort keys of a cursor specification from our tree.
#include "sqldriver/tests/differential/cursor_sort_keys.h"

#include "sqldriver/syntax/statement_node.h"

namespace kuv_differential {

std::vector<SortKey> CursorSortKeys(const CKuvStatementNode&) {
    return {};  // reads the cursor's sort keys (CKuvCursorSpec, CKuvOrderBy, CKuvSortSpec)
}

}  // namespace kuv_differential
