// The operations of the approximate numbers.
#include "sqldriver/types/approx_number.h"

#include <bit>
#include <cmath>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/number_text.h"

namespace {
// Holds the longest text GetText makes, 23 characters, with its terminator.
constexpr int kApproxText = 32;
}

int CKuvApproxNumber::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t form[8];
    platform::store_le64(form, std::bit_cast<std::uint64_t>(value_));
    return KuvCopyBinary(form, 8, destination, offset, count);
}

// By default a class has no attributes, so its full form equals the short one. A class that
// overrides one of this pair needs the other to match it.
void CKuvApproxNumber::PutAttributes(CKuvPacket&) {}
int CKuvApproxNumber::ReadAttribute(std::uint16_t, CKuvPacket&) {
    return 0;
}

std::uint32_t CKuvApproxNumber::WriteTo(CKuvPacket& packet) {
    // NULL is told by leaving item 0 out; ReadFrom relies on that.
    if (!IsNull()) packet.PutDouble(0, value_);
    PutAttributes(packet);
    packet.PutLong(kKuvPacketEnd, GetTypeCode());
    return packet.Size();
}

std::uint32_t CKuvApproxNumber::WriteTo2(CKuvPacket& packet) {
    if (!IsNull()) packet.PutDouble(0, value_);
    packet.PutLong(kKuvPacketEnd, GetTypeCode());
    return packet.Size();
}

// Reads both packet forms, since the short one merely lacks the attribute items that the loop
// hands to ReadAttribute.
int CKuvApproxNumber::ReadFrom(CKuvPacket& packet) {
    const std::uint32_t precision_before = precision_;  // FLOAT(p) reads its precision
    return KuvReadOrRestore(
        [&] {
            // Starting from NULL makes a packet without item 0 read as NULL; only a double that
            // was really read clears the flag.
            SetNull();
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                if (id != 0) {
                    ReadAttribute(id, packet);
                } else if (packet.GetDouble(&value_)) {
                    ClearNull();
                }
            }
            return 1;
        },
        [&] {
            // The undo step brings back the precision but not the former value: the object ends up
            // NULL.
            precision_ = precision_before;
            SetNull();
        });
}

int CKuvApproxNumber::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    // NULL is settled before the numeric branch because AsDouble answers 0.0 for a NULL of this
    // class, which would turn NULL into zero.
    if (other.IsNull()) return SetNull();
    if (other.IsNumeric()) return SetDouble(static_cast<const CKuvNumber&>(other).AsDouble());
    return AssignOther(other);
}

int CKuvApproxNumber::SetString(const CKuvUcStr& text) {
    double x = 0;
    return KuvReadNumberString(text, &x) ? SetDouble(x) : 0;
}

int CKuvApproxNumber::SetText(const char* text, int length) {
    double x = 0;
    return KuvReadNumberText(text, length, &x) ? SetDouble(x) : 0;
}

// The other setters of this class end here. Infinities and NaN are accepted as they are and raise
// an error only later, when GetText is asked to print them.
int CKuvApproxNumber::SetDouble(double value) {
    value_ = value;
    ClearNull();
    return 1;
}

int CKuvApproxNumber::GetText(char* buffer, int size) const {
    // Emptied first, so that NULL and non-finite values leave an empty text behind; with size 0
    // the buffer is not touched.
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    if (!std::isfinite(value_)) return KuvRaiseError(kKuvErrOutOfRange);
    KuvDigits digits;
    KuvDoubleToDigits(value_, &digits);
    // The number is formatted at full length here and cut only while copying, so a small caller's
    // buffer never limits the formatter.
    char text[kKuvNumberTextSize];
    KuvFormatApproxDigits(digits, text);
    KuvCopyText(text, buffer, size);
    return 1;
}

int CKuvApproxNumber::GetString(CKuvUcStr& out) const {
    char text[kApproxText];
    // On failure `out` keeps its former text.
    if (!GetText(text, kApproxText)) return 0;
    out = text;
    return 1;
}

int CKuvApproxNumber::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        out = "null";
        return 0;
    }
    return GetString(out);
}

int CKuvApproxNumber::GetDouble(double* out) const {
    if (IsNull()) return 0;
    *out = value_;
    return 1;
}

int CKuvApproxNumber::GetLong(std::int32_t* out) const {
    return IsNull() ? 0 : KuvCheckedLong(value_, out);
}

int CKuvApproxNumber::GetShort(std::int16_t* out) const {
    return IsNull() ? 0 : KuvCheckedShort(value_, out);
}

std::int32_t CKuvApproxNumber::AsLong() const {
    std::int32_t n = 0;
    // NULL gives 0, which a caller cannot tell from a real zero; GetLong reports the difference.
    if (!IsNull()) KuvCheckedLong(value_, &n);
    return n;
}

void CKuvApproxNumber::Increment(int delta) {
    if (!IsNull()) value_ += delta;
}

void CKuvApproxNumber::Negate() {
    if (!IsNull()) value_ = -value_;
}

int CKuvApproxNumber::RelateValue(EKuvRelation relation, const CKuvNumber& y, bool) const {
    // A NULL on either side makes each relation answer 0, "not equal" included, so a 0 here does
    // not prove the opposite relation.
    if (IsNull() || y.IsNull()) return 0;
    return KuvRelate(relation, value_, y.AsDouble());
}

int CKuvApproxNumber::RelateNumber(EKuvRelation relation, double y, bool) const {
    if (IsNull()) return 0;
    return KuvRelate(relation, value_, y);
}
