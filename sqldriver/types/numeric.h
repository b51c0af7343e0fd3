// CKuvNumeric, the SQL NUMERIC(p,s) value (type code 2).
//
// SetDouble refuses a magnitude of 10^(precision - scale) or more with 8707 (the value is then
// NULL), else truncates to the scale; the text follows KuvFormatDigits.
#pragma once

#include "sqldriver/types/scaled_number.h"

class CKuvNumeric : public CKuvScaledNumber {
  public:
    // Precision above 32 (as unsigned) gives 32; scale likewise, and no more than the precision.
    CKuvNumeric() : CKuvScaledNumber(12, 0) {}
    explicit CKuvNumeric(std::uint32_t precision) : CKuvScaledNumber(precision, 0) {}
    CKuvNumeric(std::uint32_t precision, std::uint32_t scale)
        : CKuvScaledNumber(precision, scale) {}
    CKuvNumeric(const CKuvNumeric& other) = default;

    CKuvNumeric* Clone() const override { return new CKuvNumeric(*this); }
    int GetTypeCode() const override { return kKuvTypeNumeric; }
    int SetDouble(double value) override { return SetDoubleChecked(value); }
    // The store rule every setter ends in: the range check, then truncation to the scale.
    int SetDoubleChecked(double value);

    KUV_NUMBER_ASSIGNMENTS(CKuvNumeric)

  protected:
    const char* TypeWord() const override { return "NUMERIC"; }
    void Format(const KuvDigits& digits, char* text) const override;
};
