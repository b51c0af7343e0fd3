// The arithmetic of value expressions: +, -, *, /, the unary minus, the datetime difference
// (a - b) with an interval qualifier, and a AT LOCAL / a AT TIME ZONE z. They print themselves
// with no blanks around the operators; their preparing and evaluation come with the expression
// evaluator (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/types/interval.h"

// The base of the four dyadic operators.
class CKuvArithmeticNode : public CKuvBinaryNode {
  protected:
    // left, `op`, right, with the parentheses the operator's precedence asks for.
    int PrintInfix(CKuvUcStr& out, const char* op);
};

class CKuvAdd : public CKuvKindOf<CKuvAdd, kKuvNodeAdd, CKuvArithmeticNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left "+" right
};

class CKuvSubtract : public CKuvKindOf<CKuvSubtract, kKuvNodeSubtract, CKuvArithmeticNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left "-" right
};

class CKuvMultiply : public CKuvKindOf<CKuvMultiply, kKuvNodeMultiply, CKuvArithmeticNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left "*" right
};

class CKuvDivide : public CKuvKindOf<CKuvDivide, kKuvNodeDivide, CKuvArithmeticNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left "/" right
};

class CKuvNegate : public CKuvKindOf<CKuvNegate, kKuvNodeNegate, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "-" operand; a literal one in parentheses
};

// ( left - right ) followed by an interval qualifier.
class CKuvDatetimeDiff : public CKuvKindOf<CKuvDatetimeDiff, kKuvNodeDatetimeDiff, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "(" left "-" right ") " qualifier
    // Copies code and both precisions of `qualifier`.
    void SetQualifier(const CKuvIntervalQualifier& qualifier) {
        qualifier_.CopyQualifier(qualifier);
    }
    const CKuvIntervalQualifier& GetQualifier() const { return qualifier_; }

  private:
    CKuvIntervalQualifier qualifier_;
};

// left AT TIME ZONE right, or left AT LOCAL when there is no right operand.
class CKuvAtTimeZone : public CKuvKindOf<CKuvAtTimeZone, kKuvNodeAtTimeZone, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};
