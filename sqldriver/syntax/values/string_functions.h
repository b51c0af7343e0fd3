// The string value functions SUBSTRING, TRIM, POSITION, CHAR_LENGTH, OCTET_LENGTH and
// BIT_LENGTH. Their preparing and evaluation come with the expression evaluator (until then the
// node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"
#include "sqldriver/types/char_string.h"

// SUBSTRING (string FROM start [FOR length]): the string is the left operand, the start the
// right one.
class CKuvSubstring : public CKuvKindOf<CKuvSubstring, kKuvNodeSubstring, CKuvBinaryNode> {
  public:
    CKuvSubstring() = default;
    CKuvSubstring(const CKuvSubstring& other);  // clones the three operands
    ~CKuvSubstring() override;
    int PrintSql(CKuvUcStr& out) override;
    // Takes the node over (null: no FOR); the one held before is not deleted.
    void SetLength(CKuvNode* length) { length_ = length; }
    CKuvNode* GetLength() const { return length_; }

  private:
    CKuvNode* length_ = nullptr;
};

// TRIM ([side] [character] FROM source): the source is the left operand, the trim character the
// right one (null: a blank); the side (LEADING, TRAILING or BOTH) is an EKuvTrimSpec.
class CKuvTrim : public CKuvKindOf<CKuvTrim, kKuvNodeTrim, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    void SetSide(int side) { side_ = side; }
    int GetSide() const { return side_; }

  private:
    int side_ = kKuvTrimBoth;
};

// POSITION (search IN searched): the search string is the left operand.
class CKuvPosition : public CKuvKindOf<CKuvPosition, kKuvNodePosition, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
};

class CKuvCharLength : public CKuvKindOf<CKuvCharLength, kKuvNodeCharLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "CHAR_LENGTH (" operand ")"
};

class CKuvOctetLength : public CKuvKindOf<CKuvOctetLength, kKuvNodeOctetLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "OCTET_LENGTH (" operand ")"
};

class CKuvBitLength : public CKuvKindOf<CKuvBitLength, kKuvNodeBitLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "BIT_LENGTH (" operand ")"
};
