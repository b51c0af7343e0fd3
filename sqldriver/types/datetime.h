// CKuvDatetime, the base of DATE, TIME and TIMESTAMP, and the proleptic Gregorian calendar the
// three share (years 1..9999, the Gregorian leap rule applied to every year).
//
// A date is kept as a month count (year x 12 + month - 1) and a day of the month.
#pragma once

#include <cstdint>

#include "sqldriver/types/value.h"

// The datetime class of a value by its datetime code: 2 for TIME of either kind, 3 for
// TIMESTAMP of either kind, 1 (DATE) for anything else.
int KuvDatetimeClass(const CKuvValue& value);

// Divisible by 400, or by 4 and not by 100.
int KuvIsLeapYear(int year);
// Days of the month of `month_count` (February 29 in a leap year).
int KuvMonthLength(std::uint32_t month_count);
// The days from 0001-01-01 (day 1) to the date, counting every leap day.
std::int32_t KuvDayNumber(int year, int month, int day);

// Walks a date by n days forward or back, month by month. 1 with the new date, or 0 when it
// would leave the years 1..9999 (the date then unchanged).
int KuvDateAddDays(std::uint32_t* month_count, std::uint16_t* day, std::uint32_t n);
int KuvDateSubtractDays(std::uint32_t* month_count, std::uint16_t* day, std::uint32_t n);

class CKuvDatetime : public CKuvValue {
  public:
    CKuvDatetime* Clone() const override = 0;

    int GetTypeCode() const override { return kKuvTypeDatetime; }
    int IsDatetime() const override { return 1; }
    // A datetime of the same class.
    int IsComparableWith(const CKuvValue* other) const override;
    // Datetime + interval: DATE with a year-month or DAY interval gives DATE; TIME with an
    // interval without a DAY field gives TIME(6); TIMESTAMP with any interval TIMESTAMP(6); each
    // keeps WITH TIME ZONE. Subtraction has the same types; anything else none.
    CKuvValue* AddResultType(const CKuvValue* other) const override;
    CKuvValue* SubtractResultType(const CKuvValue* other) const override;

    // The fields of the local (written) value; 0 when NULL.
    virtual std::uint16_t GetYear() const = 0;
    virtual std::uint16_t GetMonth() const = 0;
    virtual std::uint16_t GetDay() const = 0;
    virtual std::uint16_t GetHour() const = 0;
    virtual std::uint16_t GetMinute() const = 0;
    virtual double GetSecond() const = 0;

  protected:
    CKuvDatetime() = default;
    CKuvDatetime(const CKuvDatetime& other) = default;
};
