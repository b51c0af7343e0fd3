// Preparing and running INSERT.
#include <memory>

#include "sqldriver/driver/session_base.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/engine/engine_statement.h"
#include "sqldriver/engine/plans/data_change_plans.h"
#include "sqldriver/engine/plans/engine_planner.h"
#include "sqldriver/engine/plans/query_plans.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/table_row_source.h"
#include "sqldriver/eval/temp_table.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/prepare_attrs.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/syntax/prepare_errors.h"
#include "sqldriver/syntax/prepare_helpers.h"
#include "sqldriver/syntax/statements/data_statements.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/row.h"
#include "sqldriver/types/value.h"

namespace {

// 1 when a table row source other than `target` reads the same table access.
int reads_table(CKuvPrepareContext& context, int target) {
    CKuvPtrVector& sources = KuvRowSourcesOf(context);
    // The cast is unchecked: `target` must be the index of a table row source. Sources of other
    // kinds are skipped by the dynamic_cast below, and tables are compared by the pointer of their
    // access object.
    const auto* written = static_cast<CKuvTableRowSource*>(sources.Get(target));
    for (int i = 0; i < sources.GetCount(); ++i) {
        const auto* source = dynamic_cast<CKuvTableRowSource*>(sources.Get(i));
        if (i != target && source && source->GetTable() == written->GetTable()) return 1;
    }
    return 0;
}

}  // namespace

CKuvInsertPlan::~CKuvInsertPlan() {
    delete source_;
}

// Opens the target table, prepares the source query, maps and type-checks its columns, and leaves
// the row sources as templates for Execute. The target is pushed only after the source is
// prepared, so its index follows those of the query's own row sources.
CKuvNode* CKuvEnginePlanner::PrepareInsert(const CKuvInsert& insert, CKuvPrepareContext& context) {
    return KuvPrepareNode<CKuvNode>(nullptr, [&](CKuvNode*& made) {
        if (!insert.GetTableName()) KuvRaise(kKuvErrMissingTableName);
        auto* plan = new CKuvInsertPlan;
        // Handed over at once, so that KuvPrepareNode holds the plan when a later step raises.
        made = plan;
        CKuvSessionBase& session = KuvDriverSessionOf(context);
        std::unique_ptr<CKuvTableName> name(insert.GetTableName()->Clone());
        auto target = std::make_unique<CKuvTableRowSource>();
        target->SetSession(&session);
        target->SetTableAccess(session.OpenTable(name.get()));
        CKuvColumnList* raw = nullptr;
        target->GetTable()->DescribeColumns(&raw);
        if (!raw) KuvRaise(kKuvErrInternal);
        target->AttachColumns(raw);
        // OpenTable was given this clone through a mutable pointer, so the row source gets the
        // name as it stands after opening.
        target->SetTableName(*name);
        const CKuvColumnList& table = *raw;
        plan->insert_row_ = std::make_unique<CKuvRow>(table.GetCount());
        // source_ stays null and map_ empty, which makes Execute insert a single row with every
        // slot null.
        if (!insert.GetQuery()) {  // DEFAULT VALUES
            plan->target_ = KuvRowSourcesOf(context).Push(target.release());
            KuvKeepRowSourcesAsTemplates(context);
            return;
        }
        CKuvPrepareAttrs attrs;
        CKuvColumnList* source_columns = nullptr;
        plan->source_ = insert.GetQuery()->PrepareTable(&source_columns, context, &attrs);
        plan->source_columns_.reset(source_columns);
        if (!source_columns) KuvRaise(kKuvErrInternal);
        const CKuvColumnNameList* names = insert.GetColumns();
        // Without a column list the source must supply every table column, in table order.
        const int width = names ? names->GetCount() : table.GetCount();
        if (source_columns->GetCount() != width) KuvRaise(kKuvErrDegreeMismatch);
        for (int i = 0; i < width; ++i) {
            const int column = names ? table.FindColumn(*names->GetName(i)) : i;
            if (column < 0) KuvRaise(kKuvErrInsertColumnName);
            // For a table (a, b, c, d) and the list (c, a), width is 2 and map_ becomes {2, 0}.
            plan->map_.push_back(column);
            CKuvValue* target_type = table.GetColumn(column).GetType();
            const CKuvValue* source_type = source_columns->GetColumn(i).GetType();
            // A source column without a type has nothing to compare and passes; the DescribeParam
            // call below offers it the target column's type.
            if (source_type && !target_type->IsAssignableFrom(source_type)) {
                KuvRaise(kKuvErrDataTypesMismatch);
            }
            plan->source_->DescribeParam(target_type, 1, i);
        }
        plan->source_row_ = std::make_unique<CKuvRow>(width);
        plan->target_ = KuvRowSourcesOf(context).Push(target.release());
        // Needs the target already pushed and the sources still in the statement, so it stands
        // between the Push and the move to the templates.
        plan->reads_target_ = reads_table(context, plan->target_);
        KuvKeepRowSourcesAsTemplates(context);
    });
}

