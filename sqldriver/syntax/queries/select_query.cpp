// The printing and copying of the SELECT query, its table expression, the select-list
// items and the subquery.
#include "sqldriver/syntax/queries/select_query.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/queries/table_refs.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// `keyword` and `part`'s text, when there is a part.
void append_clause(CKuvUcStr& out, const char* keyword, CKuvNode* part) {
    // The keyword is tied to the part, so an absent clause leaves no dangling WHERE or HAVING in
    // the text.
    if (part) KuvAppendCall(out, keyword, part, "");
}

}  // namespace

// The four clauses are cloned because the destructor deletes them; copying the pointers would free
// each one twice.
CKuvTableExpr::CKuvTableExpr(const CKuvTableExpr& other)
    : CKuvKindOf(other),
      from_(KuvCloneNode(other.from_)),
      where_(KuvCloneNode(other.where_)),
      group_by_(KuvCloneNode(other.group_by_)),
      having_(KuvCloneNode(other.having_)),
      grouped_(other.grouped_) {}

CKuvTableExpr::~CKuvTableExpr() {
    delete from_;
    delete where_;
    delete group_by_;
    delete having_;
}

void CKuvTableExpr::SetParts(CKuvTableRefList* from, CKuvNode* where, CKuvGroupByList* group_by,
                             CKuvNode* having) {
    // Takes the parts over without deleting those held before, and leaves `grouped_` as it was, so
    // a change of GROUP BY or HAVING does not update that flag.
    from_ = from;
    where_ = where;
    group_by_ = group_by;
    having_ = having;
}

int CKuvTableExpr::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // FROM is printed without a test, unlike the three optional clauses after it. The order is
        // the one SQL grammar demands.
        KuvAppendCall(out, " FROM ", from_, "");
        append_clause(out, " WHERE ", where_);
        append_clause(out, " GROUP BY ", group_by_);
        append_clause(out, " HAVING ", having_);
    });
}

CKuvQuerySpec::CKuvQuerySpec(const CKuvQuerySpec& other)
    : CKuvKindOf(other),
      distinct_(other.distinct_),
      select_list_(KuvCloneNode(other.select_list_)),
      table_expr_(KuvCloneNode(other.table_expr_)) {}

CKuvQuerySpec::~CKuvQuerySpec() {
    delete select_list_;
    delete table_expr_;
}

void CKuvQuerySpec::SetParts(int distinct, CKuvSelectList* select_list, CKuvTableExpr* table_expr) {
    // Replaces both parts without freeing the old ones; the destructor deletes only what is held
    // at the end.
    distinct_ = distinct;
    select_list_ = select_list;
    table_expr_ = table_expr;
}

int CKuvQuerySpec::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // Only the value 1 prints DISTINCT; any other value prints a plain SELECT.
        out.Append(distinct_ == 1 ? "SELECT DISTINCT " : "SELECT ");
        if (select_list_) select_list_->PrintSql(out);
        if (table_expr_) table_expr_->PrintSql(out);
    });
}

CKuvDerivedColumn::CKuvDerivedColumn(const CKuvDerivedColumn& other)
    : CKuvKindOf(other), value_(KuvCloneNode(other.value_)), alias_(other.alias_) {}

CKuvDerivedColumn::~CKuvDerivedColumn() {
    delete value_;
}

int CKuvDerivedColumn::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        if (value_) value_->PrintSql(out);
        // Leaves only the lambda; KuvPrintSql still supplies the result. An item without an alias
        // therefore ends after its value, and no stray AS is printed.
        if (alias_.Text().Length() == 0) return;
        out.Append(" AS ");
        alias_.AppendSql(out);
    });
}

CKuvAllColumns::CKuvAllColumns(const CKuvAllColumns& other)
    : CKuvKindOf(other), qualifier_(KuvCloneNode(other.qualifier_)) {}

CKuvAllColumns::~CKuvAllColumns() {
    delete qualifier_;
}

int CKuvAllColumns::PrintSql(CKuvUcStr& out) {
    // The qualifier's own text comes before the star, so a qualifier printing as T gives T.*.
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "", qualifier_, ".*"); });
}

int CKuvSubquery::PrintSql(CKuvUcStr& out) {
    // The parentheses belong to the subquery itself, so a parent that prints it should not add its
    // own pair.
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "(", GetOperand(), ")"); });
}
