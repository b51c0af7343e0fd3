// Day-time interval values: fields, text, conversions, arithmetic, comparisons, packet form.
#include "sqldriver/types/day_time_interval.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/datetime_errors.h"
#include "sqldriver/types/text_input.h"

namespace {

constexpr int kDayTimeText = 63;

// HasHours, HasMinutes and HasSeconds tell whether the qualifier contains the field in any
// position, leading or not. Callers that need to know whether it leads compare LeadingUnit or the
// code itself.
bool HasHours(int code) {
    return code == kKuvHour || code == kKuvHourToMinute || code == kKuvHourToSecond ||
           code == kKuvDayToHour || code == kKuvDayToMinute || code == kKuvDayToSecond;
}
bool HasMinutes(int code) {
    return code == kKuvMinute || code == kKuvMinuteToSecond || code == kKuvDayToMinute ||
           code == kKuvDayToSecond || code == kKuvHourToMinute || code == kKuvHourToSecond;
}
bool HasSeconds(int code) {
    return code == kKuvSecond || code == kKuvDayToSecond || code == kKuvHourToSecond ||
           code == kKuvMinuteToSecond;
}

// The unit of the leading field in seconds; 0 for codes of no day-time qualifier.
double LeadingUnit(int code) {
    // This test comes first because every qualifier with a DAY field is led by it, whatever its
    // last field is.
    if (KuvIntervalHasDay(code)) return 86400;
    if (code == kKuvHour || code == kKuvHourToMinute || code == kKuvHourToSecond) return 3600;
    if (code == kKuvMinute || code == kKuvMinuteToSecond) return 60;
    return code == kKuvSecond ? 1 : 0;
}

// The unit of the last field in seconds (0 for a last field of seconds, kept with fraction).
double LastUnit(int code) {
    if (code == kKuvDay) return 86400;
    if (code == kKuvHour || code == kKuvDayToHour) return 3600;
    if (code == kKuvMinute || code == kKuvDayToMinute || code == kKuvHourToMinute) return 60;
    return 0;
}

// Records 8719 in the current request context and goes on; without a context it is raised.
void RecordOverflow() {
    // With a context the overflow is only a warning, and the callers go on to store the oversized
    // value.
    if (KuvCurrentContext()) {
        KuvWarn(kKuvErrIntervalOverflow);
    } else {
        KuvRaise(kKuvErrIntervalOverflow);
    }
}

// Removes trailing zeros of a printed fraction, keeping the point.
void TrimFraction(char* text) {
    // Without a point the zeros belong to a whole number and must stay: a DAY value printed as
    // "10" would otherwise become "1".
    if (!std::strchr(text, '.')) return;
    for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == '0'; --n) text[n - 1] = '\0';
}

}  // namespace

// The qualifier is checked before code_ takes it. If the raise for a year-month code returns, the
// object exists without the requested code.
CKuvDayTimeInterval::CKuvDayTimeInterval(int code, int leading, int fractional)
    : CKuvInterval(0, leading, fractional) {
    if (KuvIsYearMonthCode(code)) {
        KuvRaiseError(kKuvErrInvalidArguments);
        return;
    }
    code_ = code;
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Clone() const {
    return new CKuvDayTimeInterval(*this);
}

// Changes only the qualifier. The stored seconds are neither cut nor checked against the new
// leading field, so 90 minutes held as MINUTE read as 1 hour 30 after a change to HOUR TO MINUTE.
int CKuvDayTimeInterval::SetIntervalCode(int code) {
    if (KuvIsYearMonthCode(code)) return 0;
    code_ = code;
    return 1;
}

int CKuvDayTimeInterval::IsCastableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    if (other->IsDayTimeInterval() || other->IsCharString()) return 1;
    // A plain number can fill only a single-field interval. The range test relies on the codes
    // DAY, HOUR, MINUTE and SECOND lying together in that order.
    return other->IsNumeric() && code_ >= kKuvDay && code_ <= kKuvSecond;
}

int CKuvDayTimeInterval::GetBinarySize() const {
    std::uint8_t record[24];
    return Record(record);
}

