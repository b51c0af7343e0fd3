// The printing and copying of the table references, the FROM list and the explicit table.
#include "sqldriver/syntax/queries/table_refs.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/table_name.h"

// Prints and copies the table references. Each node owns its parts: copying clones them and
// destruction deletes them. The named and derived tables share a base that keeps the correlation
// name and column list, and they print their own part first, then let the base append the
// correlation.
CKuvCorrelatedRef::CKuvCorrelatedRef(const CKuvCorrelatedRef& other)
    : CKuvNode(other), correlation_(other.correlation_), columns_(KuvCloneNode(other.columns_)) {}

CKuvCorrelatedRef::~CKuvCorrelatedRef() {
    delete columns_;
}

// Stores the pointer itself, so the list must be heap-allocated and belong to no other node,
// because the destructor deletes it.
void CKuvCorrelatedRef::SetCorrelation(const CKuvIdentifier& name, CKuvColumnNameList* columns) {
    correlation_ = name;
    columns_ = columns;
}

// An empty name ends the output at once, so a column list held without a name is not printed. Name
// T with columns A and B gives a space, the name, then the columns in parentheses.
void CKuvCorrelatedRef::AppendCorrelation(CKuvUcStr& out) const {
    if (correlation_.Text().Length() == 0) return;
    out.Append(" ");
    correlation_.AppendSql(out);
    if (!columns_) return;
    out.Append("(");
    columns_->PrintSql(out);
    out.Append(")");
}

CKuvTableRef::CKuvTableRef(const CKuvTableRef& other)
    : CKuvKindOf(other), table_(KuvCloneNode(other.table_)) {}

// Deletes only the table name; the base destructor runs afterwards and deletes the column list.
CKuvTableRef::~CKuvTableRef() {
    delete table_;
}

void CKuvTableRef::SetParts(CKuvTableName* table, const CKuvIdentifier& correlation,
                            CKuvColumnNameList* columns) {
    table_ = table;
    SetCorrelation(correlation, columns);
}

int CKuvTableRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (table_) table_->PrintSql(out);
        AppendCorrelation(out);
    });
}

CKuvDerivedTable::CKuvDerivedTable(const CKuvDerivedTable& other)
    : CKuvKindOf(other), subquery_(KuvCloneNode(other.subquery_)) {}

CKuvDerivedTable::~CKuvDerivedTable() {
    delete subquery_;
}

void CKuvDerivedTable::SetParts(CKuvNode* subquery, const CKuvIdentifier& correlation,
                                CKuvColumnNameList* columns) {
    subquery_ = subquery;
    SetCorrelation(correlation, columns);
}

int CKuvDerivedTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // A subquery node prints its own parentheses, so adding them here would double them. Other
        // kinds, such as a join, get them from this method.
        const bool wrap = subquery_ && subquery_->Kind() != kKuvNodeSubquery;
        if (wrap) out.Append("(");
        if (subquery_) subquery_->PrintSql(out);
        if (wrap) out.Append(")");
        AppendCorrelation(out);
    });
}

CKuvJoinedTableRef::CKuvJoinedTableRef(const CKuvJoinedTableRef& other)
    : CKuvKindOf(other), join_(KuvCloneNode(other.join_)) {}

CKuvJoinedTableRef::~CKuvJoinedTableRef() {
    delete join_;
}

int CKuvJoinedTableRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (join_) join_->PrintSql(out);
    });
}

int CKuvTableRefList::PrintSql(CKuvUcStr& out) {
    // Only the separator is non-empty, so three references a, b and c print as "a, b, c".
    return PrintList(out, {"", ", ", "", nullptr});
}

CKuvExplicitTable::CKuvExplicitTable(const CKuvExplicitTable& other)
    : CKuvKindOf(other), table_(KuvCloneNode(other.table_)) {}

CKuvExplicitTable::~CKuvExplicitTable() {
    delete table_;
}

int CKuvExplicitTable::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("TABLE ");
        if (table_) table_->PrintSql(out);
    });
}
