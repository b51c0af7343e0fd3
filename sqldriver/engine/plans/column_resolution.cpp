// Name resolution: a column reference bound to a column of a row source of the FROM lists in
// scope, innermost first; in a grouped query, re-targeted to the group row source. A joined
// table is one row source: a qualified reference finds its columns by the operand table they
// come from, an unqualified one by name, a name it holds twice being ambiguous.
#include <memory>
#include <vector>

#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/expanded_column_ref.h"
#include "sqldriver/engine/plans/from_plan.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/engine/plans/table_ref_plan.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/collation.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/session_settings.h"
#include "sqldriver/syntax/values/string_nodes.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"

namespace {

// Where a reference was found: the scope (0 innermost), its FROM list, the row source and the
// column.
struct Found {
    // A `source` of -1 means nothing found yet; find_unqualified tests it both to spot a second
    // match and to decide whether a scope gave a result.
    int scope = -1;
    CKuvTableRefListPlan* from = nullptr;
    int source = -1;
    int column = -1;
};

// Records the names for the diagnostics and then raises. Without a qualifier its three parts go in
// as the empty `none`, alongside the session's catalog and schema. Callers rely on control not
// coming back, as find_qualified would otherwise go on to return a negative column.
void raise_named(CKuvPrepareContext& context, const CKuvQualifiedName* qualifier,
                 const CKuvIdentifier& column, EKuvErrorCode code) {
    CKuvSessionSettings& session = *context.Session();
    const CKuvIdentifier none;
    KuvSetDiagnosticNames(qualifier ? qualifier->GetCatalog() : none, session.Catalog(),
                          qualifier ? qualifier->GetSchema() : none, session.Schema(),
                          qualifier ? qualifier->GetName() : none, column);
    KuvRaise(code);
}

// Column `name` of entry `entry` as `qualifier` names it: its column, -1 when the entry
// exposes no such name, -2 when it does but has no such column.
int find_in_entry(CKuvPrepareContext& context, const CKuvTableRefPlan& entry,
                  const CKuvQualifiedName& qualifier, const CKuvIdentifier& name) {
    const CKuvColumnList* columns =
        KuvRowSourcesOf(context).GetColumnsAt(entry.GetRowSourceIndex());
    // An entry whose row source has no column list counts as not exposing the name, so the search
    // moves on instead of raising.
    if (!columns) return -1;
    // Holds the indexes of the columns that belong to `qualifier`. For a joined table these are a
    // subset of its row source's columns, so a column of the same name from another operand is not
    // matched.
    const std::vector<int> named = entry.ColumnsNamedBy(qualifier, columns->GetCount());
    if (named.empty()) return -1;
    for (const int column : named) {
        if (columns->GetColumn(column).GetName() == name) return column;
    }
    return -2;
}

// Walks the scopes outwards, and the first entry that exposes the qualifier decides the outcome.
// An inner table therefore hides an outer one of the same name, even when only the outer one has
// the column: with an inner t(a) and an outer t(a, b), t.b raises instead of binding to the outer
// t.
Found find_qualified(CKuvPrepareContext& context, const CKuvColumnRef& reference) {
    const CKuvQualifiedName& qualifier = *reference.GetQualifier();
    CKuvList& scopes = KuvStatementOf(context).Scopes();
    for (int s = 0; s < scopes.Count(); ++s) {
        auto* from = static_cast<CKuvTableRefListPlan*>(scopes.GetAt(s));
        for (int e = 0; e < from->GetEntryCount(); ++e) {
            const CKuvTableRefPlan& entry = *from->GetEntry(e);
            const int column = find_in_entry(context, entry, qualifier, reference.GetColumnName());
            if (column == -1) continue;
            // Only -2 gets here: the table is known but lacks the column, so the error names the
            // column and no outer scope is tried.
            if (column < 0) {
                raise_named(context, &qualifier, reference.GetColumnName(),
                            kKuvErrColumnUnaccessible);
            }
            return {s, from, entry.GetRowSourceIndex(), column};
        }
    }
    // No entry in any scope exposes the qualifier. The fault lies with the table name, so the
    // column is passed empty.
    raise_named(context, &qualifier, CKuvIdentifier(), kKuvErrTableUnaccessible);
    return {};
}

// Scans a whole scope before accepting a match, since a later entry may hold the same name. Scopes
// are judged one at a time: a name found once in the inner scope is taken although an outer scope
// has it too, and two matches in one scope raise.
Found find_unqualified(CKuvPrepareContext& context, const CKuvColumnRef& reference) {
    const CKuvIdentifier& name = reference.GetColumnName();
    CKuvList& scopes = KuvStatementOf(context).Scopes();
    for (int s = 0; s < scopes.Count(); ++s) {
        auto* from = static_cast<CKuvTableRefListPlan*>(scopes.GetAt(s));
        Found found;
        for (int e = 0; e < from->GetEntryCount(); ++e) {
            const int source = from->GetEntry(e)->GetRowSourceIndex();
            const CKuvColumnList* columns = KuvRowSourcesOf(context).GetColumnsAt(source);
            // The null test in the loop condition skips a row source without a column list.
            for (int c = 0; columns && c < columns->GetCount(); ++c) {
                if (!(columns->GetColumn(c).GetName() == name)) continue;
                // An earlier match may come from another entry or from the same joined row source;
                // both make the name ambiguous.
                if (found.source >= 0) raise_named(context, nullptr, name, kKuvErrAmbiguousColumn);
                found = {s, from, source, c};
            }
        }
        if (found.source >= 0) return found;
    }
    raise_named(context, nullptr, name, kKuvErrColumnUnaccessible);
    return {};
}

// Where an expanded "*" or qualifier.* item's column stands.
Found find_expanded(CKuvPrepareContext& context, const CKuvExpandedColumnRef& reference) {
    // The reference already carries its scope, source and column, so no names are compared. That
    // lets a "*" over two tables that share a column name deliver both columns, where a search by
    // name would raise.
    auto* from = static_cast<CKuvTableRefListPlan*>(
        KuvStatementOf(context).Scopes().GetAt(reference.GetScope()));
    if (!from) KuvRaise(kKuvErrInternal);
    return {reference.GetScope(), from, reference.GetSource(), reference.GetColumn()};
}

// Where `reference` resolves.
Found find_column(CKuvPrepareContext& context, const CKuvColumnRef& reference) {
    // Must be tested before the search by name: an expanded reference is also a CKuvColumnRef and
    // would otherwise be looked up by its name.
    if (const auto* expanded = dynamic_cast<const CKuvExpandedColumnRef*>(&reference)) {
        return find_expanded(context, *expanded);
    }
    return reference.GetQualifier() ? find_qualified(context, reference)
                                    : find_unqualified(context, reference);
}

// The collation of a character column: the one it names, else the default of its character
// set, else the default of the session's set.
void settle_collation(CKuvPrepareContext& context, CKuvColumnDesc& desc) {
    auto* text = dynamic_cast<CKuvCharString*>(desc.GetType());
    if (!text) return;
    // A collation the column already names is kept; only a missing one is filled in.
    if (text->GetCollationName().Length() == 0) {
        CKuvSessionSettings& session = *context.Session();
        const CKuvUcStr& set = text->GetCharacterSetName().Length() > 0
                                   ? text->GetCharacterSetName()
                                   : session.CharSetName().Text();
        // Without a character set, or when the set has no default collation, the collation stays
        // unset and no error is raised.
        if (set.Length() > 0) {
            CKuvUcStr name;
            session.DefaultCollationName(set, name);
            if (name.Length() > 0) text->SetCollation(name);
        }
    }
    // Applies to every character column, whether its collation was named, defaulted or left unset.
    text->SetDerivation(1);
}

// The collation a COLLATE clause on the reference names; 14249 on a non-character column.
const KuvCollation* collate_clause(const CKuvColumnRef& reference, const CKuvColumnDesc& desc) {
    // Gives null without a COLLATE clause. The character check comes before the lookup, so a
    // non-character column raises its own error whatever collation is named.
    const auto* clause = dynamic_cast<const CKuvCollateClause*>(reference.GetCollate());
    if (!clause) return nullptr;
    if (!dynamic_cast<const CKuvCharString*>(desc.GetType())) {
        KuvRaise(kKuvErrCollationNotCharacter);
    }
    char name[128] = "";
    if (clause->GetName()) clause->GetName()->GetName().Text().ToNative(name, sizeof name);
    return KuvGetCollation(name);
}

}  // namespace

