// The derived row source: a prepared query's rows under key conditions.
#include "sqldriver/eval/derived_row_source.h"

#include <memory>

#include "sqldriver/eval/key_conditions.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// The condition of one key entry over column `column` of row source `source`.
CKuvNode* NewKeyCondition(const CKuvPositionMapEntry& entry, int source) {
    auto column = std::make_unique<CKuvResolvedColumnRef>();
    column->SetRowSourceIndex(source);
    column->SetColumnIndex(entry.GetColumn());
    // IS NULL is handled first because it has a single operand and needs no key value; every other
    // comparison must have one.
    if (entry.GetComparison() == kKuvNodeIsNull) {
        auto is_null = std::make_unique<CKuvIsNull>();
        is_null->SetOperand(column.release());
        return is_null.release();
    }
    std::unique_ptr<CKuvComparison> comparison(KuvNewComparison(entry.GetComparison()));
    if (!comparison || !entry.GetValue()) {
        KuvRaise(kKuvErrInvalidArguments);
        return nullptr;
    }
    auto literal = std::make_unique<CKuvBoundLiteral>();
    literal->SetBinding(entry.GetValue());
    comparison->SetExtra(KuvNewCompareOp(*comparison, *entry.GetValue()));
    // Each release hands the operand to the comparison, and the finished tree goes to the caller,
    // who must delete it.
    comparison->SetLeft(column.release());
    comparison->SetRight(literal.release());
    return comparison.release();
}

}  // namespace

// source_ is not deleted here: duplicates hold the same pointer.
CKuvDerivedRowSource::~CKuvDerivedRowSource() {
    delete condition_;
    delete fetch_row_;
}

// May be called again with other keys: the fetch row is kept, while the condition is rebuilt. Null
// or empty keys leave no condition, and Next then accepts every fetched row.
int CKuvDerivedRowSource::PrepareAccess(CKuvPositionMap* keys) {
    if (!fetch_row_) fetch_row_ = new CKuvRow(GetColumns() ? GetColumns()->GetCount() : 0);
    KeepKeys(keys);
    delete condition_;
    condition_ = nullptr;
    for (int i = 0; keys && i < keys->GetCount(); ++i) {
        CKuvNode* condition = NewKeyCondition(*keys->GetAt(i), own_index_);
        // A null condition_ marks the first key, which is why it was reset above. Three keys
        // become ((k0 AND k1) AND k2).
        if (!condition_) {
            condition_ = condition;
            continue;
        }
        auto conjunction = std::make_unique<CKuvAnd>();
        conjunction->SetLeft(condition_);
        conjunction->SetRight(condition);
        condition_ = conjunction.release();
    }
    SetPrepared();
    return 1;
}

int CKuvDerivedRowSource::Open() {
    if (!source_ || !GetOwner() || source_->Open(*GetOwner()) != 1) return 0;
    // State 1 means opened with no row fetched yet; First relies on it to avoid a second opening.
    state_ = 1;
    return 1;
}

int CKuvDerivedRowSource::Close() {
    return source_ && GetOwner() ? source_->Close(*GetOwner()) : 0;
}

int CKuvDerivedRowSource::First() {
    // Once rows have been fetched, the only way back to the start is to close and reopen the
    // query. The result of Close is ignored, since only the opening decides.
    if (state_ != 1) {
        Close();
        if (!Open()) {
            ClearValues();
            return 0;
        }
    }
    return Next();
}

int CKuvDerivedRowSource::Next() {
    if (!source_ || !GetOwner() || !fetch_row_) return 0;
    CKuvPrepareContext& context = *GetOwner();
    const CKuvRow* row = GetCurrentRow();
    for (;;) {
        const int r = source_->Fetch(context, fetch_row_);
        // The values must be in the current row before the condition is evaluated, because its
        // column references name this row source by own_index_. The shorter of the two rows limits
        // the copy.
        for (int i = 0; row && i < row->GetCount() && i < fetch_row_->GetCount(); ++i) {
            CKuvValue* value = row->GetValue(i);
            const CKuvValue* fetched = fetch_row_->GetValue(i);
            if (value && fetched) value->Assign(*fetched);
        }
        // Any result other than 1 skips the row and fetches the next.
        if (r == 1 && GetKeys() && condition_ && condition_->EvaluatePredicate(context) != 1) {
            continue;
        }
        if (r == 1) {
            state_ = 4;
            return 1;
        }
        // No row was delivered: the values just copied are cleared, and the fetch's own code goes
        // back to the caller.
        ClearValues();
        state_ = 2;
        return r;
    }
}

int CKuvDerivedRowSource::Fetch() {
    return Next();
}

CKuvValue* CKuvDerivedRowSource::GetColumnValue(int i) {
    return SlotValue(i);
}

// The copy shares the query but takes over neither the condition, the fetch row nor the state, so
// it needs its own PrepareAccess before it can deliver rows.
CKuvRowSource* CKuvDerivedRowSource::Duplicate() const {
    auto copy = std::make_unique<CKuvDerivedRowSource>();
    copy->CopyBase(*this);
    copy->own_index_ = own_index_;
    copy->source_ = source_;
    return copy.release();
}
