// The interval qualifier and the interval base: texts, precisions, type rules, result types.
#include "sqldriver/types/interval.h"

#include <cstdio>
#include <cstring>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// Codes that share a leading field share its word. Null marks code 0 or an unknown code, and
// FormatQualifier then leaves its output untouched.
const char* LeadingFieldName(int code) {
    switch (code) {
        case kKuvYear:
        case kKuvYearToMonth:
            return "YEAR";
        case kKuvMonth:
            return "MONTH";
        case kKuvDay:
        case kKuvDayToHour:
        case kKuvDayToMinute:
        case kKuvDayToSecond:
            return "DAY";
        case kKuvHour:
        case kKuvHourToMinute:
        case kKuvHourToSecond:
            return "HOUR";
        case kKuvMinute:
        case kKuvMinuteToSecond:
            return "MINUTE";
        case kKuvSecond:
            return "SECOND";
        default:
            return nullptr;
    }
}

// The " TO field" part of a range, or null for a single field.
const char* EndFieldText(int code) {
    // Each text starts with its own space because FormatQualifier appends it directly. That method
    // also compares against " TO SECOND", so the two spellings must stay equal.
    switch (code) {
        case kKuvYearToMonth:
            return " TO MONTH";
        case kKuvDayToHour:
            return " TO HOUR";
        case kKuvDayToMinute:
        case kKuvHourToMinute:
            return " TO MINUTE";
        case kKuvDayToSecond:
        case kKuvHourToSecond:
        case kKuvMinuteToSecond:
            return " TO SECOND";
        default:
            return nullptr;
    }
}

}  // namespace

bool KuvIsYearMonthCode(int code) {
    return code == kKuvYear || code == kKuvMonth || code == kKuvYearToMonth;
}

// Code 0 falls into class 3 here, although IsDayTimeInterval answers 0 for it.
int KuvIntervalClass(int code) {
    return KuvIsYearMonthCode(code) ? 1 : 3;
}

int KuvIntervalHasDay(int code) {
    return code == kKuvDay || code == kKuvDayToHour || code == kKuvDayToMinute ||
           code == kKuvDayToSecond;
}

CKuvIntervalQualifier::CKuvIntervalQualifier(int code, int leading, int fractional) : code_(code) {
    SetLeadingPrecision(leading);
    SetFractionalPrecision(fractional);
}

CKuvIntervalQualifier* CKuvIntervalQualifier::Clone() const {
    return new CKuvIntervalQualifier(code_, leading_, fractional_);
}

int CKuvIntervalQualifier::GetDisplayLength() const {
    const int p = leading_, f = fractional_;
    switch (code_) {
        case kKuvYear:
        case kKuvMonth:
        case kKuvDay:
        case kKuvHour:
        case kKuvMinute:
            // One column beyond the digits is for the sign.
            return p + 1;
        case kKuvSecond:
            // SECOND needs two extra columns, for the sign and the decimal point: SECOND(2,3)
            // gives 2 + 3 + 2 = 7, as in "-05.125".
            return p + f + 2;
        case kKuvYearToMonth:
        case kKuvDayToHour:
        case kKuvHourToMinute:
            return p + 4;
        case kKuvDayToMinute:
            // DAY(4) TO MINUTE gives 11: the sign, four digits, a space and "hh:mm".
            return p + 7;
        case kKuvDayToSecond:
            return p + f + 10;
        case kKuvHourToSecond:
            return p + f + 7;
        case kKuvMinuteToSecond:
            return p + f + 4;
        default:
            return 0;
    }
}

int CKuvIntervalQualifier::IsYearMonthInterval() const {
    return KuvIsYearMonthCode(code_) ? 1 : 0;
}

int CKuvIntervalQualifier::IsDayTimeInterval() const {
    // Every nonzero code outside the year-month set counts as day-time, even one above 13.
    return code_ != 0 && !KuvIsYearMonthCode(code_) ? 1 : 0;
}

int CKuvIntervalQualifier::IsComparableWith(const CKuvValue* other) const {
    return other && other->IsInterval() && IsAssignableFrom(other);
}

