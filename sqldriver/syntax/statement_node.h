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

class CKuvTableName;

// The searched DELETE and UPDATE: the table and the condition of the WHERE (null without one).
class CKuvSearchedStatement : public CKuvStatementNode {
  public:
    CKuvSearchedStatement() = default;
    CKuvSearchedStatement(const CKuvSearchedStatement& other);  // clones both
    CKuvSearchedStatement& operator=(const CKuvSearchedStatement&) = delete;
    ~CKuvSearchedStatement() override;
    int IsDataStatement() const override { return 1; }

    CKuvTableName* GetTableName() const { return table_; }
    CKuvNode* GetCondition() const { return condition_; }

  protected:
    // Takes both over; those held before are not deleted.
    void SetTableAndCondition(CKuvTableName* table, CKuvNode* condition);
    // " WHERE " and the condition, when there is one.
    void PrintCondition(CKuvUcStr& out) const;

  private:
    CKuvTableName* table_ = nullptr;
    CKuvNode* condition_ = nullptr;
};

// COMMIT, ROLLBACK, SET TRANSACTION and SET CONSTRAINTS.
class CKuvTransactionStatement : public CKuvStatementNode {
  public:
    int IsTransactionStatement() const override { return 1; }
};

// The SET statements of the session: one value expression (absent only in SET TIME ZONE LOCAL).
class CKuvSetStatement : public CKuvStatementNode {
  public:
    CKuvSetStatement() = default;
    CKuvSetStatement(const CKuvSetStatement& other);  // clones the value
    CKuvSetStatement& operator=(const CKuvSetStatement&) = delete;
    ~CKuvSetStatement() override;
    int IsSessionStatement() const override { return 1; }

    // Takes `value` over; the one held before is not deleted.
    void SetValue(CKuvNode* value) { value_ = value; }
    CKuvNode* GetValue() const { return value_; }

  private:
    CKuvNode* value_ = nullptr;
};
