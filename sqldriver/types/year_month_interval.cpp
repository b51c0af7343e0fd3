// Year-month interval values: fields, text, conversions, arithmetic, comparisons, packet form.
#include "sqldriver/types/year_month_interval.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/text_input.h"

namespace {
// Holds a year-month interval as a sign flag and an unsigned count of months, whatever its
// qualifier; the qualifier code decides which fields the outside sees. Setters check their input
// against the leading field's limit, turn it into months and finish in Store, which clears the
// null flag. Getters, text and the binary record split the months again by 12. Arithmetic and
// comparisons work on signed months, so intervals of different qualifiers mix freely. Arithmetic
// gives a new MONTH interval of leading precision 6, owned by the caller, and it stays NULL when
// an operand is NULL.
constexpr int kYearMonthText = 32;
}  // namespace

CKuvYearMonthInterval* CKuvYearMonthInterval::Clone() const {
    return new CKuvYearMonthInterval(*this);
}

int CKuvYearMonthInterval::SetIntervalCode(int code) {
    if (code != kKuvYear && code != kKuvMonth && code != kKuvYearToMonth) return 0;
    code_ = code;
    return 1;
}

int CKuvYearMonthInterval::IsCastableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    if (other->IsYearMonthInterval() || other->IsCharString()) return 1;
    // A bare number can fill one field only, so YEAR TO MONTH refuses it, as Assign does.
    return other->IsNumeric() && (code_ == kKuvYear || code_ == kKuvMonth);
}

// Fills the binary form and answers its length: a little-endian 32-bit sign, then one 32-bit
// number per field. Minus 27 months as YEAR TO MONTH gives 1, 2, 3 in 12 bytes. A NULL value gives
// zeros at the same length, so the size depends on the qualifier alone. The caller's buffer must
// have room for 12 bytes.
int CKuvYearMonthInterval::Record(std::uint8_t* record) const {
    const bool null = IsNull();
    const std::uint32_t sign = null ? 0 : static_cast<std::uint32_t>(negative_);
    const std::uint32_t m = null ? 0 : magnitude_;
    platform::store_le32(record, sign);
    switch (code_) {
        case kKuvYear:
            platform::store_le32(record + 4, m / 12);
            return 8;
        case kKuvMonth:
            platform::store_le32(record + 4, m);
            return 8;
        case kKuvYearToMonth:
            platform::store_le32(record + 4, m / 12);
            platform::store_le32(record + 8, m % 12);
            return 12;
        default:
            return 0;
    }
}

int CKuvYearMonthInterval::GetBinarySize() const {
    std::uint8_t record[12];
    return Record(record);
}

int CKuvYearMonthInterval::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t record[12];
    // Record runs while the arguments are evaluated, so the array is filled before KuvCopyBinary
    // reads it.
    return KuvCopyBinary(record, Record(record), destination, offset, count);
}

// The common end of the setters. It checks no range, so callers must have tested the magnitude,
// which is in months even for a YEAR interval.
int CKuvYearMonthInterval::Store(int negative, std::uint32_t magnitude) {
    negative_ = negative ? 1 : 0;
    magnitude_ = magnitude;
    ClearNull();
    return 1;
}

int CKuvYearMonthInterval::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    if (other.IsNumeric() && code_ != kKuvYearToMonth) {
        const std::int32_t v = static_cast<const CKuvNumber&>(other).AsLong();
        // Negating as unsigned keeps the lowest value defined: -2147483648 becomes 2147483648,
        // where -v would overflow.
        const std::uint32_t a =
            v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
        if (!(code_ == kKuvYear ? SetYears(a) : SetMonths(a))) return 0;
        // SetYears and SetMonths keep the sign already held, so the number's own sign is put in
        // afterwards, and only once the store has succeeded.
        negative_ = v < 0;
        return 1;
    }
    if (other.IsYearMonthInterval()) {
        // The cast selects the overload for this class; without it the call would come back to
        // this method without end.
        Assign(static_cast<const CKuvYearMonthInterval&>(other));
        return 1;
    }
    if (other.IsCharString()) {
        char text[kKuvValueTextSize];
        other.GetText(text, sizeof text);
        return SetText(text, sizeof text);
    }
    return KuvRaiseError(kKuvErrCannotCast);
}

int CKuvYearMonthInterval::Assign(const CKuvYearMonthInterval& other) {
    if (other.IsNull()) return SetNull();
    // The limit is brought to months to match magnitude_. A leading limit of 100 means 1200 months
    // for the year qualifiers, so 1199 months (99 years 11 months) still fits.
    const double limit = LeadingLimit() * (code_ == kKuvMonth ? 1 : 12);
    if (other.magnitude_ >= limit) return KuvRaiseError(kKuvErrIntervalOverflow);
    // A YEAR interval keeps whole years and drops the rest: 27 months become 24.
    const std::uint32_t m = code_ == kKuvYear ? other.magnitude_ / 12 * 12 : other.magnitude_;
    return Store(other.negative_, m);
}

