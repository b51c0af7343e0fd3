// The statement node's class tests: 0 unless a base or class answers 1.
#include "sqldriver/syntax/statement_node.h"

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
