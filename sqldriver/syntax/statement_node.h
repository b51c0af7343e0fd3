// CKuvStatementNode, the root of every statement tree, and the abstract bases that fix its class
// tests. Before anything is prepared or run, the parser asks a statement for its code and the
// engine statement asks which class it is in: data and schema statements open a back-end
// transaction and run bracketed by the connection.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/statement_code.h"

class CKuvStatementNode : public CKuvNode {
  public:
    // Which statement it is; every concrete statement class answers it.
    virtual int StatementCode() const = 0;
    // 1 for a statement that reads or changes rows, else 0.
    virtual int IsDataStatement() const;
    // 1 for a statement that defines or drops schema objects or privileges, else 0.
    virtual int IsSchemaStatement() const;
    // 1 for a statement that ends or sets up transactions, else 0.
    virtual int IsTransactionStatement() const;
    // 1 for a statement that changes session settings, else 0.
    virtual int IsSessionStatement() const;
};

// Every CREATE, ALTER and DROP statement, GRANT and REVOKE.
class CKuvSchemaStatement : public CKuvStatementNode {
  public:
    int IsSchemaStatement() const override { return 1; }
};

// The searched DELETE and UPDATE.
class CKuvSearchedStatement : public CKuvStatementNode {
  public:
    int IsDataStatement() const override { return 1; }
};

// COMMIT, ROLLBACK, SET TRANSACTION and SET CONSTRAINTS.
class CKuvTransactionStatement : public CKuvStatementNode {
  public:
    int IsTransactionStatement() const override { return 1; }
};

// The SET statements of the session.
class CKuvSetStatement : public CKuvStatementNode {
  public:
    int IsSessionStatement() const override { return 1; }
};

// The DROP statements.
class CKuvDropStatement : public CKuvSchemaStatement {};