int CKuvYearMonthInterval::SetLong(std::int32_t value) {
    if (code_ == kKuvYearToMonth) return KuvRaiseError(kKuvErrInvalidArguments);
    // Taking the absolute value as a double avoids the overflow that negating -2147483648 as an
    // integer would cause.
    const double a = std::fabs(static_cast<double>(value));
    if (a >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
    const auto m = static_cast<std::uint32_t>(a);
    return Store(value < 0, code_ == kKuvYear ? m * 12 : m);
}

int CKuvYearMonthInterval::SetString(const CKuvUcStr& text) {
    char native[128];
    text.ToNative(native, sizeof native);
    return SetText(native, sizeof native);
}

int CKuvYearMonthInterval::SetText(const char* text, int length) {
    KuvTextInput bounded(text, length);
    char* const input = bounded.text;
    long y = 0, m = 0;
    // The minus of the pattern is the separator, so "2-3" reads as 2 and 3, and "-2-3" as -2 and
    // 3. The months then count away from zero, giving 27 and -27.
    const int read = std::sscanf(input, "%ld-%ld", &y, &m);
    if (read <= 0) return KuvRaiseError(kKuvErrInvalidCast);
    if (read == 1 && code_ == kKuvYearToMonth) return KuvRaiseError(kKuvErrInvalidCast);
    // A second minus, as in "2--3", would make the month field negative.
    if (read == 2 && m < 0) return KuvRaiseError(kKuvErrInvalidCast);
    // Wide enough for any two longs of the text: the leading-field check below refuses more.
    const double v = read == 1 ? y : y >= 0 ? 12.0 * y + m : 12.0 * y - m;
    // For YEAR TO MONTH only the years are the leading field; for a single-field qualifier it is
    // the whole number read.
    const double leading =
        code_ == kKuvYearToMonth ? std::fabs(static_cast<double>(y)) : std::fabs(v);
    if (code_ != kKuvYear && code_ != kKuvMonth && code_ != kKuvYearToMonth) {
        return KuvRaiseError(kKuvErrInvalidCast);
    }
    if (leading >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
    const double magnitude = std::fabs(v) * (code_ == kKuvYear ? 12 : 1);
    // Converting a double beyond 32 bits to an unsigned integer is undefined, so this test must
    // precede the cast. For example, 400000000 years would be 4800000000 months.
    if (magnitude > 4294967295.0) return KuvRaiseError(kKuvErrIntervalOverflow);
    return Store(v < 0, static_cast<std::uint32_t>(magnitude));
}

// Stores from separate fields and ignores the one the qualifier lacks: months for YEAR, years for
// MONTH. For YEAR TO MONTH, 2 and 3 become 27, and months above 11 are a format error rather than
// an overflow, since they are not the leading field.
int CKuvYearMonthInterval::SetFields(int negative, std::uint32_t years, std::uint32_t months) {
    switch (code_) {
        case kKuvYear:
            if (years >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
            return Store(negative, 12 * years);
        case kKuvMonth:
            if (months >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
            return Store(negative, months);
        case kKuvYearToMonth:
            if (months > 11) return KuvRaiseError(kKuvErrIntervalFormat);
            if (years >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
            return Store(negative, 12 * years + months);
        default:
            return 0;
    }
}

int CKuvYearMonthInterval::SetYears(std::uint32_t n) {
    if (code_ != kKuvYear && code_ != kKuvYearToMonth)
        return KuvRaiseError(kKuvErrInvalidArguments);
    if (n >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
    // Only the year field is replaced. With 27 months held, SetYears(5) keeps the 3 months and
    // stores 63; a NULL value has no months to keep.
    const std::uint32_t months = code_ == kKuvYearToMonth && !IsNull() ? magnitude_ % 12 : 0;
    return Store(negative_, 12 * n + months);
}

int CKuvYearMonthInterval::SetMonths(std::uint32_t n) {
    if (code_ == kKuvMonth) {
        if (n >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
        return Store(negative_, n);
    }
    if (code_ != kKuvYearToMonth) return KuvRaiseError(kKuvErrInvalidArguments);
    if (n > 11) return KuvRaiseError(kKuvErrIntervalFormat);
    // The counterpart of SetYears: with 27 held, SetMonths(7) keeps the 24 months of the years and
    // stores 31.
    return Store(negative_, (IsNull() ? 0 : magnitude_ / 12 * 12) + n);
}

int CKuvYearMonthInterval::GetYears(std::uint32_t* out) const {
    if (IsNull() || (code_ != kKuvYear && code_ != kKuvYearToMonth)) return 0;
    *out = magnitude_ / 12;
    return 1;
}

int CKuvYearMonthInterval::GetMonths(std::uint32_t* out) const {
    if (IsNull() || (code_ != kKuvMonth && code_ != kKuvYearToMonth)) return 0;
    *out = code_ == kKuvMonth ? magnitude_ : magnitude_ % 12;
    return 1;
}

int CKuvYearMonthInterval::GetFields(int* negative, std::uint32_t* years,
                                     std::uint32_t* months) const {
    if (IsNull()) return 0;
    *negative = negative_;
    *years = *months = 0;
    // Each getter leaves its output alone when the qualifier lacks that field, so the zero set
    // above remains: a MONTH interval of 15 gives years 0 and months 15.
    GetYears(years);
    GetMonths(months);
    return 1;
}

// Writes the fields without a sign, the leading one padded with zeros to the leading precision.
// With precision 2, 27 months as YEAR TO MONTH give "02-03". GetText and GetLiteral pass this to
// their finishing helpers.
void CKuvYearMonthInterval::FormatFields(char* buffer, int size) const {
    char text[40] = {};
    const int p = leading_;
    switch (code_) {
        case kKuvYear:
            std::snprintf(text, sizeof text, "%0*u", p, magnitude_ / 12);
            break;
        case kKuvMonth:
            std::snprintf(text, sizeof text, "%0*u", p, magnitude_);
            break;
        case kKuvYearToMonth:
            std::snprintf(text, sizeof text, "%0*u-%02u", p, magnitude_ / 12, magnitude_ % 12);
            break;
        default:
            break;
    }
    KuvCopyText(text, buffer, size);
}

int CKuvYearMonthInterval::GetText(char* buffer, int size) const {
    if (IsNull()) return 0;
    char fields[40];
    FormatFields(fields, sizeof fields);
    return FinishText(fields, buffer, size);
}

int CKuvYearMonthInterval::GetString(CKuvUcStr& out) const {
    char text[kYearMonthText];
    if (IsNull()) return 0;
    GetText(text, sizeof text);
    out = text;
    return 1;
}

int CKuvYearMonthInterval::GetLiteral(CKuvUcStr& out) const {
    if (IsNull()) {
        out = "null";
        return 0;
    }
    char fields[40];
    FormatFields(fields, sizeof fields);
    return FinishLiteral(fields, out);
}

int CKuvYearMonthInterval::GetLong(std::int32_t* out) const {
    if (IsNull() || (code_ != kKuvYear && code_ != kKuvMonth)) return 0;
    // The magnitude is tested, not the signed value, so -2147483648 is refused along with
    // everything above 2147483647.
    if (magnitude_ > 2147483647u) return 0;
    *out = static_cast<std::int32_t>(SignedMonths());
    return 1;
}

int CKuvYearMonthInterval::GetShort(std::int16_t* out) const {
    std::int32_t v = 0;
    // GetLong goes first because it also refuses NULL and YEAR TO MONTH. As there, the test is on
    // the magnitude, so -32768 is refused.
    if (!GetLong(&v) || magnitude_ > 32767) return 0;
    *out = static_cast<std::int16_t>(v);
    return 1;
}

std::uint32_t CKuvYearMonthInterval::WriteTo(CKuvPacket& packet) {
    PutQualifier(packet);
    return WriteTo2(packet);
}

std::uint32_t CKuvYearMonthInterval::WriteTo2(CKuvPacket& packet) {
    if (!IsNull()) {
        // A positive sign is not sent. The magnitude is sent even when 0, since a block with
        // neither item reads back as NULL.
        if (negative_) packet.PutLong(3, 1);
        // The cast keeps the bits, and ReadFrom casts back: 3000000000 travels as -1294967296 and
        // returns unchanged.
        packet.PutLong(4, static_cast<std::int32_t>(magnitude_));
    }
    packet.PutLong(kKuvPacketEnd, kKuvTypeInterval);
    return packet.Size();
}

int CKuvYearMonthInterval::ReadFrom(CKuvPacket& packet) {
    return ReadKeepingQualifier([&] {
        // Starting from NULL makes a block without data items read as NULL, whatever the object
        // held before.
        SetNull();
        for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
            if (ReadQualifierItem(id, packet)) continue;
            std::int32_t v = 0;
            // The id is tested before GetLong, so the content of an unknown item is not taken as a
            // number; the loop simply moves on.
            if ((id == 3 || id == 4) && packet.GetLong(&v)) {
                if (id == 3) negative_ = v ? 1 : 0;
                if (id == 4) magnitude_ = static_cast<std::uint32_t>(v);
                ClearNull();
            }
        }
        return 1;
    });
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Add(const CKuvYearMonthInterval& other) const {
    auto result = std::make_unique<CKuvYearMonthInterval>(kKuvMonth, 6);
    if (!IsNull() && !other.IsNull()) {
        // The 64-bit sum cannot overflow from two 32-bit magnitudes. Adding -30 to 27 gives -3,
        // stored as a sign of 1 and a magnitude of 3.
        const std::int64_t a = other.SignedMonths() + SignedMonths();
        result->Store(a < 0, static_cast<std::uint32_t>(a < 0 ? -a : a));
    }
    return result.release();
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Subtract(const CKuvYearMonthInterval& other) const {
    auto result = std::make_unique<CKuvYearMonthInterval>(kKuvMonth, 6);
    if (!IsNull() && !other.IsNull()) {
        const std::int64_t a = SignedMonths() - other.SignedMonths();
        result->Store(a < 0, static_cast<std::uint32_t>(a < 0 ? -a : a));
    }
    return result.release();
}

CKuvYearMonthInterval* CKuvYearMonthInterval::MonthsResult(double x) {
    auto result = std::make_unique<CKuvYearMonthInterval>(kKuvMonth, 6);
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // too. The bound also makes the cast to 32 bits below well defined.
    if (!(std::fabs(x) <= 2147483647.0)) {
        KuvRaiseError(kKuvErrIntervalOverflow);
        return result.release();
    }
    // Fractions are cut toward zero: 13.5 gives 13 and -13.5 gives -13. SetLong then applies the
    // leading-field limit.
    result->SetLong(static_cast<std::int32_t>(std::trunc(x)));
    return result.release();
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Multiply(std::int32_t n) const {
    if (IsNull()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    // The product is formed as a double, so it cannot overflow an integer; MonthsResult refuses
    // what is too large.
    return MonthsResult(static_cast<double>(SignedMonths()) * n);
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Divide(std::int32_t n) const {
    if (IsNull()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    if (n == 0) {
        KuvRaiseError(kKuvErrDivisionByZero);
        return new CKuvYearMonthInterval(kKuvMonth, 6);
    }
    // This is integer division, already cut toward zero: -27 divided by 2 gives -13.
    return MonthsResult(static_cast<double>(SignedMonths() / n));
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Multiply(const CKuvNumber& n) const {
    if (IsNull() || n.IsNull()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    return MonthsResult(static_cast<double>(SignedMonths()) * n.AsDouble());
}

CKuvYearMonthInterval* CKuvYearMonthInterval::Divide(const CKuvNumber& n) const {
    if (IsNull() || n.IsNull()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    const double d = n.AsDouble();
    // Tested after the NULL check, so a NULL interval divided by zero gives NULL without an error.
    if (d == 0) {
        KuvRaiseError(kKuvErrDivisionByZero);
        return new CKuvYearMonthInterval(kKuvMonth, 6);
    }
    return MonthsResult(static_cast<double>(SignedMonths()) / d);
}

void CKuvYearMonthInterval::Negate() {
    if (!IsNull()) negative_ = negative_ ? 0 : 1;
}

// The comparisons' common part. Both sides are compared as signed months, so a YEAR interval of 1
// equals a MONTH interval of 12. A NULL on either side answers 0 before the rule runs.
template <class Rule>
int CKuvYearMonthInterval::Relate(const CKuvYearMonthInterval& other, Rule rule) const {
    if (IsNull() || other.IsNull()) return 0;
    return rule(SignedMonths(), other.SignedMonths()) ? 1 : 0;
}

int CKuvYearMonthInterval::GreaterThan(const CKuvYearMonthInterval& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a > b; });
}
int CKuvYearMonthInterval::GreaterOrEqual(const CKuvYearMonthInterval& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a >= b; });
}
int CKuvYearMonthInterval::Equal(const CKuvYearMonthInterval& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a == b; });
}
int CKuvYearMonthInterval::LessOrEqual(const CKuvYearMonthInterval& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a <= b; });
}
int CKuvYearMonthInterval::LessThan(const CKuvYearMonthInterval& o) const {
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a < b; });
}
int CKuvYearMonthInterval::NotEqual(const CKuvYearMonthInterval& o) const {
    // Not the opposite of Equal: with a NULL operand both answer 0, so neither may be replaced by
    // negating the other.
    return Relate(o, [](std::int64_t a, std::int64_t b) { return a != b; });
}
