// Column references, as parsed and resolved.
#include "sqldriver/syntax/column_ref.h"

#include <cstdio>

#include "sqldriver/syntax/query_planner.h"
#include "sqldriver/syntax/table_name.h"

// Both classes own their nodes: copying clones the qualifier and the COLLATE clause, so each copy
// deletes only its own. A parsed reference does no name lookup itself; preparing passes it to the
// planner found through the context. The resolved form is printed by its two indexes rather than
// by name.
CKuvColumnRef::CKuvColumnRef(const CKuvColumnRef& other)
    : CKuvNode(other),
      qualifier_(KuvCloneNode(other.qualifier_)),
      column_(other.column_),
      collate_(KuvCloneNode(other.collate_)) {}

CKuvColumnRef::~CKuvColumnRef() {
    delete qualifier_;
    delete collate_;
}

CKuvColumnRef* CKuvColumnRef::Clone() const {
    return new CKuvColumnRef(*this);
}

int CKuvColumnRef::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (qualifier_) {
            qualifier_->PrintSql(out);
            out.Append(".");
        }
        column_.AppendSql(out);
        if (collate_) collate_->PrintSql(out);
    });
}

// The implicit copy constructor runs the base's deep copy, then copies the indexes and the
// collation pointer, so clones share one collation object.
CKuvResolvedColumnRef* CKuvResolvedColumnRef::Clone() const {
    return new CKuvResolvedColumnRef(*this);
}

int CKuvResolvedColumnRef::PrintSql(CKuvUcStr& out) {
    char text[32];
    // Two 32-bit ints of at most 11 characters, the point and the terminator need 24 bytes, so
    // nothing is cut. A reference not yet bound prints as -1.-1.
    std::snprintf(text, sizeof text, "%d.%d", row_source_, column_index_);
    return KuvPrintSql(out, [&] { out.Append(text); });
}

CKuvNode* CKuvColumnRef::PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                                      CKuvPrepareAttrs* attrs) {
    return KuvPlannerOf(context).ResolveColumn(*this, desc, context, attrs);
}
