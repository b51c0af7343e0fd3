// CKuvInteger, the SQL INTEGER value (type code 4, precision 10): a 32-bit integer.
//
// SetShort and SetLong store any value; GetShort refuses a magnitude of 32768 or more with
// 8707. AsLong and AsDouble answer 0 while NULL. Assign from a number takes that number's
// AsLong (NUMERIC, DECIMAL and the approximate classes raise 8707 beyond 2147483647).
#pragma once

#include "sqldriver/types/binary_integer.h"

class CKuvInteger : public CKuvBinaryInteger<std::int32_t> {
  public:
    CKuvInteger() : CKuvBinaryInteger(10) {}
    CKuvInteger(const CKuvInteger& other) = default;

    CKuvInteger* Clone() const override { return new CKuvInteger(*this); }
    int GetTypeCode() const override { return kKuvTypeInteger; }
    int GetTypeName(CKuvUcStr& out) const override;
    int Assign(const CKuvValue& other) override;
    int SetShort(std::int16_t value) override { return Store(value); }
    int SetLong(std::int32_t value) override { return Store(value); }
    int GetShort(std::int16_t* out) const override;
    std::int32_t AsLong() const override { return IsNull() ? 0 : value_; }
    double AsDouble() const override { return IsNull() ? 0.0 : value_; }

    KUV_NUMBER_ASSIGNMENTS(CKuvInteger)
};
