// The printing and copying of the SET clauses, DELETE, UPDATE, INSERT and the single-row SELECT.
#include "sqldriver/syntax/statements/data_statements.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/queries/select_query.h"
#include "sqldriver/syntax/table_name.h"

// Keeps the parts of the data-changing statements and the single-row SELECT, and writes them back
// as SQL text. Each SetParts stores the children in numbered slots, the typed getters cast the
// same slots back, and PrintSql reads them in the order the SQL syntax wants. The slot numbers are
// therefore an agreement between those three methods and have to change together. Column and
// cursor names are held as identifiers beside the slots, and the searched forms leave their table
// and condition to their base class.
void CKuvSetClause::SetParts(const CKuvIdentifier& column, CKuvNode* value) {
    column_ = column;
    SetPart(0, value);
}

// The "=" is the prefix of the value, so a clause without a value prints as the bare column name.
int CKuvSetClause::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        column_.AppendSql(out);
        PrintPart(out, 0, "=");
    });
}

int CKuvSetClauseList::PrintSql(CKuvUcStr& out) {
    return PrintList(out, {"", ", ", "", nullptr});
}

// The checked cast gives null for an item of another kind, unlike the static casts used for the
// numbered slots.
CKuvSetClause* CKuvSetClauseList::GetClause(int i) const {
    return dynamic_cast<CKuvSetClause*>(GetItem(i));
}

// Compares each clause with the ones before it, so each pair is met once: three clauses give
// (1,0), (2,0) and (2,1). With no clause or a single one the inner loop never runs and the result
// is 1.
int CKuvSetClauseList::HasNoDuplicates() const {
    for (int i = 0; i < Degree(); ++i) {
        for (int j = 0; j < i; ++j) {
            if (GetClause(i)->GetColumnName() == GetClause(j)->GetColumnName()) return 0;
        }
    }
    return 1;
}

void CKuvDeletePositioned::SetParts(CKuvTableName* table, const CKuvIdentifier& cursor) {
    SetPart(0, table);
    cursor_ = cursor;
}

CKuvTableName* CKuvDeletePositioned::GetTableName() const {
    return static_cast<CKuvTableName*>(Part(0));
}

// FROM belongs to the table's prefix and disappears with it: without a table the text is "DELETE",
// two blanks, then "WHERE CURRENT OF" and the cursor.
int CKuvDeletePositioned::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("DELETE ");
        PrintPart(out, 0, "FROM ");
        out.Append(" WHERE CURRENT OF ");
        cursor_.AppendSql(out);
    });
}

// The table sits in the searched base and not in a numbered slot, so PrintPart cannot reach it and
// the null test is made here.
int CKuvDeleteSearched::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("DELETE FROM ");
        if (GetTableName()) GetTableName()->PrintSql(out);
        PrintCondition(out);
    });
}

void CKuvUpdatePositioned::SetParts(CKuvTableName* table, CKuvSetClauseList* clauses,
                                    const CKuvIdentifier& cursor) {
    SetPart(0, table);
    SetPart(1, clauses);
    cursor_ = cursor;
}

CKuvTableName* CKuvUpdatePositioned::GetTableName() const {
    return static_cast<CKuvTableName*>(Part(0));
}

CKuvSetClauseList* CKuvUpdatePositioned::GetSetClauses() const {
    return static_cast<CKuvSetClauseList*>(Part(1));
}

int CKuvUpdatePositioned::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("UPDATE ");
        PrintPart(out, 0);
        out.Append(" SET ");
        PrintPart(out, 1);
        out.Append(" WHERE CURRENT OF ");
        cursor_.AppendSql(out);
    });
}

// Only the clauses use a slot of this class, so they are part 0 here but part 1 in the positioned
// UPDATE.
void CKuvUpdateSearched::SetParts(CKuvTableName* table, CKuvSetClauseList* clauses,
                                  CKuvNode* condition) {
    SetTableAndCondition(table, condition);
    SetPart(0, clauses);
}

CKuvSetClauseList* CKuvUpdateSearched::GetSetClauses() const {
    return static_cast<CKuvSetClauseList*>(Part(0));
}

int CKuvUpdateSearched::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("UPDATE ");
        if (GetTableName()) GetTableName()->PrintSql(out);
        out.Append(" SET ");
        PrintPart(out, 0);
        PrintCondition(out);
    });
}

void CKuvInsert::SetParts(CKuvTableName* table, CKuvColumnNameList* columns, CKuvNode* query) {
    SetPart(0, table);
    SetPart(1, columns);
    SetPart(2, query);
}

CKuvTableName* CKuvInsert::GetTableName() const {
    return static_cast<CKuvTableName*>(Part(0));
}

CKuvColumnNameList* CKuvInsert::GetColumns() const {
    return static_cast<CKuvColumnNameList*>(Part(1));
}

int CKuvInsert::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        PrintPart(out, 0, "INSERT INTO ");
        // DEFAULT VALUES stands for both parts missing; a column list alone does not select it.
        // The return leaves only the lambda, so KuvPrintSql still completes the call.
        if (!Part(1) && !Part(2)) {
            out.Append(" DEFAULT VALUES");
            return;
        }
        if (Part(1)) {
            PrintPart(out, 1, " (");
            out.Append(")");
        }
        PrintPart(out, 2, " ");
    });
}

void CKuvSelectInto::SetParts(CKuvTargetList* targets, CKuvQuerySpec* query) {
    SetPart(0, targets);
    SetPart(1, query);
}

CKuvTargetList* CKuvSelectInto::GetTargets() const {
    return static_cast<CKuvTargetList*>(Part(0));
}

CKuvQuerySpec* CKuvSelectInto::GetQuerySpec() const {
    return static_cast<CKuvQuerySpec*>(Part(1));
}

// Takes the query apart instead of printing it whole, because the targets stand between its select
// list and its table expression. No INTO is written here; that is left to the target list's own
// text.
int CKuvSelectInto::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("SELECT ");
        CKuvQuerySpec* query = GetQuerySpec();
        if (query && query->GetDistinct() == 1) out.Append("DISTINCT ");
        if (query && query->GetSelectList()) query->GetSelectList()->PrintSql(out);
        PrintPart(out, 0);
        if (query && query->GetTableExpr()) query->GetTableExpr()->PrintSql(out);
    });
}
