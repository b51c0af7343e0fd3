// The predicates of a particular operand shape: LIKE with an optional ESCAPE, MATCH (a row
// against a subquery) and OVERLAPS (two periods of a start and an end). They print themselves;
// LIKE and OVERLAPS prepare and evaluate (pattern_evaluation.cpp), MATCH is only printed
// (preparing it answers 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

// value LIKE pattern [ESCAPE escape].
class CKuvLike : public CKuvKindOf<CKuvLike, kKuvNodeLike, CKuvBinaryNode> {
  public:
    CKuvLike() = default;
    CKuvLike(const CKuvLike& other);  // clones the operands and the escape
    ~CKuvLike() override;
    // value " LIKE " pattern, then " ESCAPE " escape when there is one.
    int PrintSql(CKuvUcStr& out) override;
    // The prepared copy: character operands (14087), an escape of length 1 (14227); untyped
    // parameters become CHARACTER VARYING(256), the escape CHARACTER(1). A top-level conjunct
    // over one table's column with a constant pattern or one of the same table, and no escape
    // or a constant one, is offered to the innermost FROM list.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // -1 when an operand is NULL; else whether the whole value matches the pattern (22019 for
    // an escape of other than one character, 22025 for an escape before another character).
    int EvaluatePredicate(CKuvPrepareContext& context) override;
    // The value's table, or the pattern's when the value is constant; -1 when an operand
    // depends on a table it cannot name.
    int TableIndex() const override;
    int Cost(const CKuvIntVector* tables, CKuvPrepareContext& context) override;  // 9

    // Takes `escape` over; the one held before is not deleted.
    void SetEscape(CKuvNode* escape) { escape_ = escape; }
    CKuvNode* GetEscape() const { return escape_; }

  private:
    CKuvNode* escape_ = nullptr;
};

// row MATCH [UNIQUE] [PARTIAL | FULL] subquery.
class CKuvMatch : public CKuvKindOf<CKuvMatch, kKuvNodeMatch, CKuvBinaryNode> {
  public:
    // row " MATCH ", "UNIQUE " when unique, "PARTIAL " (mode 1) or "FULL " (mode 2), subquery.
    int PrintSql(CKuvUcStr& out) override;

    void SetUnique(int unique) { unique_ = unique; }
    int GetUnique() const { return unique_; }
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }  // 0 none, 1 PARTIAL, 2 FULL

  private:
    int unique_ = 0;
    int mode_ = 0;
};

// (start, end) OVERLAPS (start, end).
class CKuvOverlaps : public CKuvKindOf<CKuvOverlaps, kKuvNodeOverlaps, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // left " OVERLAPS " right
    // The prepared copy: two rows of two columns (14136), datetime starts that compare, ends
    // that are datetimes of the start's kind or intervals, no TIME with a year-month interval
    // (14087); a bound of no known type raises 14218.
    CKuvNode* PreparePredicate(CKuvPrepareContext& context, CKuvPrepareAttrs* attrs) override;
    // The SQL-92 rule: each period ordered (a NULL start read as the end), then
    // (S1 > S2 AND NOT (S1 >= T2 AND T1 >= T2)) OR (S2 > S1 AND NOT (S2 >= T1 AND T2 >= T1))
    // OR (S1 = S2 AND (T1 <> T2 OR T1 = T2)) in three-valued logic: touching periods do not
    // overlap, and a NULL bound can make it unknown.
    int EvaluatePredicate(CKuvPrepareContext& context) override;
};
