// The string operators and character functions: concatenation, the COLLATE clause and a value
// with one, UPPER, LOWER, CONVERT ... USING and TRANSLATE ... USING. Concatenation, the collated
// value, UPPER and LOWER prepare and evaluate; CONVERT, TRANSLATE and a COLLATE clause alone are
// printed only (preparing them raises 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/syntax/values/kind_of.h"

struct KuvCollation;

class CKuvConcat : public CKuvKindOf<CKuvConcat, kKuvNodeConcat, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " || " right
    // Two character or two bit strings; an untyped parameter takes the room the other leaves
    // (CHARACTER VARYING(256 - L) or BIT VARYING(2048 - L)).
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // NULL when either value is (the right is not evaluated after a NULL left).
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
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
    // The collation named for a value described by `desc`; 14249 when it is no character
    // string, the collation registry's errors for an unknown name.
    const KuvCollation* ResolveCollation(const CKuvColumnDesc& desc,
                                         CKuvPrepareContext& context) const;

  private:
    CKuvQualifiedName* name_ = nullptr;
};

// A value (left) with a COLLATE clause (right); a prepared one holds the collation's handle.
class CKuvCollatedValue
    : public CKuvKindOf<CKuvCollatedValue, kKuvNodeCollatedValue, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // the value, then the clause
    // The prepared value (no clause) with the collation's handle; the descriptor is the
    // value's own, its type carrying the collation with explicit derivation.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // The value itself, given the collation in place.
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    void SetCollation(const void* collation) { collation_ = collation; }
    const void* GetCollation() const { return collation_; }

  private:
    const void* collation_ = nullptr;
};

class CKuvUpper : public CKuvKindOf<CKuvUpper, kKuvNodeUpper, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "UPPER (" operand ")"
    // A character string (an untyped parameter becomes CHARACTER(256)), named UPPER.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

class CKuvLower : public CKuvKindOf<CKuvLower, kKuvNodeLower, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "LOWER (" operand ")"
    // A character string (an untyped parameter becomes CHARACTER(256)), named LOWER.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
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