// Finds the column, applies the scope rule in `attrs`, describes the result in `desc` and builds
// the resolved node. In a grouped query or inside a set function the node is finally pointed at
// the group row source instead of the row source it was found in.
CKuvNode* CKuvEnginePlanner::ResolveColumn(const CKuvColumnRef& reference, CKuvColumnDesc** desc,
                                           CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        const Found found = find_column(context, reference);
        const int outer = found.scope > 0;
        // Rule 1 accepts only columns of the innermost scope and rule 2 only those of an outer
        // one; other values set no limit. The rule is checked after the search, so an unknown name
        // is reported as such first.
        const int rule = (*attrs)[kKuvAttrReferenceRule];
        if (rule == 1 && outer) {
            raise_named(context, reference.GetQualifier(), reference.GetColumnName(),
                        kKuvErrColumnMustBeLocal);
        }
        if (rule == 2 && !outer) {
            raise_named(context, reference.GetQualifier(), reference.GetColumnName(),
                        kKuvErrColumnMustBeOuter);
        }
        (*attrs)[kKuvAttrOuterReference] = outer;
        CKuvRowSource& source = KuvRowSourceAt(context, found.source);
        // The description handed out is a clone, so the collation settled below does not change
        // the row source's own column.
        const CKuvColumnDesc& column = source.GetColumns()->GetColumn(found.column);
        *desc = column.Clone();
        (*desc)->SetName(column.GetName());
        settle_collation(context, **desc);

        auto resolved = std::make_unique<CKuvResolvedColumnRef>();
        resolved->SetName(KuvCloneNode(reference.GetQualifier()), column.GetName());
        resolved->SetRowSourceIndex(found.source);
        resolved->SetColumnIndex(found.column);
        resolved->SetCollation(collate_clause(reference, **desc));
        // Registered while the node still holds its original row source and column, as the
        // grouping step below may overwrite both.
        source.AddUsedColumn(*resolved);

        CKuvTableRefListPlan& from = *found.from;
        // Grouping is judged on the FROM list the column was found in, so an outer reference
        // follows the outer query's GROUP BY.
        const int in_set_function = (*attrs)[kKuvAttrInSetFunction];
        if (from.GetGroupByPlan() || in_set_function) {
            // Outside a set function the column has to be one of the grouping columns; inside one,
            // any column may be used.
            if (!in_set_function && !(from.GetGroupByPlan() && from.GetGroupByPlan()->Contains(
                                                                   found.source, found.column))) {
                raise_named(context, reference.GetQualifier(), reference.GetColumnName(),
                            kKuvErrColumnNotGrouped);
            }
            // The group source has to exist before a value is added to it and its index is read.
            from.MakeGroupSource(context);
            // The clone keeps the original position and tells the group source where to read the
            // value from.
            std::unique_ptr<CKuvResolvedColumnRef> value(resolved->Clone());
            int added = 0;
            const int position = from.AddGroupValue(value.get(), **desc, &added);
            // `added` reports that the list took over the clone. Otherwise `position` is all that
            // is needed and the unique_ptr frees the clone.
            if (added) value.release();
            (*attrs)[kKuvAttrGroupSource] = from.GetGroupSourceIndex();
            // For example, column 3 of source 1, stored as group value 0 of group source 2, leaves
            // here as source 2, column 0, while the clone still says source 1, column 3.
            resolved->SetRowSourceIndex(from.GetGroupSourceIndex());
            resolved->SetColumnIndex(position);
        }
        made = resolved.release();
    });
}
