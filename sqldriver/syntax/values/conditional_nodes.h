// The conditional expressions: simple and searched CASE, COALESCE and NULLIF. The list-based
// forms prepare into plans that hold their prepared parts in arrays; NULLIF prepares into a new
// NULLIF. All of them evaluate lazily: only the operands that decide the result are evaluated.
#pragma once

#include "sqldriver/syntax/list_node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/syntax/values/node_array.h"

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
    // A CKuvSimpleCasePlan; the result is named after the operand.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    void SetOperand(CKuvNode* operand) { operand_ = operand; }
    CKuvNode* GetOperand() const { return operand_; }

  private:
    CKuvNode* operand_ = nullptr;
};

// CASE WHEN condition THEN result ... [ELSE result] END.
class CKuvSearchedCase : public CKuvKindOf<CKuvSearchedCase, kKuvNodeSearchedCase, CKuvCaseNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // " CASE ", the pairs, " END"
    // A CKuvSearchedCasePlan.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};

// COALESCE (argument, ...).
class CKuvCoalesce : public CKuvKindOf<CKuvCoalesce, kKuvNodeCoalesce, CKuvListNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "COALESCE (" arguments joined by ", " ")"
    // A CKuvCoalescePlan; untyped arguments take the common type of the others.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
};

// NULLIF (left, right): the left value, or NULL when the two are equal. A prepared one holds a
// NULL of the result type as its result value and the equality operator as its extra object.
class CKuvNullIf : public CKuvKindOf<CKuvNullIf, kKuvNodeNullIf, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "NULLIF (" left "," right ")"
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

// The prepared simple CASE: the operand, the WHEN values and THEN results of its pairs, the
// ELSE (or null), a NULL of the result type as its result value and the equality operator of
// the operand's type as its extra object.
class CKuvSimpleCasePlan : public CKuvSimpleCase {
  public:
    explicit CKuvSimpleCasePlan(int pairs) : whens_(pairs), thens_(pairs) {}
    CKuvSimpleCasePlan(const CKuvSimpleCasePlan& other) = default;
    CKuvNode* Clone() const override { return new CKuvSimpleCasePlan(*this); }
    int PrintSql(CKuvUcStr& out) override;
    // The THEN result of the first WHEN value equal to the operand, else the ELSE (or NULL).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    CKuvNodeArray& Whens() { return whens_; }
    CKuvNodeArray& Thens() { return thens_; }

  private:
    CKuvNodeArray whens_;
    CKuvNodeArray thens_;
};

// The prepared searched CASE: the conditions and THEN results of its pairs, the ELSE (or null)
// and a NULL of the result type as its result value.
class CKuvSearchedCasePlan : public CKuvSearchedCase {
  public:
    explicit CKuvSearchedCasePlan(int pairs) : conditions_(pairs), thens_(pairs) {}
    CKuvSearchedCasePlan(const CKuvSearchedCasePlan& other) = default;
    CKuvNode* Clone() const override { return new CKuvSearchedCasePlan(*this); }
    int PrintSql(CKuvUcStr& out) override;
    // The THEN result of the first true condition, else the ELSE (or NULL).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    CKuvNodeArray& Conditions() { return conditions_; }
    CKuvNodeArray& Thens() { return thens_; }

  private:
    CKuvNodeArray conditions_;
    CKuvNodeArray thens_;
};

// The prepared COALESCE: its prepared arguments.
class CKuvCoalescePlan : public CKuvCoalesce {
  public:
    explicit CKuvCoalescePlan(int count) : arguments_(count) {}
    CKuvCoalescePlan(const CKuvCoalescePlan& other) = default;
    CKuvNode* Clone() const override { return new CKuvCoalescePlan(*this); }
    int PrintSql(CKuvUcStr& out) override;
    // The first argument that is not NULL, else the last argument's value.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    CKuvNodeArray& Arguments() { return arguments_; }

  private:
    CKuvNodeArray arguments_;
};
