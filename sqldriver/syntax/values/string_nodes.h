// The string operators and character functions: concatenation, the COLLATE clause and a value
// with one, UPPER, LOWER, CONVERT ... USING and TRANSLATE ... USING. Their preparing and
// evaluation come with the expression evaluator (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvConcat : public CKuvKindOf<CKuvConcat, kKuvNodeConcat, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " || " right
};

// COLLATE name.
class CKuvCollateClause : public CKuvKindOf<CKuvCollateClause, kKuvNodeCollateClause, CKuvNode> {
  public:
    CKuvCollateClause() = default;
    CKuvCollateClause(const CKuvCollateClause& other);  // clones the name
    ~CKuvCollateClause() override;
    int PrintSql(CKuvUcStr& out) override;  // " COLLATE " name
    // Takes `name` over; the name held before is not deleted.
    void SetName(CKuvQualifiedName* name) { name_ = name; }
    CKuvQualifiedName* GetName() const { return name_; }

  private:
    CKuvQualifiedName* name_ = nullptr;
};

// A value (left) with a COLLATE clause (right); a prepared one holds the collation's handle.
class CKuvCollatedValue
    : public CKuvKindOf<CKuvCollatedValue, kKuvNodeCollatedValue, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // the value, then the clause
    void SetCollation(const void* collation) { collation_ = collation; }
    const void* GetCollation() const { return collation_; }

  private:
    const void* collation_ = nullptr;
};

class CKuvUpper : public CKuvKindOf<CKuvUpper, kKuvNodeUpper, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "UPPER (" operand ")"
};

class CKuvLower : public CKuvKindOf<CKuvLower, kKuvNodeLower, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "LOWER (" operand ")"
};

// CONVERT (value USING conversion name): printed, never prepared.
class CKuvConvert : public CKuvKindOf<CKuvConvert, kKuvNodeConvert, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

// TRANSLATE (value USING translation name): printed, never prepared.
class CKuvTranslate : public CKuvKindOf<CKuvTranslate, kKuvNodeTranslate, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};
