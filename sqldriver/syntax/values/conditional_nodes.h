// The conditional expressions: simple and searched CASE, COALESCE and NULLIF. Their preparing
// and evaluation come with the expression evaluator (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

// The base of the two CASE forms: a list of WHEN items (values or conditions) and THEN results
// alternately, and an ELSE result (null when there is none).
class CKuvCaseNode : public CKuvListNode {
  public:
    CKuvCaseNode() = default;
    CKuvCaseNode(const CKuvCaseNode& other);  // clones the list and the ELSE result
    ~CKuvCaseNode() override;
    // Take the node over; the one held before is not deleted.
    void SetElse(CKuvNode* result) { else_ = result; }
    CKuvNode* GetElse() const { return else_; }

  protected:
    // " WHEN " item " THEN " result for each pair, " ELSE " result when there is one, " END".
    void AppendPairsAndEnd(CKuvUcStr& out);

  private:
    CKuvNode* else_ = nullptr;
};

// CASE operand WHEN value THEN result ... [ELSE result] END.
class CKuvSimpleCase : public CKuvKindOf<CKuvSimpleCase, kKuvNodeSimpleCase, CKuvCaseNode> {
  public:
    CKuvSimpleCase() = default;
    CKuvSimpleCase(const CKuvSimpleCase& other);  // clones the list, the operand and the ELSE
    ~CKuvSimpleCase() override;
    int PrintSql(CKuvUcStr& out) override;  // " CASE " operand, the pairs, " END"
    void SetOperand(CKuvNode* operand) { operand_ = operand; }
    CKuvNode* GetOperand() const { return operand_; }

  private:
    CKuvNode* operand_ = nullptr;
};

// CASE WHEN condition THEN result ... [ELSE result] END.
class CKuvSearchedCase : public CKuvKindOf<CKuvSearchedCase, kKuvNodeSearchedCase, CKuvCaseNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " CASE ", the pairs, " END"
};

// COALESCE (argument, ...).
class CKuvCoalesce : public CKuvKindOf<CKuvCoalesce, kKuvNodeCoalesce, CKuvListNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "COALESCE (" arguments joined by ", " ")"
};

class CKuvNullIf : public CKuvKindOf<CKuvNullIf, kKuvNodeNullIf, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "NULLIF (" left "," right ")"
};
