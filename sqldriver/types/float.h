// CKuvFloat, the SQL FLOAT(p) value (type code 6): a DOUBLE PRECISION value whose precision
// (16 by default) is a type attribute only, shown in the type name and carried in the packet.
//
// The constructor keeps a precision below 32 and gives 32 otherwise; ReadFrom takes item 1 as
// it comes (no table is indexed by it). Item 1 is written only when the precision is not 16,
// never in the short form. Assignments change the value, never the precision.
#pragma once

#include "sqldriver/types/approx_number.h"

inline constexpr std::uint32_t kKuvFloatDefaultPrecision = 16;

class CKuvFloat : public CKuvApproxNumber {
  public:
    CKuvFloat() : CKuvApproxNumber(kKuvFloatDefaultPrecision) {}
    explicit CKuvFloat(std::uint32_t precision)
        : CKuvApproxNumber(precision < 32 ? precision : 32) {}
    CKuvFloat(const CKuvFloat& other) = default;

    CKuvFloat* Clone() const override { return new CKuvFloat(*this); }
    int GetTypeCode() const override { return kKuvTypeFloat; }
    // "FLOAT", or FLOAT(p) when the precision is not 16.
    int GetTypeName(CKuvUcStr& out) const override;

    KUV_NUMBER_ASSIGNMENTS(CKuvFloat)

  protected:
    void PutAttributes(CKuvPacket& packet) override;
    int ReadAttribute(std::uint16_t id, CKuvPacket& packet) override;
};
