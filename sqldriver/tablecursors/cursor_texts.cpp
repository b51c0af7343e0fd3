// The SQL texts of the table cursors.
#include "sqldriver/tablecursors/cursor_texts.h"

#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// Writes the SELECT, INSERT, UPDATE and DELETE statements for a table from its name, its columns,
// a row of values and an optional key map. Rows are matched to columns by position: slot i belongs
// to column i, and an empty slot leaves the column out, whereas a slot holding a NULL value writes
// NULL. Row values go in as literals, but key values become ? markers that must be bound in key
// order. KuvKeyMarkerCount gives their number. UPDATE and DELETE name no keys and act on the
// current row of the given cursor.
void append_table(CKuvUcStr& out, const KuvCursorTableName& name) {
    for (const CKuvIdentifier* part : {&name.catalog, &name.schema}) {
        // An empty part is skipped together with its dot: schema S and table T without a catalog
        // give S.T.
        if (part->Text().Length() == 0) continue;
        part->AppendSql(out);
        out.Append(".");
    }
    name.table.AppendSql(out);
}

void append_column(CKuvUcStr& out, const CKuvColumnList& columns, int column) {
    // Column numbers count from 0 and may come from a key map or a row, so they are checked before
    // the lookup.
    if (column < 0 || column >= columns.GetCount()) {
        KuvRaise(kKuvErrInvalidArguments);
        return;
    }
    columns.GetColumn(column).GetName().AppendSql(out);
}

// The operator of a key comparison (node kinds 65 to 70).
const char* key_operator(int kind) {
    // The order must follow the node kinds, because the kind less kKuvNodeGreater is the index: 65
    // gives ">", and 68 gives index 3, "<=".
    static const char* const operators[] = {">", ">=", "=", "<=", "<", "<>"};
    if (kind < kKuvNodeGreater || kind > kKuvNodeNotEquals) {
        KuvRaise(kKuvErrInvalidArguments);
        return "";
    }
    return operators[kind - kKuvNodeGreater];
}

void append_keys(CKuvUcStr& out, const CKuvColumnList& columns, const CKuvPositionMap* keys) {
    // Without keys there is no WHERE clause, and the statement covers the whole table.
    if (!keys || keys->GetCount() == 0) return;
    out.Append(" WHERE ");
    for (int i = 0; i < keys->GetCount(); ++i) {
        const CKuvPositionMapEntry& entry = *keys->GetAt(i);
        if (i > 0) out.Append(" AND ");
        append_column(out, columns, entry.GetColumn());
        // SQL's = is never true for NULL, so a NULL key needs its own predicate, and it takes no
        // marker. Keys A (equals) and B (is null) give " WHERE A=? AND B IS NULL".
        // KuvKeyMarkerCount makes the same test and must change together with this one.
        if (entry.GetComparison() == kKuvNodeIsNull) {
            out.Append(" IS NULL");
        } else {
            out.Append(key_operator(entry.GetComparison()));
            out.Append("?");
        }
    }
}

void append_literal(CKuvUcStr& out, const CKuvValue& value) {
    // NULL is written as a keyword here, so GetLiteral is only asked for real values.
    if (value.IsNull()) {
        out.Append("NULL");
        return;
    }
    CKuvUcStr literal;
    value.GetLiteral(literal);
    out.AppendStr(literal);
}

// The slots of `row` that hold a value; 40971 when none does.
int require_values(const CKuvRow& row) {
    int given = 0;
    // Counts slots that are filled, not values that are non-NULL: a row whose only value is NULL
    // still passes.
    for (int i = 0; i < row.GetCount(); ++i) given += row.GetValue(i) != nullptr;
    if (given == 0) KuvRaise(kKuvErrInvalidArguments);
    return given;
}

void append_current_of(CKuvUcStr& out, const CKuvIdentifier& cursor) {
    out.Append(" WHERE CURRENT OF ");
    cursor.AppendSql(out);
}

}  // namespace

