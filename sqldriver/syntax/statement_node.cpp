// The statement node's class tests: 0 unless a base or class answers 1.
#include "sqldriver/syntax/statement_node.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/table_name.h"

// The four class tests answer 0 here, so a statement belongs to a class only when it or a base
// between overrides the matching test with 1. CKuvSearchedStatement does that for data and
// CKuvSetStatement for session settings.
int CKuvStatementNode::IsDataStatement() const {
    return 0;
}

int CKuvStatementNode::IsSchemaStatement() const {
    return 0;
}

int CKuvStatementNode::IsTransactionStatement() const {
    return 0;
}

int CKuvStatementNode::IsSessionStatement() const {
    return 0;
}

// Clones rather than shares the nodes, because each statement's destructor deletes its own.
CKuvSearchedStatement::CKuvSearchedStatement(const CKuvSearchedStatement& other)
    : CKuvStatementNode(other),
      table_(KuvCloneNode(other.table_)),
      condition_(KuvCloneNode(other.condition_)) {}

CKuvSearchedStatement::~CKuvSearchedStatement() {
    // Needs the full CKuvTableName, which the header only forward-declares.
    delete table_;
    delete condition_;
}

void CKuvSearchedStatement::SetTableAndCondition(CKuvTableName* table, CKuvNode* condition) {
    table_ = table;
    condition_ = condition;
}

void CKuvSearchedStatement::PrintCondition(CKuvUcStr& out) const {
    if (!condition_) return;
    out.Append(" WHERE ");
    condition_->PrintSql(out);
}

CKuvSetStatement::CKuvSetStatement(const CKuvSetStatement& other)
    : CKuvStatementNode(other), value_(KuvCloneNode(other.value_)) {}

CKuvSetStatement::~CKuvSetStatement() {
    delete value_;
}
