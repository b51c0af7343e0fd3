// Reading the sort keys of a cursor query from our tree.
#include "sqldriver/tests/differential/cursor_sort_keys.h"

#include "sqldriver/syntax/queries/cursor_query.h"
#include "sqldriver/syntax/statement_node.h"

namespace kuv_differential {

namespace {

std::string AsciiText(const CKuvUcStr& text) {
    std::string ascii;
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t unit = *text.At(i);
        ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return ascii;
}

}  // namespace

std::vector<SortKey> CursorSortKeys(const CKuvStatementNode& tree) {
    std::vector<SortKey> keys;
    // The kind is what makes the cast below valid, so it must be tested first.
    if (tree.Kind() != kKuvNodeCursorSpec) return keys;
    const CKuvOrderBy* order_by = static_cast<const CKuvCursorSpec&>(tree).GetOrderBy();
    if (order_by == nullptr) return keys;
    for (int i = 0; i < order_by->GetCount(); ++i) {
        const CKuvSortSpec* sort = order_by->GetSortSpec(i);
        SortKey key;
        key.column_number = sort->GetColumnNumber();
        // A negative number means the key was given by name. ORDER BY 2, city yields a first key
        // with number 2 and an empty name, and a second with a negative number and the name
        // "city".
        if (key.column_number < 0) key.column_name = AsciiText(sort->GetColumnName().Text());
        key.direction = sort->GetDirection();
        keys.push_back(std::move(key));
    }
    return keys;
}

}  // namespace kuv_differential
