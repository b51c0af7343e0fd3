// The predicates of a particular operand shape: LIKE with an optional ESCAPE, MATCH (a row
// against a subquery) and OVERLAPS (two periods of a start and an end). They hold their parts
// and print themselves; their preparing and evaluation come with the predicate evaluator
// (until then the node defaults answer 2560).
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
};