// Builds the binary form and returns its length. The buffer must hold 24 bytes, the longest case:
// DAY TO SECOND takes 8 for the double and 16 for sign, days, hours and minutes. A plain DAY takes
// 8 bytes in all.
int CKuvDayTimeInterval::Record(std::uint8_t* record) const {
    if (!IsDayTimeInterval() || code_ > kKuvMinuteToSecond) return 0;
    // The zeros matter: the getters leave their output alone for a NULL value or an absent field,
    // so a NULL record has its usual length and holds only zeros.
    std::uint32_t d = 0, h = 0, m = 0;
    double s = 0;
    GetDays(&d);
    GetHours(&h);
    GetMinutes(&m);
    GetSeconds(&s);
    const std::int32_t sign = IsNull() ? 0 : negative_;
    std::int32_t words[6] = {};
    int n = 0;
    const bool seconds = HasSeconds(code_);
    words[n++] = sign;
    if (KuvIntervalHasDay(code_)) words[n++] = static_cast<std::int32_t>(d);
    if (HasHours(code_)) words[n++] = static_cast<std::int32_t>(h);
    if (HasMinutes(code_)) words[n++] = static_cast<std::int32_t>(m);
    // Records with seconds open with the double and are padded to a multiple of 8 bytes.
    if (seconds && n % 2 == 1) words[n++] = 0;
    std::uint8_t* p = record;
    if (seconds) {
        std::uint64_t bits = 0;
        const double v = IsNull() ? 0 : s;
        std::memcpy(&bits, &v, sizeof bits);
        platform::store_le64(p, bits);
        p += 8;
    }
    for (int i = 0; i < n; ++i, p += 4)
        platform::store_le32(p, static_cast<std::uint32_t>(words[i]));
    return static_cast<int>(p - record);
}

int CKuvDayTimeInterval::GetBinary(void* destination, int offset, int count) const {
    std::uint8_t record[24];
    return KuvCopyBinary(record, Record(record), destination, offset, count);
}

int CKuvDayTimeInterval::Assign(const CKuvValue& other) {
    if (&other == this) return 1;
    if (other.IsNull()) return SetNull();
    // A number counts units of the single field. DAY, HOUR and MINUTE drop its fraction, so 3.7
    // assigned to a DAY interval gives 3 days, while SECOND keeps it.
    if (other.IsNumeric()) {
        const double v = static_cast<const CKuvNumber&>(other).AsDouble();
        const double a = std::fabs(v);
        int done = 0;
        switch (code_) {
            case kKuvDay:
                // The cap at 4e9 comes before the cast because converting a double beyond the
                // 32-bit range is undefined.
                done = SetDays(static_cast<std::uint32_t>(std::min(a, 4e9)));
                break;
            case kKuvHour:
                done = SetHours(static_cast<std::uint32_t>(std::min(a, 4e9)));
                break;
            case kKuvMinute:
                done = SetMinutes(static_cast<std::uint32_t>(std::min(a, 4e9)));
                break;
            case kKuvSecond:
                done = SetSeconds(a);
                break;
            default:
                return KuvRaiseError(kKuvErrCannotCast);
        }
        // The setters work on the absolute value and store the old sign again, so the new sign can
        // be set only afterwards, and only when the setter succeeded.
        if (done) negative_ = v < 0;
        return done;
    }
    if (other.IsDayTimeInterval()) {
        Assign(static_cast<const CKuvDayTimeInterval&>(other));
        return 1;
    }
    if (other.IsCharString()) {
        char text[kKuvValueTextSize];
        other.GetText(text, sizeof text);
        return SetText(text, sizeof text);
    }
    return KuvRaiseError(kKuvErrCannotCast);
}

