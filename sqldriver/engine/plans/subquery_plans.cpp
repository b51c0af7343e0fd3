// Preparing subqueries as values, rows and tables, and evaluating them.
#include "sqldriver/engine/plans/subquery_plans.h"

#include <memory>

#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/subquery_row_source.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/row_value.h"

namespace {

// Prepares the query of `subquery` as a table on fresh attrs that keep the caller's
// HAVING word, into `plan`; passes an outer reference up and answers whether there was one.
int prepare_query(const CKuvSubquery& subquery, CKuvSubqueryPlan& plan, CKuvColumnList** columns,
                  CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) {
    // The inner query works on attrs of its own, so what it sets there stays out of the enclosing
    // query. Only the HAVING word goes in, and only the outer-reference word comes back out.
    CKuvPrepareAttrs local;
    local[kKuvAttrInHaving] = (*attrs)[kKuvAttrInHaving];
    plan.SetOperand(subquery.GetOperand()->PrepareTable(columns, context, &local));
    // The callers go on to read column 0 or to size a row by the count, so a missing or empty
    // column list has to end the preparation here.
    if (!*columns || (*columns)->GetCount() < 1) KuvRaise(kKuvErrInternal);
    // The answer 0 is what lets a caller keep the result: only a query without an outer reference
    // gives the same result throughout an execution.
    if (!local[kKuvAttrOuterReference]) return 0;
    (*attrs)[kKuvAttrOuterReference] = 1;
    return 1;
}

// Adds `cache` to the statement's row sources as the place of `plan`'s result.
void keep_result_in(CKuvPrepareContext& context, CKuvSubqueryPlan& plan,
                    std::unique_ptr<CKuvSelectRowSource> cache) {
    // The unique_ptr holds the cache until Push has returned, so a raise inside Push still frees
    // it. After that the statement's row sources have it, and release() prevents a second delete.
    plan.SetCacheIndex(KuvRowSourcesOf(context).Push(cache.get()));
    cache.release();
}

// The value a result of `type` is held in: numbers as DOUBLE PRECISION, as the row sources
// hold them.
CKuvValue* result_value_of(const CKuvValue& type) {
    if (type.IsNumeric()) return new CKuvDouble;
    return type.Clone();
}

}  // namespace

// Evaluates into the plan's single result value and returns that same object, so the next
// evaluation overwrites what an earlier caller was given. No row gives NULL, one row gives its
// first column, and a second row raises.
CKuvValue* CKuvScalarSubqueryPlan::EvaluateValue(CKuvPrepareContext& context) {
    CKuvValue* result = GetResultValue();
    CKuvSubqueryRowSource* cache = nullptr;
    if (IsUncorrelated()) {
        // The cast holds because PrepareScalarSubquery pushes a CKuvSubqueryRowSource whenever it
        // sets a cache index on this kind of plan.
        cache = &static_cast<CKuvSubqueryRowSource&>(KuvRowSourceAt(context, GetCacheIndex()));
        // A null pointer here means that no value is kept yet, and the query has to run.
        if (const CKuvValue* cached = cache->GetCachedValue()) {
            result->Assign(*cached);
            return result;
        }
    }
    CKuvNode& query = *GetOperand();
    // One slot is enough even when the query was allowed several columns: only the first one is
    // delivered.
    CKuvRow row(1);
    // The lambda merely reports a second row. The raise waits until KuvReadOpened has returned, so
    // it does not interrupt the read.
    const int second = KuvReadOpened(query, context, [&] {
        if (query.Fetch(context, &row) != 1) {
            result->SetNull();
            return 0;
        }
        // A slot without a value stands for NULL and must be written as such, or the result would
        // still show the previous evaluation's value.
        if (const CKuvValue* value = row.GetValue(0)) {
            result->Assign(*value);
        } else {
            result->SetNull();
        }
        // Fetching without a row asks only whether another one exists and copies nothing. With
        // rows 5 and 7 the result is already 5, this fetch answers 1, and the evaluation ends in
        // the cardinality error.
        return query.Fetch(context, nullptr) == 1 ? 1 : 0;
    });
    if (second) KuvRaise(kKuvErrCardinality);
    // Reached only after the second-row check, so a failed evaluation leaves nothing in the cache
    // and the next one runs the query again.
    if (cache) cache->SetCachedValue(result);
    return result;
}

