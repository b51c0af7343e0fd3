// FLOAT's type name and precision item.
#include "sqldriver/types/float.h"

#include <cstdio>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"

int CKuvFloat::GetTypeName(CKuvUcStr& out) const {
    out = "FLOAT";
    if (precision_ != kKuvFloatDefaultPrecision) {
        char attribute[16];
        std::snprintf(attribute, sizeof attribute, "(%d)", GetPrecision());
        out.Append(attribute);
    }
    return 1;
}

void CKuvFloat::PutAttributes(CKuvPacket& packet) {
    // The item is left out at 16, so a receiver sees that precision only if it already holds it.
    if (precision_ != kKuvFloatDefaultPrecision)
        packet.PutLong(1, static_cast<std::int32_t>(precision_));
}

int CKuvFloat::ReadAttribute(std::uint16_t id, CKuvPacket& packet) {
    std::int32_t precision = 0;
    // Both tests come before the store, so a foreign id or a failed GetLong answers 0 and keeps
    // the old precision.
    if (id != 1 || !packet.GetLong(&precision)) return 0;
    precision_ = static_cast<std::uint32_t>(precision);
    return 1;
}