// Converts the other value to this object's qualifier and precisions, which stay as they are; only
// magnitude, sign and null flag change. When the leading field would not fit, the old value
// remains.
int CKuvDayTimeInterval::Assign(const CKuvDayTimeInterval& other) {
    if (other.IsNull()) return SetNull();
    const double unit = LeadingUnit(code_);
    if (unit == 0) return 0;
    if (other.magnitude_ / unit >= LeadingLimit()) return KuvRaise(kKuvErrIntervalOverflow);
    const double last = LastUnit(code_);
    // Cuts off what lies below the last field. One day 5:30 is 106200 seconds; assigned to HOUR it
    // becomes floor(29.5) * 3600 = 104400, or 29 hours. As the sign is kept apart, negative values
    // are cut toward zero too.
    magnitude_ = last == 0 ? other.magnitude_ : std::floor(other.magnitude_ / last) * last;
    negative_ = other.negative_;
    ClearNull();
    return 1;
}

int CKuvDayTimeInterval::SetString(const CKuvUcStr& text) {
    char native[128];
    text.ToNative(native, sizeof native);
    return SetText(native, sizeof native);
}

int CKuvDayTimeInterval::SetText(const char* text, int length) {
    // The parsing below uses sscanf, which needs a terminated string, so it reads from this object
    // and not from the caller's pointer and length.
    KuvTextInput bounded(text, length);
    char* const input = bounded.text;
    // The slots are fixed: 0 days, 1 hours, 2 minutes. A qualifier that starts with a smaller
    // field leaves the slots before it at 0.
    long fields[3] = {0, 0, 0};
    double seconds = 0;
    int wanted = 0, read = 0;
    if (KuvIntervalHasDay(code_)) {
        wanted = code_ == kKuvDay           ? 1
                 : code_ == kKuvDayToHour   ? 2
                 : code_ == kKuvDayToMinute ? 3
                                            : 4;
        // The pattern covers the longest form with this leading field, so read may exceed wanted.
        // For DAY, "3 04:05" is accepted and the surplus hours and minutes are dropped by
        // SetFields.
        read = std::sscanf(input, "%ld %ld:%ld:%lf", &fields[0], &fields[1], &fields[2], &seconds);
    } else if (code_ == kKuvHour || code_ == kKuvHourToMinute || code_ == kKuvHourToSecond) {
        wanted = code_ == kKuvHour ? 1 : code_ == kKuvHourToMinute ? 2 : 3;
        read = std::sscanf(input, "%ld:%ld:%lf", &fields[1], &fields[2], &seconds);
    } else if (code_ == kKuvMinute || code_ == kKuvMinuteToSecond) {
        wanted = code_ == kKuvMinute ? 1 : 2;
        read = std::sscanf(input, "%ld:%lf", &fields[2], &seconds);
    } else if (code_ == kKuvSecond) {
        wanted = 1;
        read = std::sscanf(input, "%lf", &seconds);
    }
    // Text with no number at all, which includes the negative end-of-input result of sscanf, is a
    // cast error; text that starts well but lacks fields the qualifier needs is 14086.
    if (read <= 0) return KuvRaiseError(kKuvErrInvalidCast);
    if (read < wanted) return KuvRaiseError(kKuvErrIntervalString);
    // A lone seconds field carries the sign itself, so it is split here: "-2.5" becomes negative
    // with 2.5 seconds.
    if (code_ == kKuvSecond) return SetFields(seconds < 0, 0, 0, 0, std::fabs(seconds));
    // The fields in reading order; the first carries the sign, the others must not be negative.
    const int first = KuvIntervalHasDay(code_) ? 0 : LeadingUnit(code_) == 3600 ? 1 : 2;
    // Counts the whole-number slots from the leading one on: 3 for DAY, 2 for HOUR, 1 for MINUTE.
    // Seconds are held apart and tested after the loop.
    const int long_fields = 3 - first;
    for (int i = 1; i < read && i < long_fields; ++i) {
        if (fields[first + i] < 0) return KuvRaiseError(kKuvErrIntervalString);
    }
    if (seconds < 0) return KuvRaiseError(kKuvErrIntervalString);
    const bool negative = fields[first] < 0;
    // Any field beyond 32 bits is refused by the leading-field check: clamp before negating.
    auto field = [](long v) { return static_cast<std::uint32_t>(std::min(v, 4000000000L)); };
    fields[first] = negative ? -std::max(fields[first], -4000000000L) : fields[first];
    return SetFields(negative, field(fields[0]), field(fields[1]), field(fields[2]), seconds);
}