// Reads the degree from the result row that PrepareRowSubquery sized, so it can be asked only once
// that row has been set.
int CKuvRowSubqueryPlan::Degree() const {
    return static_cast<const CKuvRowValue*>(GetResultValue())->GetColumnCount();
}

// Runs the query on each call, correlated or not: PrepareRowSubquery gives this plan no cache
// index. The returned row is the plan's own and is overwritten by the next call.
CKuvRowValue* CKuvRowSubqueryPlan::EvaluateRow(CKuvPrepareContext& context) {
    auto* result = static_cast<CKuvRowValue*>(GetResultValue());
    const int count = result->GetColumnCount();
    CKuvNode& query = *GetOperand();
    CKuvRow row(count);
    const int second = KuvReadOpened(query, context, [&] {
        const int found = query.Fetch(context, &row);
        for (int i = 0; i < count; ++i) {
            // With no row fetched, each column takes the null branch, so values of an earlier
            // evaluation do not survive an empty result.
            const CKuvValue* value = found == 1 ? row.GetValue(i) : nullptr;
            if (value) {
                // A column whose type was unknown at preparation may have no value object, hence
                // the test before SetNull.
                result->AssignColumn(i, value);
            } else if (CKuvValue* column = result->GetColumn(i)) {
                column->SetNull();
            }
        }
        // The second fetch is made only after a first row was found, so an exhausted query is not
        // asked again.
        return found == 1 && query.Fetch(context, nullptr) == 1 ? 1 : 0;
    });
    if (second) KuvRaise(kKuvErrCardinality);
    return result;
}

CKuvTempTable& CKuvTableSubqueryPlan::CachedRows(CKuvPrepareContext& context) {
    auto& cache = static_cast<CKuvSelectRowSource&>(KuvRowSourceAt(context, GetCacheIndex()));
    // The presence of the temp table is the mark that the query has run in this execution. An
    // empty result still counts, since the table exists even without rows.
    if (!cache.GetTempTable()) cache.SetTempTable(GetOperand()->EvaluateTable(context));
    return *cache.GetTempTable();
}

int CKuvTableSubqueryPlan::Open(CKuvPrepareContext& context) {
    if (!IsUncorrelated()) return GetOperand()->Open(context);
    // The rows must be in the row source before it is opened, because the walk that follows reads
    // from them and not from the query.
    CachedRows(context);
    return KuvRowSourceAt(context, GetCacheIndex()).Open();
}

int CKuvTableSubqueryPlan::Fetch(CKuvPrepareContext& context, CKuvRow* row) {
    if (!IsUncorrelated()) return GetOperand()->Fetch(context, row);
    CKuvRowSource& cache = KuvRowSourceAt(context, GetCacheIndex());
    // Fetch moves the row source to its next row, and the column values are read from that
    // position afterwards. Any answer but 1 is reported as the end.
    if (cache.Fetch() != 1) return 0;
    // Without a row the position still advances and nothing is copied. The row's own slot count
    // decides how many columns are read.
    for (int i = 0; row && i < row->GetCount(); ++i) row->SetValue(i, cache.GetColumnValue(i));
    return 1;
}

int CKuvTableSubqueryPlan::Close(CKuvPrepareContext& context) {
    // The cache index does not change after preparation, so Close takes the same branch as Open
    // and closes what Open opened.
    if (!IsUncorrelated()) return GetOperand()->Close(context);
    return KuvRowSourceAt(context, GetCacheIndex()).Close();
}

CKuvTempTable* CKuvTableSubqueryPlan::EvaluateTable(CKuvPrepareContext& context) {
    // Goes past the cache on purpose of ownership: the table returned is the caller's to delete,
    // as RowsAreDistinct does, while the cached one belongs with its row source.
    return GetOperand()->EvaluateTable(context);
}

int CKuvTableSubqueryPlan::RowsAreDistinct(CKuvPrepareContext& context) {
    // Owns the table only in the correlated case. The cached rows are merely pointed to, because
    // later calls in the same execution read them again.
    std::unique_ptr<CKuvTempTable> fresh;
    CKuvTempTable* rows = nullptr;
    if (IsUncorrelated()) {
        rows = &CachedRows(context);
    } else {
        fresh.reset(EvaluateTable(context));
        rows = fresh.get();
    }
    const int count = rows->GetRowCount();
    // IsDistinct takes the first and last row positions, both included: three rows are asked as 0
    // to 2. No rows would give 0 to -1, so that case is answered before the call.
    return count == 0 ? 1 : rows->IsDistinct(0, count - 1);
}

