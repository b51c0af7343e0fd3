// The string value functions SUBSTRING, TRIM, POSITION, CHAR_LENGTH, OCTET_LENGTH and
// BIT_LENGTH. Each prepares into a new node of its class over the prepared operands (a literal
// when every operand is one) and evaluates into its result value; NULL in gives NULL out.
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
    // The string a character or bit string, start and length numbers; a character result is
    // VARYING. SQL-92's rule: from max(start, 1) to start + length - 1; a negative length
    // raises 8715.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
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
    // A CHARACTER VARYING result; a trim character not one character long raises 8731.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    void SetSide(int side) { side_ = side; }
    int GetSide() const { return side_; }

  private:
    int side_ = kKuvTrimBoth;
};

// POSITION (search IN searched): the search string is the left operand.
class CKuvPosition : public CKuvKindOf<CKuvPosition, kKuvNodePosition, CKuvBinaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;
    // NUMERIC(4): 1-based, 0 when absent, 1 for an empty search string.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

class CKuvCharLength : public CKuvKindOf<CKuvCharLength, kKuvNodeCharLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "%s (" operand ")"
    // Of a character or bit string (14087 for another type at prepare), NUMERIC(4).
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

class CKuvOctetLength : public CKuvKindOf<CKuvOctetLength, kKuvNodeOctetLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "%s (" operand ")"
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};

class CKuvBitLength : public CKuvKindOf<CKuvBitLength, kKuvNodeBitLength, CKuvUnaryNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "%s (" operand ")"
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
};
