// The transaction statements COMMIT [WORK], ROLLBACK [WORK], SET TRANSACTION and SET
// CONSTRAINTS. They print themselves; the first three prepare into a copy of themselves that
// runs on the session's transaction state. SET CONSTRAINTS is only printed: preparing it raises
// 2560.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/syntax/statement_node.h"
#include "sqldriver/syntax/statements/owned_parts.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvConstraintNameList;

// COMMIT and ROLLBACK. With a transaction open: every open cursor of the session is closed, the
// table accesses no row source uses are released, the connection commits or rolls back and the
// session is left without a transaction (a connection that raises leaves the flag set). Without
// one: nothing, or 9474 when the connection's transactions are explicit.
class CKuvEndTransaction : public CKuvTransactionStatement {
  public:
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;  // a clone
    int Execute(CKuvPrepareContext& context) override;

  protected:
    virtual int IsCommit() const = 0;
};

class CKuvCommit : public CKuvEndTransaction {
  public:
    CKuvCommit* Clone() const override { return new CKuvCommit; }
    int Kind() const override { return kKuvNodeCommit; }
    int StatementCode() const override { return kKuvStatementCommit; }
    int PrintSql(CKuvUcStr& out) override;  // "COMMIT"

  protected:
    int IsCommit() const override { return 1; }
};

class CKuvRollback : public CKuvEndTransaction {
  public:
    CKuvRollback* Clone() const override { return new CKuvRollback; }
    int Kind() const override { return kKuvNodeRollback; }
    int StatementCode() const override { return kKuvStatementRollback; }
    int PrintSql(CKuvUcStr& out) override;  // "ROLLBACK"

  protected:
    int IsCommit() const override { return 0; }
};

// Isolation: 1 READ UNCOMMITTED, 2 READ COMMITTED, 3 REPEATABLE READ, 4 SERIALIZABLE, 0 in a
// fresh node; access: 1 READ ONLY, 2 READ WRITE, 0 not given; diagnostics size 32 in a fresh node.
class CKuvSetTransaction
    : public CKuvKindOf<CKuvSetTransaction, kKuvNodeSetTransaction, CKuvTransactionStatement> {
  public:
    int StatementCode() const override { return kKuvStatementSetTransaction; }
    // "SET TRANSACTION ", the level and the mode each followed by ", ", "DIAGNOSTICS SIZE n".
    int PrintSql(CKuvUcStr& out) override;
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;  // a clone
    // Stores the level and the mode (also 0) as the next transaction's: 9475 inside a
    // transaction, 14165 for READ UNCOMMITTED with READ WRITE; nothing stored then.
    int Execute(CKuvPrepareContext& context) override;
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
