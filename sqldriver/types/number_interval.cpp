// The number-interval meeting points.
#include "sqldriver/types/number_interval.h"

#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/year_month_interval.h"

// Connects numbers with intervals: one function turns a single-field interval into a signed
// double, the other picks the interval type for a product or quotient. The conversion reads an
// unsigned magnitude from the matching class and applies the sign last. NULL or an interval of
// several fields answers 0 and leaves the output unwritten.
int KuvIntervalAsNumber(const CKuvValue& interval, double* out) {
    if (interval.IsNull()) return 0;
    double field = 0;
    std::uint32_t v = 0;
    // Read through the interval classes themselves: a value only claiming to be an interval
    // has no fields to read.
    if (const auto* ym = dynamic_cast<const CKuvYearMonthInterval*>(&interval)) {
        const int code = ym->GetIntervalCode();
        if (!(code == kKuvYear ? ym->GetYears(&v) : code == kKuvMonth && ym->GetMonths(&v)))
            return 0;
        // Widening to double first matters, because negating the unsigned `v` would wrap.
        field = v;
    } else if (const auto* dt = dynamic_cast<const CKuvDayTimeInterval*>(&interval)) {
        switch (dt->GetIntervalCode()) {
            case kKuvDay:
                dt->GetDays(&v);
                field = v;
                break;
            case kKuvHour:
                dt->GetHours(&v);
                field = v;
                break;
            case kKuvMinute:
                dt->GetMinutes(&v);
                field = v;
                break;
            case kKuvSecond:
                // Seconds are read straight into the double, unlike the integer fields.
                dt->GetSeconds(&field);
                break;
            default:
                return 0;
        }
    } else {
        return 0;
    }
    *out = static_cast<const CKuvInterval&>(interval).IsNegative() ? -field : field;
    return 1;
}

// The operand only selects the family; its own fields and precision are ignored.
CKuvValue* KuvNewIntervalProductType(const CKuvValue& interval) {
    if (interval.IsYearMonthInterval()) return new CKuvYearMonthInterval(kKuvMonth, 6);
    if (interval.IsDayTimeInterval()) return new CKuvDayTimeInterval(kKuvDayToSecond, 6, 8);
    return nullptr;
}
