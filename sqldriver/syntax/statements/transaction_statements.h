// The transaction statements COMMIT [WORK], ROLLBACK [WORK], SET TRANSACTION and SET
// CONSTRAINTS. They print themselves; their preparing and running come with the session's
// transaction state (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/owned_parts.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvConstraintNameList;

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

// Isolation: 1 READ UNCOMMITTED, 2 READ COMMITTED, 3 REPEATABLE READ, 4 SERIALIZABLE, 0 in a
// fresh node; access: 1 READ ONLY, 2 READ WRITE, 0 not given; diagnostics size 32 in a fresh node.
class CKuvSetTransaction
    : public CKuvKindOf<CKuvSetTransaction, kKuvNodeSetTransaction, CKuvTransactionStatement> {
  public:
    int StatementCode() const override { return kKuvStatementSetTransaction; }
    // "SET TRANSACTION ", the level and the mode each followed by ", ", "DIAGNOSTICS SIZE n".
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(int isolation, int access, int diagnostics_size);
    int GetIsolation() const { return isolation_; }
    int GetAccess() const { return access_; }
    int GetDiagnosticsSize() const { return diagnostics_size_; }

  private:
    int isolation_ = 0;
    int access_ = 0;
    int diagnostics_size_ = 32;
};

// Without a list: ALL. Mode: 1 DEFERRED, 2 IMMEDIATE (2 in a fresh node).
class CKuvSetConstraints
    : public CKuvKindOf<CKuvSetConstraints, kKuvNodeSetConstraints,
                        CKuvOwnedParts<1, CKuvTransactionStatement>> {
  public:
    int StatementCode() const override { return kKuvStatementSetConstraints; }
    int PrintSql(CKuvUcStr& out) override;
    void SetParts(CKuvConstraintNameList* names, int mode);
    CKuvConstraintNameList* GetNames() const;
    int GetMode() const { return mode_; }

  private:
    int mode_ = 2;
};
