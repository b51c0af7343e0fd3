// Prepared table references: the name they expose and their walk through their row source.
#include "sqldriver/engine/plans/table_ref_plan.h"

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/types/row.h"

namespace {

int has_text(const CKuvIdentifier& name) {
    return name.Text().Length() > 0;
}

// 1 when `given` is absent or equal to `ours`.
int part_matches(const CKuvIdentifier& given, const CKuvIdentifier& ours) {
    return !has_text(given) || given == ours;
}

}  // namespace

// A correlation name hides the table's own name completely. A reference with neither, such as an
// unnamed derived table, keeps empty parts and is matched by no qualifier.
CKuvExposedName::CKuvExposedName(const CKuvTableRef& reference, CKuvSessionSettings& session) {
    if (has_text(reference.GetCorrelationName())) {
        parts_.SetName(reference.GetCorrelationName());
        correlation_ = 1;
        return;
    }
    const CKuvTableName* table = reference.GetTableName();
    const CKuvQualifiedName* name = table ? table->GetQualifiedName() : nullptr;
    if (!name) return;
    // For a table T with session catalog C and schema S the parts become C, S and T. The
    // qualifiers T, S.T and C.S.T then name it, and X.T does not.
    parts_.SetCatalog(has_text(name->GetCatalog()) ? name->GetCatalog() : session.Catalog());
    parts_.SetSchema(has_text(name->GetSchema()) ? name->GetSchema() : session.Schema());
    parts_.SetName(name->GetName());
}

CKuvExposedName::CKuvExposedName(const CKuvIdentifier& correlation) : correlation_(1) {
    parts_.SetName(correlation);
}

int CKuvExposedName::IsNamedBy(const CKuvQualifiedName& qualifier) const {
    // The test for text comes first because two empty names would compare equal, and an unnamed
    // reference would answer to an empty qualifier.
    if (!has_text(Name()) || !(qualifier.GetName() == Name())) return 0;
    if (correlation_) return !has_text(qualifier.GetCatalog()) && !has_text(qualifier.GetSchema());
    return part_matches(qualifier.GetCatalog(), parts_.GetCatalog()) &&
           part_matches(qualifier.GetSchema(), parts_.GetSchema());
}

int CKuvExposedName::Clashes(const CKuvExposedName& other) const {
    if (!has_text(Name()) || !(other.Name() == Name())) return 0;
    // A correlation name carries no schema to tell it apart, so an equal name is enough. Two plain
    // tables clash only when catalog and schema agree too: S1.T and S2.T may stand together.
    if (correlation_ || other.correlation_) return 1;
    return parts_.GetCatalog() == other.parts_.GetCatalog() &&
           parts_.GetSchema() == other.parts_.GetSchema();
}

CKuvTableRefPlan::~CKuvTableRefPlan() {
    delete source_plan_;
}

void CKuvTableRefPlan::SetSourcePlan(CKuvNode* plan) {
    // The old plan is deleted before the new one is stored, so the plan passed in must not be the
    // one already held.
    delete source_plan_;
    source_plan_ = plan;
}

std::vector<int> CKuvTableRefPlan::ColumnsNamedBy(const CKuvQualifiedName& qualifier,
                                                  int width) const {
    std::vector<int> columns;
    // A table that is not joined is named as a whole or not at all, so the answer is 0 to width -
    // 1 or nothing. A joined table ignores width and goes by its origins.
    if (!IsJoined()) {
        if (exposed_.IsNamedBy(qualifier)) {
            for (int i = 0; i < width; ++i) columns.push_back(i);
        }
        return columns;
    }
    for (const CKuvColumnOrigin& origin : origins_) {
        if (origin.table.IsNamedBy(qualifier)) columns.push_back(origin.column);
    }
    return columns;
}

int CKuvTableRefPlan::Open(CKuvPrepareContext& context) {
    KuvRowSourceAt(context, row_source_).SetOwner(&context);
    // Only marks the start; the row source's First is not called until the first Fetch.
    at_start_ = 1;
    return 1;
}

int CKuvTableRefPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    CKuvRowSource& source = KuvRowSourceAt(context, row_source_);
    source.SetOwner(&context);
    if (at_start_ == 1) {
        const int first = source.First();
        // An empty or failing source passes its answer on and leaves at_start_ at 1, so the next
        // Fetch tries the first row again.
        if (first != 1) return first;
        at_start_ = 0;
    } else if (!source.Next()) {
        // At the end the walk rewinds itself: the next Fetch starts over without a new Open, as
        // the inner table of a nested loop needs.
        at_start_ = 1;
        return 0;
    }
    for (int i = 0; row && i < row->GetCount(); ++i) row->SetValue(i, source.GetColumnValue(i));
    return 1;
}

int CKuvTableRefPlan::Close(CKuvPrepareContext& context) {
    CKuvRowSource& source = KuvRowSourceAt(context, row_source_);
    source.SetOwner(&context);
    return source.Close();
}
