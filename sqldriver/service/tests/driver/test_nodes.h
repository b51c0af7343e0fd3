// Syntax-tree doubles: statements that log what the engine does with them, a cursor plan over a
// fixed number of rows, and a row source.
#pragma once

#include "sqldriver/eval/row_source.h"
#include "sqldriver/engine/plans/cursor_plan.h"
#include "sqldriver/syntax/statement_node.h"

// A row source that counts the live ones.
class TestRowSource : public CKuvRowSource {
  public:
    explicit TestRowSource(int kind);
    ~TestRowSource() override;
    int SourceKind() const override { return kind_; }
    CKuvRowSource* Duplicate() const override { return new TestRowSource(kind_); }
    static int live;

  private:
    int kind_;
};

// A prepared statement: its Execute logs "run <code>".
class TestExecution : public CKuvNode {
  public:
    explicit TestExecution(int code) : code_(code) {}
    int Execute(CKuvPrepareContext& context) override;

  private:
    int code_;
};

// A plan over Doubles().plan_rows rows that keeps the fetch rules of a cursor plan.
class TestPlan : public CKuvCursorPlan {
  public:
    int SetOptions(std::int32_t scroll, std::int32_t insensitive,
                   CKuvPrepareContext& context) override;
    int Open(CKuvPrepareContext& context) override;
    int Close(CKuvPrepareContext& context) override;
    int Fetch(std::int32_t orientation, std::int32_t offset, CKuvPrepareContext& context) override;

  private:
    int fetched_ = 0;
};

// A parsed statement with a code and class tests; preparing it logs "prepare-node <code>" and
// gives a TestExecution, or for a query (code 18) a TestPlan and one select row source. It
// prints "translated: " and its text.
class TestStatement : public CKuvStatementNode {
  public:
    TestStatement(const char* text, int code, int data, int schema)
        : text_(text), code_(code), data_(data), schema_(schema) {}
    int StatementCode() const override { return code_; }
    int IsDataStatement() const override { return data_; }
    int IsSchemaStatement() const override { return schema_; }
    CKuvNode* PrepareStatement(CKuvPrepareContext& context) override;
    int PrintSql(CKuvUcStr& out) override;

  private:
    const char* text_;
    int code_;
    int data_;
    int schema_;
};