int CKuvIntervalQualifier::IsAssignableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    // Only the class decides, not the fields or precisions, so DAY(2) accepts DAY TO SECOND(8). A
    // code 0 qualifier matches neither line and accepts nothing.
    return (IsYearMonthInterval() && other->IsYearMonthInterval()) ||
           (IsDayTimeInterval() && other->IsDayTimeInterval());
}

int CKuvIntervalQualifier::GetTypeName(CKuvUcStr& out) const {
    FormatQualifier(out);
    return 1;
}

int CKuvIntervalQualifier::GetLiteral(CKuvUcStr&) const {
    return 0;
}

std::uint32_t CKuvIntervalQualifier::WriteTo(CKuvPacket& packet) {
    PutQualifier(packet);
    // The end item must come last, since ReadFrom stops at it.
    packet.PutLong(kKuvPacketEnd, kKuvTypeInterval);
    return packet.Size();
}

int CKuvIntervalQualifier::ReadFrom(CKuvPacket& packet) {
    // Items may come in any order. A field without an item keeps its present value, so defaults
    // the writer omitted come back only in an object that already holds them.
    for (std::uint16_t id = packet.Next(); id != kKuvPacketEnd; id = packet.Next()) {
        ReadQualifierItem(id, packet);
    }
    return 1;
}

int CKuvIntervalQualifier::SetIntervalCode(int code) {
    code_ = code;
    return 1;
}

void CKuvIntervalQualifier::SetLeadingPrecision(int p) {
    // An outside value falls back to the default, not to the nearest bound: 7 gives 4, not 6.
    // LeadingLimit indexes KuvPowerOfTen with the result, so a wider range needs a table that
    // covers it.
    leading_ = p >= 0 && p <= 6 ? p : 4;
}

void CKuvIntervalQualifier::SetFractionalPrecision(int f) {
    fractional_ = f >= 0 && f <= 8 ? f : 0;
}

void CKuvIntervalQualifier::CopyQualifier(const CKuvIntervalQualifier& other) {
    code_ = other.code_;
    leading_ = other.leading_;
    fractional_ = other.fractional_;
}

void CKuvIntervalQualifier::FormatQualifier(CKuvUcStr& out) const {
    const char* leading = LeadingFieldName(code_);
    if (!leading) return;
    // The setters keep both precisions to one digit, so the longest text, "MINUTE(6) TO
    // SECOND(8)", has 22 characters. Every n therefore stays inside the buffer and is a valid
    // offset for the next append.
    char text[48];
    int n = std::snprintf(text, sizeof text, "%s", leading);
    if (code_ == kKuvSecond) {
        // SECOND puts both precisions in one pair of parentheses, so a fraction forces the leading
        // one out even at its default: (4,2) prints "SECOND(4,2)", while (2,0) prints "SECOND(2)".
        if (leading_ != 4 || fractional_ != 0) {
            n += std::snprintf(text + n, sizeof text - n, "(%d", leading_);
            if (fractional_ != 0) n += std::snprintf(text + n, sizeof text - n, ",%d", fractional_);
            std::snprintf(text + n, sizeof text - n, ")");
        }
    } else {
        if (leading_ != 4) n += std::snprintf(text + n, sizeof text - n, "(%d)", leading_);
        if (const char* end = EndFieldText(code_)) {
            n += std::snprintf(text + n, sizeof text - n, "%s", end);
            // A fractional precision held by a range without seconds is not shown: DAY TO HOUR
            // with 3 still prints "DAY TO HOUR".
            if (std::strcmp(end, " TO SECOND") == 0 && fractional_ != 0) {
                std::snprintf(text + n, sizeof text - n, "(%d)", fractional_);
            }
        }
    }
    out = text;
}

int CKuvIntervalQualifier::CanEndQualifier(const CKuvIntervalQualifier* start) const {
    if (!start) return 1;
    // This test must precede the range check below, because YEAR TO MONTH is 7 and lies between
    // the day-time codes 3 and 13.
    if (KuvIsYearMonthCode(code_)) return code_ == kKuvMonth || code_ == kKuvYearToMonth;
    // The -1 is nonzero, so a caller that tests the result as a plain truth value would take an
    // unknown code for a yes.
    if (code_ < kKuvDay || code_ > kKuvMinuteToSecond) return -1;
    const int s = start->code_;
    // A range code is judged by its last field, so DAY TO HOUR is treated like HOUR. Its start
    // must be coarser: MINUTE after DAY TO HOUR gives 1, HOUR after HOUR gives 0.
    switch (code_) {
        case kKuvDay:
            return 0;
        case kKuvHour:
        case kKuvDayToHour:
            return s == kKuvDay;
        case kKuvMinute:
        case kKuvDayToMinute:
        case kKuvHourToMinute:
            return s == kKuvDay || s == kKuvHour || s == kKuvDayToHour;
        default:
            return 1;  // every code that ends in SECOND
    }
}