CKuvUcStr KuvDescribeText(const KuvCursorTableName& name) {
    CKuvUcStr text("Select * From ");
    append_table(text, name);
    text.Append(" For Read Only");
    return text;
}

CKuvUcStr KuvReadOnlySelectText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                                const CKuvRow& bound, const CKuvPositionMap* keys) {
    CKuvUcStr text("Select ");
    int selected = 0;
    for (int i = 0; i < columns.GetCount(); ++i) {
        // Only whether the slot is filled matters, not its value: with slots 0 and 2 filled,
        // columns A, B, C give "Select A,C".
        if (!bound.GetValue(i)) continue;
        if (selected++ > 0) text.Append(",");
        append_column(text, columns, i);
    }
    // A select list cannot be empty, so the first column stands in when nothing is bound. With no
    // columns at all, append_column raises.
    if (selected == 0) append_column(text, columns, 0);
    text.Append(" FROM ");
    append_table(text, name);
    append_keys(text, columns, keys);
    text.Append(" for read only");
    return text;
}

CKuvUcStr KuvUpdatableSelectText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                                 const CKuvPositionMap* keys, int mode) {
    CKuvUcStr text("Select * From ");
    append_table(text, name);
    append_keys(text, columns, keys);
    // Any other mode leaves the clause out, so the cursor is not declared read only.
    if (mode == 0) text.Append(" for read only");
    return text;
}

CKuvUcStr KuvInsertText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                        const CKuvRow& row) {
    // Checked before any text is built, since without a value neither the column list nor the
    // VALUES list would be opened properly.
    require_values(row);
    CKuvUcStr text("INSERT INTO ");
    append_table(text, name);
    // The two lists grow side by side in one pass, so the nth value always belongs to the nth
    // column named.
    CKuvUcStr values(" VALUES (");
    // Opens the column list at the first column and becomes a comma afterwards; the value list,
    // already opened, reads it to tell whether a value precedes. Slots 0 and 2 holding 1 and NULL
    // give "INSERT INTO T (A,C) VALUES (1,NULL)".
    const char* separator = " (";
    for (int i = 0; i < row.GetCount(); ++i) {
        const CKuvValue* value = row.GetValue(i);
        if (!value) continue;
        text.Append(separator);
        append_column(text, columns, i);
        if (separator[0] == ',') values.Append(",");
        append_literal(values, *value);
        separator = ",";
    }
    text.Append(")");
    text.AppendStr(values);
    text.Append(")");
    return text;
}

CKuvUcStr KuvUpdateText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                        const CKuvRow& row, const CKuvIdentifier& cursor) {
    require_values(row);
    CKuvUcStr text("UPDATE ");
    append_table(text, name);
    text.Append(" SET ");
    // Counts assignments rather than using `i`, because the first filled slot need not be slot 0.
    // Slots 1 and 2 give "SET B=1,C=2" with no leading comma.
    int assigned = 0;
    for (int i = 0; i < row.GetCount(); ++i) {
        const CKuvValue* value = row.GetValue(i);
        if (!value) continue;
        if (assigned++ > 0) text.Append(",");
        append_column(text, columns, i);
        text.Append("=");
        append_literal(text, *value);
    }
    append_current_of(text, cursor);
    return text;
}

// The statement carries no key of its own, so the named cursor must be positioned on the row to be
// deleted.
CKuvUcStr KuvDeleteText(const KuvCursorTableName& name, const CKuvIdentifier& cursor) {
    CKuvUcStr text("DELETE FROM ");
    append_table(text, name);
    append_current_of(text, cursor);
    return text;
}

// Keys compared with IS NULL are left out, matching append_keys: three keys with one IS NULL give
// 2. A null map gives 0.
int KuvKeyMarkerCount(const CKuvPositionMap* keys) {
    int markers = 0;
    for (int i = 0; keys && i < keys->GetCount(); ++i) {
        markers += keys->GetAt(i)->GetComparison() != kKuvNodeIsNull;
    }
    return markers;
}