// Checks separate fields against the qualifier and joins them into one magnitude in seconds.
// Nothing is stored before all checks pass, so a refused call leaves the old value.
int CKuvDayTimeInterval::SetFields(int negative, std::uint32_t days, std::uint32_t hours,
                                   std::uint32_t minutes, double seconds) {
    const double unit = LeadingUnit(code_);
    if (unit == 0) return 0;
    const double leading = unit == 86400  ? days
                           : unit == 3600 ? hours
                           : unit == 60   ? minutes
                                          : seconds;
    // Written so that a seconds field that is not a number is refused too.
    if (!(leading < LeadingLimit())) return KuvRaiseError(kKuvErrIntervalOverflow);
    // A field has its clock range only when a larger field leads it. HOUR TO MINUTE takes 36:15
    // and stores 129600 + 900 = 130500 seconds, while 36 hours in DAY TO MINUTE are refused.
    if ((HasHours(code_) && unit > 3600 && hours > 23) ||
        (HasMinutes(code_) && unit > 60 && minutes > 59) ||
        (HasSeconds(code_) && unit > 1 && !(seconds >= 0 && seconds <= 59))) {
        return KuvRaiseError(kKuvErrIntervalFormat);
    }
    // Only fields of the qualifier enter the sum; values passed for other fields are ignored.
    double m = 0;
    if (KuvIntervalHasDay(code_)) m += 86400.0 * days;
    if (HasHours(code_)) m += 3600.0 * hours;
    if (HasMinutes(code_)) m += 60.0 * minutes;
    if (HasSeconds(code_)) m += seconds;
    return Store(negative, m);
}

// Stores the value without any check, so callers must have tested the range and must pass a
// magnitude that is not negative. Clearing the null flag here is what turns a NULL interval into a
// value.
int CKuvDayTimeInterval::Store(int negative, double magnitude) {
    magnitude_ = magnitude;
    negative_ = negative ? 1 : 0;
    ClearNull();
    return 1;
}

