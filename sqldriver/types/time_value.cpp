// TIME values: time zones, rounding, text, store assignment, arithmetic, comparisons, packets.
#include "sqldriver/types/time_value.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/text_input.h"
#include "sqldriver/types/timestamp.h"

namespace {

// Room for the longest printed form, such as 23:59:59.123456+13:00 with its 21 characters, and the
// NUL.
constexpr int kTimeText = 32;
// An 8-byte second, three 4-byte fields of the displacement, and a 2-byte hour and minute make 24
// bytes.
constexpr int kTimeRecordSize = 24;
constexpr double kSecondsPerDay = 86400;

}  // namespace

// Turns local seconds of the day into the stored, zone-free ones by subtracting the displacement.
// 01:00 at +02:00 is 3600 - 7200 = -3600, which wraps to 82800, or 23:00. One wrap is enough
// because a valid displacement is shorter than a day. A NULL displacement changes nothing.
double KuvApplyTimeZone(const CKuvDayTimeInterval& displacement, double local) {
    if (displacement.IsNull()) return local;
    const double d = displacement.Magnitude();
    if (displacement.IsNegative()) {
        const double s = local + d;
        return s > kSecondsPerDay ? s - kSecondsPerDay : s;
    }
    const double s = local - d;
    return s < 0 ? s + kSecondsPerDay : s;
}

// The inverse of KuvApplyTimeZone: 82800 at +02:00 gives 90000, which wraps back to 3600, or
// 01:00.
double KuvRemoveTimeZone(const CKuvDayTimeInterval& displacement, double stored) {
    if (displacement.IsNull()) return stored;
    const double d = displacement.Magnitude();
    if (!displacement.IsNegative()) {
        const double s = stored + d;
        return s > kSecondsPerDay ? s - kSecondsPerDay : s;
    }
    const double s = stored - d;
    return s < 0 ? s + kSecondsPerDay : s;
}

double KuvRoundSeconds(double s, int p) {
    const double scale = KuvPowerOfTen[p];
    double x = s * scale;
    if (x - std::floor(x) > 0.5) x += 1;
    return std::floor(x) / scale;
}

int KuvIsValidDisplacement(const CKuvDayTimeInterval& displacement) {
    if (displacement.IsNull() || displacement.GetIntervalCode() != kKuvHourToMinute) return 0;
    const double minutes = std::floor(displacement.Magnitude() / 60);
    // The range is -12:59 to +13:00: 779 minutes are allowed in either direction, 780 only when
    // positive. The floor above drops any part of a minute.
    return minutes <= 779 || (minutes == 780 && !displacement.IsNegative());
}

// Clamped to 0 through 6, because the precision later indexes the power and half-unit tables.
CKuvTime::CKuvTime(int precision)
    : precision_(static_cast<std::uint16_t>(precision < 0   ? 0
                                            : precision > 6 ? 6
                                                            : precision)) {}

CKuvTime::CKuvTime(const CKuvDayTimeInterval& displacement) : CKuvTime(0, displacement) {}

CKuvTime::CKuvTime(int precision, const CKuvDayTimeInterval& displacement) : CKuvTime(precision) {
    with_zone_ = true;
    // An invalid displacement is ignored without an error: the type is still WITH TIME ZONE, but
    // zone_ stays as constructed.
    if (KuvIsValidDisplacement(displacement)) zone_.Assign(displacement);
}

CKuvTime* CKuvTime::Clone() const {
    return new CKuvTime(*this);
}

int CKuvTime::GetDisplayLength() const {
    // HH:MM:SS takes 8 places, a fraction adds the point and its digits, and a zone adds six for
    // +HH:MM. Precision 3 with a zone gives 12 + 6 = 18.
    return (precision_ == 0 ? 8 : precision_ + 9) + (with_zone_ ? 6 : 0);
}

int CKuvTime::IsAssignableFrom(const CKuvValue* other) const {
    return other && KuvDatetimeClass(*other) == kKuvTime && other->IsDatetime();
}

int CKuvTime::IsCastableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    // A date is the one datetime refused, as it has no time of day.
    return other->IsCharString() || (other->IsDatetime() && KuvDatetimeClass(*other) != kKuvDate);
}

