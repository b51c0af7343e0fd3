// CKuvDouble, the SQL DOUBLE PRECISION value (type code 8, precision 64, scale 0).
#pragma once

#include "sqldriver/types/approx_number.h"

class CKuvDouble : public CKuvApproxNumber {
  public:
    CKuvDouble() : CKuvApproxNumber(64) {}
    CKuvDouble(const CKuvDouble& other) = default;

    CKuvDouble* Clone() const override { return new CKuvDouble(*this); }
    int GetTypeCode() const override { return kKuvTypeDouble; }
    int GetTypeName(CKuvUcStr& out) const override;

    KUV_NUMBER_ASSIGNMENTS(CKuvDouble)
};
