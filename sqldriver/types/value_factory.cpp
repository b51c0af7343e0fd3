// KuvReadValue and KuvWriteTypedValue: values whose type travels with them.
#include "sqldriver/types/value_factory.h"

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// The sub-code a type carries: the datetime code of type 9, the interval code of type 10.
bool has_subcode(std::int32_t code) {
    // These are the two codes for which KuvWriteTypedValue puts an extra item; the reader must
    // expect it for exactly the same ones, or it would lose its place in the packet.
    return code == kKuvTypeDatetime || code == kKuvTypeInterval;
}

CKuvValue* new_datetime(std::int32_t subcode) {
    switch (subcode) {
        case kKuvDate:
            return new CKuvDate();
        case kKuvTime:
        // The zoned and unzoned codes share a class and the sub-code is not passed on, so the
        // difference has to come from the value's own block.
        case kKuvTimeWithZone:
            return new CKuvTime();
        case kKuvTimestamp:
        case kKuvTimestampWithZone:
            return new CKuvTimestamp();
        default:
            return nullptr;
    }
}

CKuvValue* new_interval(std::int32_t subcode) {
    // This test must come first: year-to-month is 7, which lies inside the 3 to 13 range tested
    // next and would otherwise become a day-time interval.
    if (subcode == kKuvYear || subcode == kKuvMonth || subcode == kKuvYearToMonth) {
        return new CKuvYearMonthInterval(subcode);
    }
    if (subcode >= kKuvDay && subcode <= kKuvMinuteToSecond)
        return new CKuvDayTimeInterval(subcode);
    return nullptr;
}

// A new, NULL value of the type; null for a code or sub-code the factory does not know.
CKuvValue* new_value(std::int32_t code, std::int32_t subcode) {
    switch (code) {
        case kKuvTypeCharacter:
        case kKuvTypeCharacterVarying:
            return new CKuvCharString();
        case kKuvTypeNumeric:
            return new CKuvNumeric();
        case kKuvTypeDecimal:
            return new CKuvDecimal();
        case kKuvTypeInteger:
            return new CKuvInteger();
        case kKuvTypeSmallint:
            return new CKuvSmallint();
        case kKuvTypeFloat:
            return new CKuvFloat();
        case kKuvTypeReal:
            return new CKuvReal();
        case kKuvTypeDouble:
            return new CKuvDouble();
        case kKuvTypeDatetime:
            return new_datetime(subcode);
        case kKuvTypeInterval:
            return new_interval(subcode);
        case kKuvTypeBit:
        case kKuvTypeBitVarying:
            return new CKuvBitString();
        case kKuvTypeNamedBinary:
            return new CKuvNamedBinary();
        default:
            // Codes without a case, such as kKuvTypeRow, end here, and KuvReadValue turns the null
            // into a raise.
            return nullptr;
    }
}

}  // namespace

bool KuvWriteTypedValue(CKuvPacket& packet, std::uint16_t first, CKuvValue* value) {
    if (!value) return false;
    const std::int32_t code = value->GetTypeCode();
    // Both refusals come before the first PutLong, so a false answer means the packet is
    // unchanged.
    if (code == 0) return false;
    packet.PutLong(first, code);
    if (code == kKuvTypeDatetime) packet.PutLong(first + 1, value->GetDatetimeCode());
    if (code == kKuvTypeInterval) packet.PutLong(first + 1, value->GetIntervalCode());
    packet.PutLong(first + 2, 0);
    value->WriteTo(packet);
    return true;
}

CKuvValue* KuvReadValue(CKuvPacket& packet, std::uint16_t first) {
    std::int32_t code = 0;
    std::int32_t subcode = 0;
    if (!packet.GetLong(&code)) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    // The order matters: Next moves to the following item, and its id is checked before GetLong
    // takes the content. With first = 10 the id must be 11. For types without a sub-code the short
    // circuit leaves the packet where it is.
    if (has_subcode(code) && (packet.Next() != first + 1 || !packet.GetLong(&subcode))) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    CKuvValue* value = new_value(code, subcode);
    if (!value) {
        KuvRaise(kKuvErrInternal);
        return nullptr;
    }
    // The marker item, first + 2, is not consumed here. It is the first item ReadFrom meets, which
    // passes over it as an id it does not know.
    if (!KuvTry([&] { value->ReadFrom(packet); })) {
        // The caller never receives the pointer on this path, so the value is freed before the
        // code is raised on.
        delete value;
        KuvRaise(KuvErrorCode());
        return nullptr;
    }
    return value;
}