int CKuvInsertPlan::Execute(CKuvPrepareContext& context) {
    // Must come first: target_ indexes the working sources this object fills in. Its destructor
    // decides at the end whether they are kept.
    CKuvWorkingRowSources working(context);
    CKuvRowSource& target = KuvRowSourceAt(context, target_);
    // Both access checks run before the source is read, so a refused INSERT evaluates no query.
    if (!target.IsUpdatable()) KuvRaiseTableReadOnly(context, target_);
    if (KuvSessionIsReadOnly(context)) KuvRaise(kKuvErrTransactionReadOnly);
    // The row outlives an execution, so what the last one left is cleared. Columns that map_ does
    // not name then stay null for all rows: slots 1 and 3 when map_ is {2, 0} over four columns.
    for (int i = 0; i < insert_row_->GetCount(); ++i) insert_row_->SetValue(i, nullptr);
    int count = 1;
    if (source_) {
        count = RowsOfSource(context, *insert_row_, target);
    } else {
        target.InsertRow(insert_row_.get());
    }
    // Reached only when every insert succeeded. The count travels through the request context; the
    // return value is 1 even when the source gave no rows.
    KuvSetRowCount(count);
    return 1;
}

int CKuvInsertPlan::RowsOfSource(CKuvPrepareContext& context, CKuvRow& insert_row,
                                 CKuvRowSource& target) {
    // Moves one source row into its table slots and inserts it. With map_ {2, 0}, source value 0
    // goes to slot 2 and value 1 to slot 0. The same row object serves every insert, and only
    // mapped slots change.
    const auto insert = [&] {
        for (int i = 0; i < source_row_->GetCount(); ++i) {
            insert_row.SetValue(map_[static_cast<std::size_t>(i)], source_row_->GetValue(i));
        }
        target.InsertRow(&insert_row);
    };
    // Without overlap, rows stream: each is inserted before the next is fetched, and no
    // intermediate table is needed.
    if (!reads_target_) {
        return KuvReadOpened(*source_, context, [&] {
            int count = 0;
            for (; source_->Fetch(context, source_row_.get()); ++count) insert();
            return count;
        });
    }
    // The source reads the table written: every row it gives is read before the first insert.
    std::unique_ptr<CKuvTempTable> rows(KuvEvaluateIntoTable(*source_, *source_columns_, context));
    // One value object per source column, placed in source_row_ once and refilled for each stored
    // row, so insert() finds the current row there. They have to live until the loop ends.
    std::vector<std::unique_ptr<CKuvValue>> values;
    for (int i = 0; i < source_columns_->GetCount(); ++i) {
        const CKuvValue* type = source_columns_->GetColumn(i).GetType();
        // A column without a type gets no value object; its slot stays null and the loop below
        // skips it.
        values.emplace_back(type ? KuvNewColumnValue(*type) : nullptr);
        source_row_->SetValue(i, values.back().get());
    }
    int count = 0;
    // `count` is both the position sought, from 0, and the number of rows inserted. After three
    // rows SeekRow(3) fails and 3 is returned; an empty result gives 0.
    for (; rows->SeekRow(count); ++count) {
        for (int i = 0; i < source_columns_->GetCount(); ++i) {
            if (CKuvValue* value = values[static_cast<std::size_t>(i)].get()) {
                rows->GetColumnValue(i, value);
            }
        }
        insert();
    }
    return count;
}
