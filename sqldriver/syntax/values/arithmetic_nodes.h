// The arithmetic of value expressions: +, -, *, /, the unary minus, the datetime difference
// (a - b) with an interval qualifier, and a AT LOCAL / a AT TIME ZONE z. They print themselves
// with no blanks around the operators. A prepared node computes into its one result value
// through the operator object it holds as its extra object; over literals it is folded into a
// literal when it is prepared.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/types/interval.h"

// The base of the four dyadic operators.
class CKuvArithmeticNode : public CKuvBinaryNode {
  public:
    // A new node of the same class over the prepared operands, its operator chosen by the
    // operand types; an untyped parameter takes its type from the other operand.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // NULL when the left value is (the right is then not evaluated) or the right one is.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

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
    // Numbers and intervals; the descriptor keeps the operand's type.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

// ( left - right ) followed by an interval qualifier.
class CKuvDatetimeDiff : public CKuvKindOf<CKuvDatetimeDiff, kKuvNodeDatetimeDiff, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "(" left "-" right ") " qualifier
    // Two comparable datetimes; an untyped one takes the other's kind.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // The difference converted to the qualifier (8719 when its leading field does not fit).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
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
    // A TIME or TIMESTAMP made WITH TIME ZONE; the zone an INTERVAL HOUR TO MINUTE.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // The datetime shifted into the zone's displacement, or the process's local one.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};