// Little-endian layout: the second as a double at 0, the displacement's sign at 8, its hours at 12
// and minutes at 16, then hour at 20 and minute at 22. Hour, minute and second are local time, so
// a reader needs the displacement to find the stored value.
int CKuvTime::GetBinaryRecord(std::uint8_t* record) const {
    if (!record || IsNull()) return 0;
    std::uint64_t bits = 0;
    const double second = GetSecond();
    std::memcpy(&bits, &second, sizeof bits);
    platform::store_le64(record, bits);
    int negative = 0;
    std::uint32_t days = 0, hours = 0, minutes = 0;
    double seconds = 0;
    zone_.GetFields(&negative, &days, &hours, &minutes, &seconds);
    platform::store_le32(record + 8, static_cast<std::uint32_t>(negative));
    platform::store_le32(record + 12, hours);
    platform::store_le32(record + 16, minutes);
    platform::store_le16(record + 20, GetHour());
    platform::store_le16(record + 22, GetMinute());
    return 1;
}

int CKuvTime::SetBinaryRecord(const std::uint8_t* record) {
    if (!record) return 0;
    // Made NULL first, so that a refused record leaves no old value behind and SetTimeZone has no
    // seconds to shift.
    SetNull();
    std::uint64_t bits = platform::load_le64(record);
    double seconds = 0;
    std::memcpy(&seconds, &bits, sizeof seconds);
    const auto negative = static_cast<std::int32_t>(platform::load_le32(record + 8));
    const auto hours = platform::load_le32(record + 12);
    const auto minutes = platform::load_le32(record + 16);
    CKuvDayTimeInterval displacement(kKuvHourToMinute, 2);
    if (!displacement.SetFields(negative != 0, 0, hours, minutes, 0)) return 0;
    // The displacement first, so that the fields are read as local time under it.
    if (!SetTimeZone(displacement)) return 0;
    return SetFields(platform::load_le16(record + 20), platform::load_le16(record + 22), seconds);
}

int CKuvTime::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t record[kTimeRecordSize] = {};
    // For a NULL time nothing is written here, and the caller receives the zeros the record was
    // initialised with.
    GetBinaryRecord(record);
    return KuvCopyBinary(record, kTimeRecordSize, destination, offset, count);
}

int CKuvTime::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    // NULL is tested before the family, so a NULL of any type is accepted.
    if (other.IsNull()) return SetNull();
    if (other.IsCharString()) {
        char text[kKuvValueTextSize];
        other.GetText(text, sizeof text);
        // The size of the whole buffer may be passed because the reader stops at the NUL.
        return SetText(text, sizeof text);
    }
    if (other.IsDatetime() && KuvDatetimeClass(other) == kKuvTime) {
        // The class check above makes this cast valid. CopyValue takes over value and zone but
        // keeps this object's own precision.
        CopyValue(static_cast<const CKuvTime&>(other));
        return 1;
    }
    if (other.IsDatetime() && KuvDatetimeClass(other) == kKuvTimestamp) {
        // No next_day is passed, so when rounding to this precision reaches midnight, the time
        // wraps to 00:00:00 and the date change is not reported.
        CopyValue(static_cast<const CKuvTimestamp&>(other).TimePart());
        return 1;
    }
    return KuvRaiseError(kKuvErrCannotCast);
}

int CKuvTime::SetString(const CKuvUcStr& text) {
    char native[kTimeText + 2];  // one byte past the longest text, and the NUL
    text.ToNative(native, sizeof native);
    return SetText(native, sizeof native);
}

int CKuvTime::SetText(const char* text, int length) {
    return SetTextCarrying(text, length, nullptr);
}

// Reads an optional displacement and then the time, because the time is stored under the zone in
// force. In 12:30:00+02:00 the sign is at index 8: "+02:00" goes to zone_, and "12:30:00" is read
// as local time. Without a suffix, the zone already held applies. next_day receives the carry of
// StoreLocal.
int CKuvTime::SetTextCarrying(const char* text, int length, int* next_day) {
    KuvTextInput bounded(text, length);
    char* const input = bounded.text;
    const std::size_t sign = std::strcspn(input, "+-");
    if (input[sign] != '\0') {
        CKuvDayTimeInterval displacement(kKuvHourToMinute, 2);
        if (!displacement.SetText(input + sign, kKuvTextInputLength)) return 0;
        if (!KuvIsValidDisplacement(displacement)) return KuvRaiseError(kKuvErrTimeZoneValue);
        SetTimeZone(displacement);
        // Cuts the displacement off the private copy, so that only the time fields are left for
        // sscanf.
        input[sign] = '\0';
    }
    int hour = 0, minute = 0;
    double seconds = 0;
    if (std::sscanf(input, "%2d:%2d:%lf", &hour, &minute, &seconds) < 3) {
        return KuvRaiseError(kKuvErrInvalidCast);
    }
    // SetFields reports a field out of range, such as hour 25, as a datetime format error; it is
    // caught here so that a bad text always gives the cast error.
    if (!KuvTry([&] { SetFields(hour, minute, seconds, next_day); }))
        return KuvRaiseError(kKuvErrInvalidCast);
    return 1;
}

