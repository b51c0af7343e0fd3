// The transaction statements COMMIT [WORK] and ROLLBACK [WORK]. They print themselves; their
// preparing and running come with the session's transaction state (until then the node
// defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"

class CKuvCommit : public CKuvTransactionStatement {
  public:
    CKuvCommit* Clone() const override { return new CKuvCommit; }
    int Kind() const override { return kKuvNodeCommit; }
    int StatementCode() const override { return kKuvStatementCommit; }
    int PrintSql(CKuvUcStr& out) override;  // "COMMIT"
};

class CKuvRollback : public CKuvTransactionStatement {
  public:
    CKuvRollback* Clone() const override { return new CKuvRollback; }
    int Kind() const override { return kKuvNodeRollback; }
    int StatementCode() const override { return kKuvStatementRollback; }
    int PrintSql(CKuvUcStr& out) override;  // "ROLLBACK"
};