int CKuvDayTimeInterval::SetDays(std::uint32_t n) {
    if (!KuvIntervalHasDay(code_)) return KuvRaiseError(kKuvErrInvalidArguments);
    if (n >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
    const double s = IsNull() ? 0 : std::floor(magnitude_);
    // Replaces the days and keeps the hours, minutes and whole seconds. One day 5 hours is 104400
    // seconds; SetDays(3) gives 259200 + 18000 = 277200, three days 5 hours.
    return Store(negative_, 86400.0 * n + std::fmod(s, 86400));
}

int CKuvDayTimeInterval::SetHours(std::uint32_t n) {
    const double s = IsNull() ? 0 : std::floor(magnitude_);
    // Leading hours may go beyond 23 and are bounded by the leading precision alone; there is no
    // day part to preserve.
    if (code_ == kKuvHour || code_ == kKuvHourToMinute || code_ == kKuvHourToSecond) {
        if (n >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
        return Store(negative_, 3600.0 * n + (code_ == kKuvHour ? 0 : std::fmod(s, 3600)));
    }
    if (!KuvIntervalHasDay(code_) || code_ == kKuvDay)
        return KuvRaiseError(kKuvErrInvalidArguments);
    if (n > 23) return KuvRaiseError(kKuvErrIntervalOverflow);
    // Keeps the whole days and the part below one hour. With 1 05:30, or 106200 seconds,
    // SetHours(7) gives 86400 + 25200 + 1800 = 113400, which is 1 07:30.
    return Store(negative_, 86400 * std::floor(s / 86400) + 3600.0 * n + std::fmod(s, 3600));
}

int CKuvDayTimeInterval::SetMinutes(std::uint32_t n) {
    const double s = IsNull() ? 0 : std::floor(magnitude_);
    if (code_ == kKuvMinute || code_ == kKuvMinuteToSecond) {
        if (n >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
        return Store(negative_, 60.0 * n + (code_ == kKuvMinute ? 0 : std::fmod(s, 60)));
    }
    if (!HasMinutes(code_)) return KuvRaiseError(kKuvErrInvalidArguments);
    if (n > 59) return KuvRaiseError(kKuvErrIntervalOverflow);
    // Days and hours are kept together as whole hours. With 5:30:10, or 19810 seconds,
    // SetMinutes(45) gives 18000 + 2700 + 10 = 20710.
    return Store(negative_, 3600 * std::floor(s / 3600) + 60.0 * n + std::fmod(s, 60));
}

int CKuvDayTimeInterval::SetSeconds(double s) {
    if (code_ == kKuvSecond) {
        if (s >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
        return Store(negative_, s);
    }
    if (!HasSeconds(code_)) return KuvRaiseError(kKuvErrInvalidArguments);
    if (s < 0 || s > 59) return KuvRaiseError(kKuvErrIntervalFormat);
    // Keeps everything down to the whole minutes and replaces the rest, the old fraction included;
    // a NULL value counts as zero minutes.
    return Store(negative_, (IsNull() ? 0 : 60 * std::floor(magnitude_ / 60)) + s);
}

int CKuvDayTimeInterval::GetDays(std::uint32_t* out) const {
    // Like the other field getters, this returns 0 and leaves *out untouched when the value is
    // NULL or the qualifier lacks the field.
    if (IsNull() || !KuvIntervalHasDay(code_)) return 0;
    *out = static_cast<std::uint32_t>(std::floor(magnitude_) / 86400);
    return 1;
}

int CKuvDayTimeInterval::GetHours(std::uint32_t* out) const {
    if (IsNull() || !HasHours(code_)) return 0;
    // Hours wrap at 24 only below a DAY field: 104400 seconds read as 5 hours in DAY TO HOUR but
    // as 29 in HOUR.
    const double s = std::floor(magnitude_);
    *out = static_cast<std::uint32_t>(KuvIntervalHasDay(code_) ? std::fmod(s, 86400) / 3600
                                                               : s / 3600);
    return 1;
}

int CKuvDayTimeInterval::GetMinutes(std::uint32_t* out) const {
    if (IsNull() || !HasMinutes(code_)) return 0;
    const double s = std::floor(magnitude_);
    // Only leading minutes may pass 59: 5400 seconds read as 90 in MINUTE and as 30 in HOUR TO
    // MINUTE.
    const bool leading = code_ == kKuvMinute || code_ == kKuvMinuteToSecond;
    *out = static_cast<std::uint32_t>(leading ? s / 60 : std::fmod(s, 3600) / 60);
    return 1;
}

int CKuvDayTimeInterval::GetSeconds(double* out) const {
    if (IsNull() || !HasSeconds(code_)) return 0;
    // The fraction is split off before the remainder is taken and then added back: 75.25 in MINUTE
    // TO SECOND gives 15 + 0.25. For SECOND the whole magnitude is the field.
    const double s = std::floor(magnitude_);
    *out = code_ == kKuvSecond ? magnitude_ : std::fmod(s, 60) + (magnitude_ - s);
    return 1;
}

int CKuvDayTimeInterval::GetFields(int* negative, std::uint32_t* days, std::uint32_t* hours,
                                   std::uint32_t* minutes, double* seconds) const {
    // A NULL value leaves all outputs unset, so the caller must test the result first. Otherwise
    // they are zeroed before the getters run, and fields outside the qualifier read as 0.
    if (IsNull()) return 0;
    *negative = negative_;
    *days = *hours = *minutes = 0;
    *seconds = 0;
    GetDays(days);
    GetHours(hours);
    GetMinutes(minutes);
    GetSeconds(seconds);
    return 1;
}

// Takes a signed count of the single field's unit and, unlike the numeric Assign, keeps its
// fraction: 1.5 in an HOUR interval is stored as 5400 seconds.
int CKuvDayTimeInterval::SetFieldValue(double x) {
    if (code_ < kKuvDay || code_ > kKuvSecond) return KuvRaise(kKuvErrAssignment);
    if (std::fabs(x) >= LeadingLimit()) RecordOverflow();
    return Store(x < 0, std::fabs(x) * LeadingUnit(code_));
}

int CKuvDayTimeInterval::SetMagnitude(int negative, double seconds) {
    const double unit = LeadingUnit(code_);
    if (unit == 0) return 0;
    // The leading field is counted in whole units, as the getters report it; a SECOND interval is
    // compared with its fraction. Parts below the last field are stored uncut.
    const double leading = unit == 1 ? seconds : std::floor(seconds / unit);
    if (leading >= LeadingLimit()) return KuvRaiseError(kKuvErrIntervalOverflow);
    return Store(negative, seconds);
}

int CKuvDayTimeInterval::SetTotalSeconds(double x) {
    // The bound here is the general limit of day-time values, not the leading precision of this
    // object.
    if (std::fabs(x) > KuvDayTimeLimit) RecordOverflow();
    return Store(x < 0, std::fabs(x));
}

// Prints the fields without a sign, the leading one padded with zeros to its precision.
void CKuvDayTimeInterval::FormatFields(char* buffer, int size) const {
    char text[80] = {};
    const long p = leading_, f = fractional_;
    std::uint32_t d = 0, h = 0, m = 0;
    double s = 0;
    GetDays(&d);
    GetHours(&h);
    GetMinutes(&m);
    GetSeconds(&s);
    // Used when the fractional precision is 0: rounding down keeps 59.9 seconds at 59, where
    // rounded printing would show 60.
    const long whole = static_cast<long>(std::floor(s));
    const int pi = static_cast<int>(p), fi = static_cast<int>(f);
    switch (code_) {
        case kKuvDay:
            std::snprintf(text, sizeof text, "%0*lu", pi, static_cast<unsigned long>(d));
            break;
        case kKuvHour:
            std::snprintf(text, sizeof text, "%0*lu", pi, static_cast<unsigned long>(h));
            break;
        case kKuvMinute:
            std::snprintf(text, sizeof text, "%0*lu", pi, static_cast<unsigned long>(m));
            break;
        case kKuvSecond:
            if (f == 0) {
                std::snprintf(text, sizeof text, "%0*ld", pi, whole);
            } else {
                // The width counts the leading digits, the point and the fraction. With precisions
                // 2 and 3 it is 6, so 5.25 prints as "05.250" and is trimmed to "05.25".
                std::snprintf(text, sizeof text, "%0*.*f", pi + fi + 1, fi, s);
            }
            break;
        case kKuvDayToHour:
            std::snprintf(text, sizeof text, "%0*u %02u", pi, d, h);
            break;
        case kKuvDayToMinute:
            std::snprintf(text, sizeof text, "%0*u %02u:%02u", pi, d, h, m);
            break;
        case kKuvDayToSecond:
            if (f == 0) {
                std::snprintf(text, sizeof text, "%0*u %02u:%02u:%02ld", pi, d, h, m, whole);
            } else {
                // Seconds after another field have two digits before the point, hence a width of
                // the fraction plus 3.
                std::snprintf(text, sizeof text, "%0*u %02u:%02u:%0*.*f", pi, d, h, m, fi + 3, fi,
                              s);
            }
            break;
        case kKuvHourToMinute:
            std::snprintf(text, sizeof text, "%0*u:%02u", pi, h, m);
            break;
        case kKuvHourToSecond:
            if (f == 0) {
                std::snprintf(text, sizeof text, "%0*u:%02u:%02ld", pi, h, m, whole);
            } else {
                std::snprintf(text, sizeof text, "%0*u:%02u:%0*.*f", pi, h, m, fi + 3, fi, s);
            }
            break;
        case kKuvMinuteToSecond:
            if (f == 0) {
                std::snprintf(text, sizeof text, "%0*u:%02ld", pi, m, whole);
            } else {
                std::snprintf(text, sizeof text, "%0*u:%0*.*f", pi, m, fi + 3, fi, s);
            }
            break;
        default:
            break;
    }
    if (f != 0) TrimFraction(text);
    KuvCopyText(text, buffer, size);
}

int CKuvDayTimeInterval::GetText(char* buffer, int size) const {
    if (IsNull()) return 0;
    char fields[64];
    FormatFields(fields, sizeof fields);
    return FinishText(fields, buffer, size);
}

int CKuvDayTimeInterval::GetString(CKuvUcStr& out) const {
    char text[kDayTimeText];
    if (!GetText(text, sizeof text)) return 0;
    out = text;
    return 1;
}

int CKuvDayTimeInterval::GetLiteral(CKuvUcStr& out) const {
    // Here a NULL value still writes to out, while GetString leaves it alone; both return 0.
    if (IsNull()) {
        out = "null";
        return 0;
    }
    char fields[64];
    FormatFields(fields, sizeof fields);
    return FinishLiteral(fields, out);
}

int CKuvDayTimeInterval::GetLong(std::int32_t* out) const {
    std::uint32_t v = 0;
    // Each getter runs only for its own single-field qualifier, so an interval of several fields
    // or of seconds has no integer form, and neither has a NULL one.
    const bool read = (code_ == kKuvDay && GetDays(&v)) || (code_ == kKuvHour && GetHours(&v)) ||
                      (code_ == kKuvMinute && GetMinutes(&v));
    // The upper bound is the largest 32-bit signed number, so both the cast and the negation below
    // stay in range.
    if (!read || v > 2147483647u) return 0;
    *out = negative_ ? -static_cast<std::int32_t>(v) : static_cast<std::int32_t>(v);
    return 1;
}

int CKuvDayTimeInterval::GetShort(std::int16_t* out) const {
    std::int32_t v = 0;
    if (!GetLong(&v) || v > 32767 || v < -32767) return 0;
    *out = static_cast<std::int16_t>(v);
    return 1;
}

std::uint32_t CKuvDayTimeInterval::WriteTo(CKuvPacket& packet) {
    // The full form is the qualifier followed by the short form, so a reader of WriteTo2 output
    // must already know the qualifier.
    PutQualifier(packet);
    return WriteTo2(packet);
}

std::uint32_t CKuvDayTimeInterval::WriteTo2(CKuvPacket& packet) {
    // A NULL value consists of the end item alone. The magnitude is written even when it is 0,
    // because its presence is what makes the reader clear the null flag.
    if (!IsNull()) {
        if (negative_) packet.PutLong(3, 1);
        packet.PutDouble(4, magnitude_);
    }
    packet.PutLong(kKuvPacketEnd, kKuvTypeInterval);
    return packet.Size();
}

int CKuvDayTimeInterval::ReadFrom(CKuvPacket& packet) {
    return ReadKeepingQualifier([&] {
        // Starting from NULL makes a packet without sign or magnitude items read as NULL.
        SetNull();
        for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
            if (ReadQualifierItem(id, packet)) continue;
            std::int32_t sign = 0;
            double m = 0;
            if (id == 3 && packet.GetLong(&sign)) {
                negative_ = sign ? 1 : 0;
                ClearNull();
            } else if (id == 4 && packet.GetDouble(&m)) {
                // The sign travels only in item 3, and taking the absolute value keeps the stored
                // magnitude from being negative.
                magnitude_ = std::fabs(m);
                ClearNull();
            }
        }
        return 1;
    });
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Add(const CKuvDayTimeInterval& other) const {
    // The sum has its own qualifier, DAY TO SECOND, whatever the operands have. The smart pointer
    // frees the result if a raise throws; on return the caller owns it.
    auto result = std::make_unique<CKuvDayTimeInterval>(kKuvDayToSecond, 6, 8);
    if (!IsNull() && !other.IsNull())
        result->SetTotalSeconds(SignedSeconds() + other.SignedSeconds());
    return result.release();
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Subtract(const CKuvDayTimeInterval& other) const {
    auto result = std::make_unique<CKuvDayTimeInterval>(kKuvDayToSecond, 6, 8);
    if (!IsNull() && !other.IsNull())
        result->SetTotalSeconds(SignedSeconds() - other.SignedSeconds());
    return result.release();
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Multiply(std::int32_t n) const {
    // Scaling works on a copy, so this object stays unchanged; a copy of a NULL interval is left
    // NULL.
    std::unique_ptr<CKuvDayTimeInterval> result(Clone());
    KuvScaleInterval(*result, n);
    return result.release();
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Divide(std::int32_t n) const {
    std::unique_ptr<CKuvDayTimeInterval> result(Clone());
    KuvDivideInterval(*result, n);
    return result.release();
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Multiply(const CKuvNumber& n) const {
    std::unique_ptr<CKuvDayTimeInterval> result(Clone());
    // A NULL factor makes the result NULL and must be caught before it is read as a double.
    if (n.IsNull()) {
        result->SetNull();
    } else {
        KuvScaleInterval(*result, n.AsDouble());
    }
    return result.release();
}

CKuvDayTimeInterval* CKuvDayTimeInterval::Divide(const CKuvNumber& n) const {
    std::unique_ptr<CKuvDayTimeInterval> result(Clone());
    if (n.IsNull()) {
        result->SetNull();
    } else {
        KuvDivideInterval(*result, n.AsDouble());
    }
    return result.release();
}

// The qualifier is widened because scaling can produce parts below the old last field: half of 1
// DAY is 43200 seconds, or 12 hours. A zero result loses its minus sign.
void CKuvDayTimeInterval::StoreScaled(double magnitude, int negative) {
    code_ = kKuvDayToSecond;
    leading_ = 6;
    fractional_ = 8;
    Store(magnitude == 0 ? 0 : negative, magnitude);
}

void KuvScaleInterval(CKuvDayTimeInterval& interval, double x) {
    if (interval.IsNull()) return;
    double r = interval.Magnitude() * std::fabs(x);
    // Must come before StoreScaled, which sets the precision to 8. With precision 0, 5 seconds
    // times 0.5 is 2.5 and becomes 2.
    if (interval.GetFractionalPrecision() == 0) r = std::floor(r);
    // Written as a negated test so that a product that is not a number is refused as well.
    if (!(r <= KuvDayTimeLimit)) {
        KuvRaiseError(kKuvErrIntervalOverflow);
        return;
    }
    // The result is negative when exactly one of the two is: -10 seconds times -3 gives plus 30.
    interval.StoreScaled(r, (x < 0) != (interval.IsNegative() != 0));
}

void KuvDivideInterval(CKuvDayTimeInterval& interval, double x) {
    // The NULL test comes before the zero test, so NULL divided by 0 stays NULL and raises
    // nothing.
    if (interval.IsNull()) return;
    if (x == 0) {
        KuvRaise(kKuvErrDivisionByZero);
        return;
    }
    KuvScaleInterval(interval, 1 / x);
}

// Compares signed seconds and ignores the qualifiers, so 1 DAY equals 24 HOUR. The tolerance
// absorbs rounding in the doubles and must be above 0, or equal values would fail the test.
// Because of it, equality need not carry over from a pair to a third value.
int CKuvDayTimeInterval::Compare(const CKuvDayTimeInterval& other) const {
    const double e = KuvHalfUnit[std::max(fractional_, other.fractional_)];
    const double a = SignedSeconds(), b = other.SignedSeconds();
    if (std::fabs(a - b) < e) return 0;
    return a < b ? -1 : 1;
}

template <class Rule>
int CKuvDayTimeInterval::Relate(const CKuvDayTimeInterval& other, Rule rule) const {
    // NULL on either side gives 0 for every relation, so NotEqual is not the opposite of Equal:
    // both return 0 then.
    if (IsNull() || other.IsNull()) return 0;
    return rule(Compare(other)) ? 1 : 0;
}

int CKuvDayTimeInterval::GreaterThan(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c > 0; });
}
int CKuvDayTimeInterval::GreaterOrEqual(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c >= 0; });
}
int CKuvDayTimeInterval::Equal(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c == 0; });
}
int CKuvDayTimeInterval::LessOrEqual(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c <= 0; });
}
int CKuvDayTimeInterval::LessThan(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c < 0; });
}
int CKuvDayTimeInterval::NotEqual(const CKuvDayTimeInterval& o) const {
    return Relate(o, [](int c) { return c != 0; });
}
