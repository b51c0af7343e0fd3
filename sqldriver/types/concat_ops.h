// The concatenation operator objects: Apply (result, left, right) stores left || right into the
// result and answers it, through the family's concatenation into a temporary and its assignment
// into the result (a character result cuts to its declared length with warning 8705, a VARYING
// one keeps the actual length). An operand of another family raises 40971.
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/types/char_string.h"

class CKuvValue;

class CKuvConcatOp : public CKuvObject {
  public:
    virtual CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                             const CKuvValue& right) const = 0;
};

class CKuvCharConcatOp final : public CKuvConcatOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue& right) const override;

  private:
    // The temporary, kept so that its text's body serves row after row.
    mutable CKuvCharString joined_;
};

class CKuvBitConcatOp final : public CKuvConcatOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue& right) const override;
};
