// The operations NUMERIC and DECIMAL share.
#include "sqldriver/types/scaled_number.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/number_limits.h"

namespace {

// Keeps a fixed-point SQL number as one double and cuts it toward zero to the scale when it is
// set. Numbers and texts come in through Assign, SetString and SetText, which turn their input
// into a double and hand it to the class's SetDouble; StoreTruncated makes the cut and ends the
// NULL state. The text and integer getters look at NULL before they use the double. A packet read
// takes its value without a cut, and puts the earlier precision and scale back when it fails.
constexpr std::uint32_t kDefaultPrecision = 12;
constexpr int kScaledText = 32;
// From 2^53 on every double is a whole number. Below it the fixed text of a double needs at
// most 16 digits before the point and 1,074 after it.
constexpr double kWholeDoubles = 9007199254740992.0;
// With a sign and the point the longest text is 1 + 16 + 1 + 1,074 = 1,092 characters, so the
// buffer has room for it.
constexpr int kFixedTextMax = 1100;

// The argument is unsigned, so a negative number cast to it arrives as a huge one and ends at the
// maximum, not at zero.
std::uint32_t bounded(std::uint32_t n) {
    return n > kKuvMaxScale ? kKuvMaxScale : n;
}

}  // namespace

double KuvTruncateToScale(double x, int scale) {
    // Written as a negated "less than" because comparisons with a NaN are false: a NaN leaves here
    // too, together with the infinities.
    if (!(std::fabs(x) < kWholeDoubles)) return x;
    // Cutting the binary value itself (floor(x * 10^s) / 10^s) would lose a unit wherever the
    // double lies just below its decimal: 0.29 * 100 is 28.999999999999996.
    char text[kFixedTextMax];
    // Fixed notation has no exponent, so decimals can be dropped by moving the end of the text.
    const auto printed = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
    if (printed.ec != std::errc()) return x;
    const char* begin = text;
    const char* end = printed.ptr;
    const char* point = std::find(begin, end, '.');
    // 999.999 at scale 2 has three decimals, so the end moves to two places behind the point and
    // leaves "999.99". At scale 0 the point goes as well.
    if (point != end && end - point - 1 > scale) end = scale == 0 ? point : point + 1 + scale;
    double cut = x;
    // The sign survives the cut: -0.004 at scale 2 is read back from "-0.00" and gives a negative
    // zero.
    std::from_chars(begin, end, cut);
    return cut;
}

// The scale is held to the precision after that is bounded itself: (5, 9) becomes (5, 5) and (40,
// 35) becomes (32, 32).
CKuvScaledNumber::CKuvScaledNumber(std::uint32_t precision, std::uint32_t scale)
    : CKuvExactNumber(bounded(precision), std::min(bounded(scale), bounded(precision))) {}

// The check comes before the first change, so a refused number leaves the old value and its NULL
// state alone.
int CKuvScaledNumber::StoreTruncated(double x) {
    if (!std::isfinite(x)) return KuvRaiseError(kKuvErrOutOfRange);
    value_ = KuvTruncateToScale(x, GetScale());
    ClearNull();
    return 1;
}

int CKuvScaledNumber::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t form[8];
    // Fixing the byte order here gives the same bytes on a big-endian host.
    platform::store_le64(form, std::bit_cast<std::uint64_t>(value_));
    return KuvCopyBinary(form, 8, destination, offset, count);
}

std::uint32_t CKuvScaledNumber::Write(CKuvPacket& packet, bool attributes) {
    // NULL has no item of its own; the absence of item 0 tells the reader.
    if (!IsNull()) packet.PutDouble(0, value_);
    if (attributes && precision_ != kDefaultPrecision)
        packet.PutLong(1, static_cast<std::int32_t>(precision_));
    if (attributes && scale_ != 0) packet.PutLong(2, static_cast<std::int32_t>(scale_));
    packet.PutLong(kKuvPacketEnd, GetTypeCode());
    return packet.Size();
}

std::uint32_t CKuvScaledNumber::WriteTo(CKuvPacket& packet) {
    return Write(packet, true);
}
std::uint32_t CKuvScaledNumber::WriteTo2(CKuvPacket& packet) {
    return Write(packet, false);
}

