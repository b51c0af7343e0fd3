// The defaults of the node and statement-node operations.
#include "sqldriver/syntax/node.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

int CKuvNode::Kind() const {
    return 0;
}

int CKuvNode::PrintSql(CKuvUcStr& out) {
    return out.Append(" Not Supported ");
}

CKuvNode* CKuvNode::PrepareStatement(CKuvPrepareContext&) {
    KuvRaise(kKuvErrFeatureNotSupported);
    return nullptr;
}

int CKuvNode::Execute(CKuvPrepareContext&) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}

int CKuvNode::Open(CKuvPrepareContext&) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}

int CKuvNode::Close(CKuvPrepareContext&) {
    return KuvRaise(kKuvErrFeatureNotSupported);
}

int CKuvStatementNode::StatementCode() const {
    return 0;
}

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
