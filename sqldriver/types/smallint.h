// CKuvSmallint, the SQL SMALLINT value (type code 5, precision 6): a 16-bit integer.
//
// SetLong refuses a magnitude of 32768 or more with 8707; SetShort stores any 16-bit value.
// AsLong and AsDouble answer the stored value also while the value is NULL. Assign from a
// number takes that number's GetShort (so its own range check applies).
#pragma once

#include "sqldriver/types/binary_integer.h"

class CKuvSmallint : public CKuvBinaryInteger<std::int16_t> {
  public:
    CKuvSmallint() : CKuvBinaryInteger(6) {}
    CKuvSmallint(const CKuvSmallint& other) = default;

    CKuvSmallint* Clone() const override { return new CKuvSmallint(*this); }
    int GetTypeCode() const override { return kKuvTypeSmallint; }
    int GetTypeName(CKuvUcStr& out) const override;
    int Assign(const CKuvValue& other) override;
    int SetShort(std::int16_t value) override { return Store(value); }
    int SetLong(std::int32_t value) override;
    int GetShort(std::int16_t* out) const override;
    std::int32_t AsLong() const override { return value_; }
    double AsDouble() const override { return value_; }

    KUV_NUMBER_ASSIGNMENTS(CKuvSmallint)
};