int CKuvScaledNumber::ReadFrom(CKuvPacket& packet) {
    const auto precision_before = precision_, scale_before = scale_;
    return KuvReadOrRestore(
        [&] {
            // Starting from NULL makes a packet without item 0 read as NULL, whatever the value
            // held before.
            SetNull();
            double value = 0;
            bool has_value = false;
            // Missing items leave the target's own attributes in force, which the short form
            // relies on.
            std::int32_t precision = static_cast<std::int32_t>(precision_),
                         scale = static_cast<std::int32_t>(scale_);
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                if (id == 0) has_value = packet.GetDouble(&value);
                if (id == 1) packet.GetLong(&precision);
                if (id == 2) packet.GetLong(&scale);
            }
            const auto p = static_cast<std::uint32_t>(precision),
                       s = static_cast<std::uint32_t>(scale);
            precision_ = bounded(p);
            scale_ = std::min(bounded(s), precision_);
            // Bounding first and comparing afterwards catches both faults at once: a precision of
            // 40 comes back as 32, and a negative one is huge once unsigned.
            if (p != precision_ || s != scale_) return KuvRaiseError(kKuvErrInternal);
            if (has_value && !std::isfinite(value)) return KuvRaiseError(kKuvErrOutOfRange);
            if (has_value) {
                value_ = value;
                ClearNull();
            }
            return 1;
        },
        [&] {
            precision_ = precision_before;
            scale_ = scale_before;
            SetNull();
        });
}

int CKuvScaledNumber::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    // NULL has to be handled before the numeric branch, since AsDouble can answer a plain 0 for
    // it.
    if (other.IsNull()) return SetNull();
    if (other.IsNumeric()) return SetDouble(static_cast<const CKuvNumber&>(other).AsDouble());
    return AssignOther(other);
}

int CKuvScaledNumber::SetString(const CKuvUcStr& text) {
    double x = 0;
    return KuvReadNumberString(text, &x) ? SetDouble(x) : 0;
}

int CKuvScaledNumber::SetText(const char* text, int length) {
    double x = 0;
    // An unreadable text returns 0 without reaching SetDouble, so the old value stays.
    return KuvReadNumberText(text, length, &x) ? SetDouble(x) : 0;
}

int CKuvScaledNumber::GetText(char* buffer, int size) const {
    // The buffer is emptied before the NULL check so that a caller who ignores the result still
    // finds a terminated text.
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    KuvDigits digits;
    KuvDoubleToDigits(value_, &digits);
    char text[kKuvNumberTextSize];
    Format(digits, text);
    KuvCopyText(text, buffer, size);
    return 1;
}

int CKuvScaledNumber::GetString(CKuvUcStr& out) const {
    char text[kScaledText];
    // For NULL `out` keeps what it held; GetLiteral sets its own word for that case.
    if (!GetText(text, kScaledText)) return 0;
    out = text;
    return 1;
}

int CKuvScaledNumber::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        out = "null";
        return 0;
    }
    return GetString(out);
}

int CKuvScaledNumber::GetTypeName(CKuvUcStr& out) const {
    out = TypeWord();
    // The attributes are dropped when both are the defaults: (12,0) gives the bare word, (10,0)
    // gives "(10)" and (12,2) gives "(12,2)".
    if (precision_ == kDefaultPrecision && scale_ == 0) return 1;
    char attributes[32];
    if (scale_ == 0) {
        std::snprintf(attributes, sizeof attributes, "(%d)", GetPrecision());
    } else {
        std::snprintf(attributes, sizeof attributes, "(%d,%d)", GetPrecision(), GetScale());
    }
    out.Append(attributes);
    return 1;
}

int CKuvScaledNumber::GetDouble(double* out) const {
    if (IsNull()) return 0;
    *out = value_;
    return 1;
}

int CKuvScaledNumber::GetLong(std::int32_t* out) const {
    return IsNull() ? 0 : KuvCheckedLong(value_, out);
}

int CKuvScaledNumber::GetShort(std::int16_t* out) const {
    return IsNull() ? 0 : KuvCheckedShort(value_, out);
}

std::int32_t CKuvScaledNumber::AsLong() const {
    std::int32_t n = 0;
    if (!IsNull()) KuvCheckedLong(value_, &n);
    return n;
}

void CKuvScaledNumber::Increment(int delta) {
    if (!IsNull()) value_ += delta;
}

void CKuvScaledNumber::Negate() {
    if (!IsNull()) value_ = -value_;
}
