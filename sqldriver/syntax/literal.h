// CKuvLiteral, a literal of any value type, and CKuvBoundLiteral, a literal that stands for a
// value held elsewhere (made by row sources).
//
// Preparing a literal gives a new literal whose result value is what it evaluates to: a number
// computes as DOUBLE PRECISION, a character literal takes the character set and collation of its
// introducer or of the session, a TIME or TIMESTAMP the session's time-zone displacement.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvLiteral : public CKuvNode {
  public:
    CKuvLiteral() = default;
    CKuvLiteral(const CKuvLiteral& other);  // clones the value
    ~CKuvLiteral() override;                // deletes the value

    CKuvLiteral* Clone() const override;
    int Kind() const override { return kKuvNodeLiteral; }
    // The value's literal text; "Literal" without a value.
    int PrintSql(CKuvUcStr& out) override;
    // A new literal with the evaluated value as its result value; `*desc` describes the
    // literal's own type (a NULL copy of the result for character and bit strings).
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    int TableIndex() const override { return -2; }
    int AccessClass(const CKuvIntVector* tables, CKuvPrepareContext& context) override;

    // Takes `value` over; the value held before is not deleted.
    void SetValue(CKuvValue* value) { value_ = value; }
    CKuvValue* GetValue() const { return value_; }

  private:
    CKuvValue* value_ = nullptr;
};

class CKuvBoundLiteral : public CKuvLiteral {
  public:
    CKuvBoundLiteral() = default;
    CKuvBoundLiteral(const CKuvBoundLiteral& other) = default;  // the same binding

    CKuvBoundLiteral* Clone() const override;
    // The bound value.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

    // The value the literal stands for, not owned.
    void SetBinding(CKuvValue* value) { binding_ = value; }
    CKuvValue* GetBinding() const { return binding_; }

  private:
    CKuvValue* binding_ = nullptr;
};