int CKuvTime::GetText(char* buffer, int size) const {
    // The buffer is emptied before the NULL test, so a caller that ignores the result still finds
    // a terminated string.
    if (size > 0) buffer[0] = '\0';
    if (IsNull()) return 0;
    char text[48];
    const double s = GetSecond();
    int n = 0;
    // A fraction is printed only when there is one. The width precision_ + 3 covers two digits,
    // the point and the fraction: at precision 3, 5.25 prints as 05.250, and the loop then trims
    // it to 05.25. The trimming stops before the point because the fraction is not zero.
    if (precision_ != 0 && s != std::floor(s)) {
        n = std::snprintf(text, sizeof text, "%02d:%02d:%0*.*f", GetHour(), GetMinute(),
                          precision_ + 3, precision_, s);
        while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
    } else {
        n = std::snprintf(text, sizeof text, "%02d:%02d:%02d", GetHour(), GetMinute(),
                          static_cast<int>(s));
    }
    if (with_zone_ && !zone_.IsNull()) {
        text[n++] = zone_.IsNegative() ? '-' : '+';
        zone_.FormatFields(text + n, static_cast<int>(sizeof text) - n);
        // FormatFields writes over the old terminator, so the length is counted again for the
        // truncation test below.
        n = static_cast<int>(std::strlen(text));
    }
    // The NUL needs a byte too: a text of 8 characters already counts as cut in a buffer of 8.
    if (n >= size) KuvWarn(kKuvErrRightTruncation);
    KuvCopyText(text, buffer, size);
    return 1;
}

int CKuvTime::GetString(CKuvUcStr& out) const {
    char text[kTimeText];
    if (!GetText(text, sizeof text)) return 0;
    out = text;
    return 1;
}

int CKuvTime::GetTypeName(CKuvUcStr& out) const {
    char text[40];
    int n = std::snprintf(text, sizeof text, "TIME");
    // Precision 0 is the default and is left out, so the name is TIME or, for example, TIME(3)
    // WITH TIME ZONE.
    if (precision_ != 0) n += std::snprintf(text + n, sizeof text - n, "(%d)", precision_);
    if (with_zone_) std::snprintf(text + n, sizeof text - n, " WITH TIME ZONE");
    out = text;
    return 1;
}

int CKuvTime::GetLiteral(CKuvUcStr& out) const {
    CKuvUcStr text;
    if (!GetString(text)) {
        // A NULL still yields a usable literal; only the result 0 tells it from a value.
        out = "null";
        return 0;
    }
    out = "TIME '";
    out.AppendStr(text);
    out.Append("'");
    return 1;
}

std::uint16_t CKuvTime::GetHour() const {
    if (IsNull()) return 0;
    const auto hour = static_cast<std::uint16_t>(LocalSeconds() / 3600);
    // The zone helpers leave a sum of exactly 86400 unwrapped; that gives hour 24, which is
    // midnight and reads as 0.
    return hour == 24 ? 0 : hour;
}

std::uint16_t CKuvTime::GetMinute() const {
    if (IsNull()) return 0;
    // The fraction is dropped first, then the whole hours: 5430.5 leaves 5430, then 1830, and 1830
    // / 60 is minute 30.
    return static_cast<std::uint16_t>(std::fmod(std::floor(LocalSeconds()), 3600) / 60);
}

double CKuvTime::GetSecond() const {
    if (IsNull()) return 0;
    const double local = LocalSeconds();
    const double whole = std::floor(local);
    // Whole seconds and fraction are handled apart, so that rounding touches only the fraction.
    return std::fmod(whole, 60) + KuvRoundSeconds(local - whole, precision_);
}

// Fields 0 and 1 describe the type and are sent only when they differ from the defaults; WriteTo2
// adds the value.
std::uint32_t CKuvTime::WriteTo(CKuvPacket& packet) {
    if (precision_ != 0) packet.PutShort(0, static_cast<std::int16_t>(precision_));
    if (with_zone_) packet.PutShort(1, 1);
    return WriteTo2(packet);
}

std::uint32_t CKuvTime::WriteTo2(CKuvPacket& packet) {
    if (!IsNull()) {
        // Field 2 holds the stored seconds, and the displacement follows at once. ReadFrom2 reads
        // them in the same order, so the two lines must stay together. A NULL time sends neither.
        packet.PutDouble(2, seconds_);
        zone_.WriteTo(packet);
    }
    packet.PutLong(kKuvPacketEnd, kKuvTime);
    return packet.Size();
}