CKuvNode* CKuvEnginePlanner::PrepareScalarSubquery(const CKuvSubquery& subquery,
                                                   CKuvColumnDesc** desc,
                                                   CKuvPrepareContext& context,
                                                   CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(desc, [&](CKuvNode*& made) {
        auto* plan = new CKuvScalarSubqueryPlan;
        // The plan is handed to KuvPrepareNode before anything can raise, so a failed preparation
        // does not lose it.
        made = plan;
        CKuvColumnList* raw = nullptr;
        const int outer = prepare_query(subquery, *plan, &raw, context, attrs);
        std::unique_ptr<CKuvColumnList> columns(raw);
        // The permission for several columns is read from the caller's attrs, not from the inner
        // ones. When it is given, the further columns are ignored and the first one is the value.
        if (columns->GetCount() > 1 && !(*attrs)[kKuvAttrManyColumns]) {
            KuvRaise(kKuvErrDegreeMismatch);
        }
        const CKuvColumnDesc& first = columns->GetColumn(0);
        // Without a type there is nothing to make the result value from, and the next line would
        // dereference null.
        if (!first.GetType()) KuvRaise(kKuvErrParameterMisplaced);
        // The value held may differ from the type described: a numeric column is computed as a
        // double, while the descriptor handed out keeps the column's own type.
        plan->SetResultValue(result_value_of(*first.GetType()));
        *desc = first.Clone();
        (*desc)->SetNullable(1);
        (*desc)->SetDirectColumn(0);
        // A correlated subquery gets no row source. Its index stays -1, which sends EvaluateValue
        // to the query each time.
        if (!outer) keep_result_in(context, *plan, std::make_unique<CKuvSubqueryRowSource>());
    });
}

CKuvNode* CKuvEnginePlanner::PrepareRowSubquery(const CKuvSubquery& subquery,
                                                CKuvColumnList** columns,
                                                CKuvPrepareContext& context,
                                                CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        auto* plan = new CKuvRowSubqueryPlan;
        made = plan;
        // The answer about outer references is not needed here, since a row subquery keeps no
        // result between evaluations.
        prepare_query(subquery, *plan, columns, context, attrs);
        const int count = (*columns)->GetCount();
        auto* row = new CKuvRowValue(count);
        plan->SetResultValue(row);
        for (int i = 0; i < count; ++i) {
            const CKuvValue* type = (*columns)->GetColumn(i).GetType();
            if (type) row->SetColumnType(i, type);
        }
    });
}

CKuvNode* CKuvEnginePlanner::PrepareTableSubquery(const CKuvSubquery& subquery,
                                                  CKuvColumnList** columns,
                                                  CKuvPrepareContext& context,
                                                  CKuvPrepareAttrs* attrs) {
    return KuvPrepareNode(columns, [&](CKuvNode*& made) {
        auto* plan = new CKuvTableSubqueryPlan;
        made = plan;
        // Returning before a cache is made leaves the index at -1, so Open, Fetch and Close pass
        // straight to the query's plan.
        if (prepare_query(subquery, *plan, columns, context, attrs)) return;
        auto cache = std::make_unique<CKuvSelectRowSource>();
        // The row source gets a clone because the original list goes out to the caller. The
        // columns have to be attached before CreateValues, which makes the values for them.
        cache->AttachColumns((*columns)->Clone());
        cache->CreateValues();
        keep_result_in(context, *plan, std::move(cache));
    });
}

int CKuvEnginePlanner::RowsAreDistinct(CKuvNode& subquery, CKuvPrepareContext& context) {
    // Only a table subquery plan can answer this, so a node of another class is refused instead of
    // being cast blindly.
    auto* plan = dynamic_cast<CKuvTableSubqueryPlan*>(&subquery);
    if (!plan) return KuvRaise(kKuvErrFeatureNotSupported);
    return plan->RowsAreDistinct(context);
}
