// CKuvReal, the SQL REAL value (type code 7, precision 32, scale 0).
#pragma once

#include "sqldriver/types/approx_number.h"

class CKuvReal : public CKuvApproxNumber {
  public:
    CKuvReal() : CKuvApproxNumber(32) {}
    CKuvReal(const CKuvReal& other) = default;

    CKuvReal* Clone() const override { return new CKuvReal(*this); }
    int GetTypeCode() const override { return kKuvTypeReal; }
    int GetTypeName(CKuvUcStr& out) const override;

    KUV_NUMBER_ASSIGNMENTS(CKuvReal)
};