int CKuvTime::ReadFrom(CKuvPacket& packet) {
    // Keeps the type for a failed read: precision and zone flag are put back, and the value
    // becomes NULL.
    const CKuvTime before(*this);
    return KuvReadOrRestore(
        [&] {
            // The writer leaves out default fields, so the old type must be reset or it would
            // survive a packet without fields 0 and 1.
            precision_ = 0;
            with_zone_ = false;
            return ReadFrom2(packet);
        },
        [&] { TakeNullType(before); });
}

int CKuvTime::ReadFrom2(CKuvPacket& packet) {
    const CKuvTime before(*this);
    return KuvReadOrRestore(
        [&] {
            // A packet without field 2 means NULL, so the value starts that way.
            SetNull();
            for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
                std::int16_t v = 0;
                double s = 0;
                if (id == 0 && packet.GetShort(&v)) {
                    // Limited like the constructor's argument, since the number comes from the
                    // packet and is used as a table index.
                    precision_ = static_cast<std::uint16_t>(v < 0 ? 0 : v > 6 ? 6 : v);
                } else if (id == 1 && packet.GetShort(&v)) {
                    with_zone_ = v == 1;
                } else if (id == 2 && packet.GetDouble(&s)) {
                    zone_.ReadFrom(packet);
                    // The sender has already removed the zone and rounded, so the seconds are
                    // taken as they are.
                    SetStoredSeconds(s);
                }
            }
            return 1;
        },
        [&] { TakeNullType(before); });
}

void CKuvTime::TakeNullType(const CKuvTime& other) {
    precision_ = other.precision_;
    with_zone_ = other.with_zone_;
    SetNull();
}

// Every setter of local fields ends here: round, wrap at midnight, then remove the zone.
void CKuvTime::StoreLocal(double local, int* next_day) {
    // Displacements are whole minutes: rounding the local time rounds the stored one alike.
    double rounded = KuvRoundSeconds(local, precision_);
    // Rounding can reach the next day: 23:59:59.7 at precision 0 becomes 86400, is stored as 0 and
    // sets next_day to 1. Only this carry is reported, not a midnight crossed by the zone shift
    // that follows.
    const bool carried = rounded >= kSecondsPerDay;
    if (carried) rounded -= kSecondsPerDay;
    if (next_day) *next_day = carried ? 1 : 0;
    SetStoredSeconds(KuvApplyTimeZone(zone_, rounded));
}

// Takes zone-free seconds without rounding or checking them; both are left to the caller.
void CKuvTime::SetStoredSeconds(double seconds) {
    seconds_ = seconds;
    ClearNull();
}

int CKuvTime::SetFields(int hour, int minute, double seconds, int* next_day) {
    // The negated form also refuses NaN, for which both comparisons are false. A second of 60 is
    // refused too.
    if (!(seconds >= 0 && seconds < 60) || minute < 0 || minute > 59 || hour < 0 || hour > 23) {
        return KuvRaiseError(kKuvErrDatetimeFormat);
    }
    StoreLocal(seconds + hour * 3600.0 + minute * 60.0, next_day);
    return 1;
}

int CKuvTime::SetHour(int hour) {
    // The range is checked before the NULL state, so a bad hour raises even on a NULL time.
    // SetMinute and SetSecond do the same.
    if (hour < 0 || hour > 23) return KuvRaiseError(kKuvErrDatetimeFormat);
    if (IsNull()) return 0;
    const double local = LocalSeconds(), whole = std::floor(local);
    // Swaps the hour and keeps the rest: for 10:20:30.5 and hour 5 this adds 0.5, 18000 and 1230,
    // which is 05:20:30.5.
    StoreLocal(local - whole + hour * 3600.0 + std::fmod(whole, 3600));
    return 1;
}

int CKuvTime::SetMinute(int minute) {
    if (minute < 0 || minute > 59) return KuvRaiseError(kKuvErrDatetimeFormat);
    if (IsNull()) return 0;
    const double local = LocalSeconds(), whole = std::floor(local);
    // Adds up the old hour, the new minute, the old whole seconds and the old fraction.
    StoreLocal(3600 * std::floor(local / 3600) + minute * 60.0 + std::fmod(whole, 60) + local -
               whole);
    return 1;
}

int CKuvTime::SetSecond(double seconds) {
    if (!(seconds >= 0 && seconds < 60)) return KuvRaiseError(kKuvErrDatetimeFormat);
    if (IsNull()) return 0;
    // Cuts the local time to its whole minute, so the old seconds and their fraction are both
    // replaced.
    StoreLocal(60 * std::floor(LocalSeconds() / 60) + seconds);
    return 1;
}

