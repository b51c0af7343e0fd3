// The printing and copying of the cursor query and its ORDER BY and updatability
// clauses.
#include "sqldriver/syntax/queries/cursor_query.h"

#include <cstdio>

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/values/string_nodes.h"

// Copies, frees and prints the parts of a cursor query. Each node deletes the child nodes it
// holds, so the copy constructors clone them; a shared pointer would be deleted twice. Printing
// runs from the cursor query down through the query expression, the sort keys and the updatability
// clause, all appending to one string. The clauses bring their own leading space, so the parent
// adds no separators.
CKuvSortSpec::CKuvSortSpec(const CKuvSortSpec& other)
    : CKuvKindOf(other),
      column_name_(other.column_name_),
      column_number_(other.column_number_),
      direction_(other.direction_),
      collate_(KuvCloneNode(other.collate_)) {}

CKuvSortSpec::~CKuvSortSpec() {
    delete collate_;
}

int CKuvSortSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The number decides, not the name: its default -1 selects the name, and a number from 0
        // up hides a name that is also set.
        if (column_number_ >= 0) {
            // A non-negative 32-bit number has at most 10 digits, so 16 bytes hold it with its
            // terminator.
            char number[16];
            std::snprintf(number, sizeof number, "%d", column_number_);
            out.Append(number);
        } else {
            column_name_.AppendSql(out);
        }
        if (collate_) collate_->PrintSql(out);
        // Any direction other than 1 prints as DESC, not just -1.
        out.Append(direction_ == 1 ? " ASC" : " DESC");
    });
}

int CKuvOrderBy::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {" ORDER BY ", ", ", "", nullptr});
}

CKuvSortSpec* CKuvOrderBy::GetSortSpec(int i) const {
    // The cast also answers null for an item that is not a sort key, so callers must test the
    // result even for an index within the count.
    return dynamic_cast<CKuvSortSpec*>(GetItem(i));
}

CKuvUpdatabilityClause::CKuvUpdatabilityClause(const CKuvUpdatabilityClause& other)
    : CKuvKindOf(other), columns_(KuvCloneNode(other.columns_)), mode_(other.mode_) {}

CKuvUpdatabilityClause::~CKuvUpdatabilityClause() {
    delete columns_;
}

int CKuvUpdatabilityClause::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Only 0 means read only; the unset mode -1 takes the FOR UPDATE branch like 1.
        if (mode_ == 0) {
            out.Append(" FOR READ ONLY");
            return;
        }
        out.Append(" FOR UPDATE ");
        if (columns_) {
            out.Append("OF ");
            columns_->PrintSql(out);
        }
    });
}

CKuvCursorSpec::CKuvCursorSpec(const CKuvCursorSpec& other)
    : CKuvKindOf(other),
      query_(KuvCloneNode(other.query_)),
      order_by_(KuvCloneNode(other.order_by_)),
      updatability_(KuvCloneNode(other.updatability_)) {}

CKuvCursorSpec::~CKuvCursorSpec() {
    delete query_;
    delete order_by_;
    delete updatability_;
}

void CKuvCursorSpec::SetParts(CKuvNode* query, CKuvOrderBy* order_by,
                              CKuvUpdatabilityClause* updatability) {
    // From here on the destructor deletes these parts, so a caller must neither delete them nor
    // give them to a second node.
    query_ = query;
    order_by_ = order_by;
    updatability_ = updatability;
}

int CKuvCursorSpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (query_) query_->PrintSql(out);
        if (order_by_) order_by_->PrintSql(out);
        if (updatability_) updatability_->PrintSql(out);
    });
}
