// CKuvDecimal, the SQL DECIMAL(p,s) value (type code 3).
//
// SetDouble truncates to the scale and takes any magnitude; the text follows
// KuvFormatDecimalDigits.
#pragma once

#include "sqldriver/types/scaled_number.h"

class CKuvDecimal : public CKuvScaledNumber {
  public:
    // Precision above 32 (as unsigned) gives 32; scale likewise, and no more than the precision.
    CKuvDecimal() : CKuvScaledNumber(12, 0) {}
    explicit CKuvDecimal(std::uint32_t precision) : CKuvScaledNumber(precision, 0) {}
    CKuvDecimal(std::uint32_t precision, std::uint32_t scale)
        : CKuvScaledNumber(precision, scale) {}
    CKuvDecimal(const CKuvDecimal& other) = default;

    CKuvDecimal* Clone() const override { return new CKuvDecimal(*this); }
    int GetTypeCode() const override { return kKuvTypeDecimal; }
    int SetDouble(double value) override;

    KUV_NUMBER_ASSIGNMENTS(CKuvDecimal)

  protected:
    const char* TypeWord() const override { return "DECIMAL"; }
    void Format(const KuvDigits& digits, char* text) const override;
};