void CKuvIntervalQualifier::PutQualifier(CKuvPacket& packet) const {
    if (code_ != 0) packet.PutLong(0, code_);
    if (leading_ != 4) packet.PutLong(1, leading_);
    if (fractional_ != 0) packet.PutLong(2, fractional_);
}

bool CKuvIntervalQualifier::ReadQualifierItem(std::uint16_t id, CKuvPacket& packet) {
    // An id outside 0..2 returns false with nothing read, which leaves the item for the caller to
    // handle.
    std::int32_t* field = id == 0 ? &code_ : id == 1 ? &leading_ : id == 2 ? &fractional_ : nullptr;
    if (!field) return false;
    std::int32_t v = 0;
    // Reading into a local keeps the old field when GetLong fails; the answer is still true,
    // because it reports that the id was recognised.
    if (packet.GetLong(&v)) *field = v;
    // A precision read from outside indexes the power table: keep it inside its range.
    SetLeadingPrecision(leading_);
    SetFractionalPrecision(fractional_);
    return true;
}

int CKuvInterval::GetTypeName(CKuvUcStr& out) const {
    // FormatQualifier replaces its target instead of appending, so the qualifier is built in its
    // own string and joined after the prefix.
    CKuvUcStr qualifier;
    FormatQualifier(qualifier);
    out = "INTERVAL ";
    out.AppendStr(qualifier);
    return 1;
}

CKuvValue* CKuvInterval::AddResultType(const CKuvValue* other) const {
    if (!other) return nullptr;
    // The datetime operand decides the type of a mixed sum, so the question is passed on with the
    // operands swapped.
    if (!other->IsInterval()) return other->IsDatetime() ? other->AddResultType(this) : nullptr;
    // MONTH with DAY stops here. The results below use 6 and 8, the largest precisions the setters
    // accept, whatever the operands have. The caller receives a new object.
    if (KuvIntervalClass(code_) != KuvIntervalClass(other->GetIntervalCode())) return nullptr;
    if (IsYearMonthInterval()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    return new CKuvDayTimeInterval(kKuvDayToSecond, 6, 8);
}

CKuvValue* CKuvInterval::SubtractResultType(const CKuvValue* other) const {
    // The interval test is needed because AddResultType would also accept a datetime.
    return other && other->IsInterval() ? AddResultType(other) : nullptr;
}

CKuvValue* CKuvInterval::MultiplyResultType(const CKuvValue* other) const {
    // Two intervals must be refused before the swapped call below, or each would keep asking the
    // other without end.
    if (!other || other->IsInterval()) return nullptr;
    return other->MultiplyResultType(this);
}

CKuvValue* CKuvInterval::DivideResultType(const CKuvValue* other) const {
    return MultiplyResultType(other);
}

int CKuvInterval::FinishText(const char* fields, char* buffer, int size) const {
    char text[80];
    // snprintf returns the full length even when it cuts the text, so the return below can tell
    // whether everything fitted. "-0001" has n = 5 and needs a size of 6 for its terminator; size
    // 5 answers 0.
    const int n = std::snprintf(text, sizeof text, "%s%s", negative_ ? "-" : "", fields);
    KuvCopyText(text, buffer, size);
    return n < size ? 1 : 0;
}

int CKuvInterval::FinishLiteral(const char* fields, CKuvUcStr& out) const {
    CKuvUcStr qualifier;
    FormatQualifier(qualifier);
    out = "INTERVAL ";
    // The sign stands outside the quotes, unlike in FinishText: a negative DAY(2) with fields "05"
    // gives INTERVAL -'05' DAY(2).
    if (negative_) out.Append("-");
    out.Append("'");
    out.Append(fields);
    out.Append("' ");
    out.AppendStr(qualifier);
    return 1;
}