int CKuvTime::SetTimeZone(const CKuvDayTimeInterval& displacement) {
    if (displacement.IsNull()) return 0;
    if (displacement.GetIntervalCode() != kKuvHourToMinute)
        return KuvRaiseError(kKuvErrNotTimeZone);
    if (!KuvIsValidDisplacement(displacement)) return KuvRaiseError(kKuvErrTimeZoneValue);
    // Keeps the clock reading and moves the stored time: 12:00 at +01:00 is stored as 39600 and
    // becomes 32400 at +03:00. This must precede the assignment of zone_, because LocalSeconds has
    // to use the old zone.
    if (!IsNull()) seconds_ = KuvApplyTimeZone(displacement, LocalSeconds());
    zone_.Assign(displacement);
    return 1;
}

void CKuvTime::CopyValue(const CKuvTime& other, int* next_day) {
    if (next_day) *next_day = 0;
    if (other.IsNull()) {
        SetNull();
        return;
    }
    // The zone comes first because StoreLocal below applies zone_ to the local time.
    zone_.Assign(other.zone_);
    // With equal precision the stored seconds are copied exactly. Otherwise they are rounded to
    // this precision, which may carry into the next day.
    if (other.precision_ == precision_) {
        SetStoredSeconds(other.seconds_);
    } else {
        StoreLocal(other.LocalSeconds(), next_day);
    }
}

// Returns a new time of precision 6 that the caller must delete; it is NULL when either operand
// is.
CKuvTime* CKuvTime::AddInterval(const CKuvDayTimeInterval& interval) const {
    auto result = std::make_unique<CKuvTime>(6);
    // A time has no date to carry days into, so intervals with a day field are refused.
    if (KuvIntervalHasDay(interval.GetIntervalCode())) {
        KuvRaiseError(kKuvErrInvalidArguments);
        return result.release();
    }
    if (IsNull() || interval.IsNull()) return result.release();
    double s = seconds_;
    if (interval.IsNegative()) {
        // An hour interval can span several days, hence the loops: 3600 less 50 hours is -176400,
        // and three added days give 82800, or 23:00.
        s -= interval.Magnitude();
        while (s < 0) s += kSecondsPerDay;
    } else {
        s += interval.Magnitude();
        while (s > kSecondsPerDay) s -= kSecondsPerDay;
    }
    result->zone_.Assign(zone_);
    result->SetStoredSeconds(s);
    return result.release();
}

CKuvTime* CKuvTime::SubtractInterval(const CKuvDayTimeInterval& interval) const {
    // The caller's interval is const, so a copy is negated and then added.
    std::unique_ptr<CKuvDayTimeInterval> negated(interval.Clone());
    negated->Negate();
    return AddInterval(*negated);
}

CKuvDayTimeInterval* CKuvTime::Diff(const CKuvTime& other, const CKuvDayTimeInterval& templ) const {
    // The template supplies only the type of the result; its value is cleared, so that a NULL
    // operand gives a NULL interval.
    std::unique_ptr<CKuvDayTimeInterval> result(templ.Clone());
    result->SetNull();
    if (IsNull() || other.IsNull()) return result.release();
    // Stored seconds are free of the zone, so times of different zones subtract directly. The
    // result is negative when this time is the earlier one, with no wrap at midnight.
    const double d = seconds_ - other.seconds_;
    result->SetTotalSeconds(d);
    return result.release();
}

// Reduces the two times to -1, 0 or 1 and lets the rule judge that. Stored seconds are compared,
// so 12:00+02:00 equals 10:00+00:00. Differences below the KuvHalfUnit entry of the finer
// precision count as equal, which absorbs floating-point error.
template <class Rule>
int CKuvTime::Relate(const CKuvTime& other, Rule rule) const {
    if (IsNull() || other.IsNull()) return 0;
    const double e = KuvHalfUnit[std::max(precision_, other.precision_)];
    const double d = seconds_ - other.seconds_;
    return rule(std::fabs(d) < e ? 0 : d < 0 ? -1 : 1) ? 1 : 0;
}

int CKuvTime::GreaterThan(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c > 0; });
}
int CKuvTime::GreaterOrEqual(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c >= 0; });
}
int CKuvTime::Equal(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c == 0; });
}
int CKuvTime::LessOrEqual(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c <= 0; });
}
int CKuvTime::LessThan(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c < 0; });
}
// Not the negation of Equal: with a NULL operand both answer 0.
int CKuvTime::NotEqual(const CKuvTime& o) const {
    return Relate(o, [](int c) { return c != 0; });
}
