// The SQL texts that the table cursors send, each name in its SQL form (CKuvIdentifier::
// AppendSql: a delimited name quoted, its quotes doubled) and each value as its literal
// (CKuvValue::GetLiteral), so that no name or value can change what a statement does.
//
//   describe            Select * From CAT.SCH.T For Read Only
//   read-only select    Select B,D FROM T WHERE A=? AND B IS NULL for read only
//   updatable select    Select * From T WHERE A>? [ for read only]   (the suffix for mode 0)
//   insert              INSERT INTO T (A,"b c") VALUES (5,NULL)
//   update              UPDATE T SET A=5,"b c"=NULL WHERE CURRENT OF C1
//   delete              DELETE FROM T WHERE CURRENT OF C1
// A catalog or schema that is empty is left out with its ".". A key condition holds a column
// and a comparison kind (65 > 66 >= 67 = 68 <= 69 < 70 <>, a marker "?" for its value; 99 IS
// NULL, no marker); conditions are joined by " AND ". A key column or comparison that is none
// of these, and a row without any value for INSERT or UPDATE, raise 40971.
#pragma once

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvColumnList;
class CKuvPositionMap;
class CKuvRow;

// The catalog, schema and table of a table cursor; empty identifiers stand for absent parts.
struct KuvCursorTableName {
    CKuvIdentifier catalog;
    CKuvIdentifier schema;
    CKuvIdentifier table;
};

CKuvUcStr KuvDescribeText(const KuvCursorTableName& name);
// The columns of `columns` whose slot in `bound` holds a value, in column order; the first
// column when none does (a query that reads no column still needs one row per remote row).
CKuvUcStr KuvReadOnlySelectText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                                const CKuvRow& bound, const CKuvPositionMap* keys);
CKuvUcStr KuvUpdatableSelectText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                                 const CKuvPositionMap* keys, int mode);
CKuvUcStr KuvInsertText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                        const CKuvRow& row);
CKuvUcStr KuvUpdateText(const KuvCursorTableName& name, const CKuvColumnList& columns,
                        const CKuvRow& row, const CKuvIdentifier& cursor);
CKuvUcStr KuvDeleteText(const KuvCursorTableName& name, const CKuvIdentifier& cursor);

// The number of key conditions that take a marker (all but IS NULL).
int KuvKeyMarkerCount(const CKuvPositionMap* keys);
