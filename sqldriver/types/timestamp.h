// CKuvTimestamp, an SQL TIMESTAMP or TIMESTAMP WITH TIME ZONE: a TIME part (whose precision,
// default 6, and WITH TIME ZONE flag are the timestamp's) and a DATE part, with a null flag of
// its own.
//
// The date part is the local (written) date. Comparisons and differences use the instant the
// value denotes: the local date and time less the displacement, so that 02:00+05:00 falls
// before 20:00+00:00 of the same day.
//
//   text     "date time" divided by the first blank (refused without one, 8722)
//   binary   32 bytes: the TIME record, then the DATE record
//   packet   the time part's full block, the date part's block, end item 3; the short form is
//            the same, so both carry the precision (an absent item 0 of the time part is 0)
//
// Conditions, besides those of the parts: 8732 year-month arithmetic below month count 0;
// 8712 a month that lacks the day or a year outside 1..9999; 8719 a difference of more than
// 65535 days (or hours, minutes for HOUR and MINUTE) or one the template cannot hold; 14235
// Assign from what cannot be stored.
#pragma once

#include <cstdint>

#include "sqldriver/types/date.h"
#include "sqldriver/types/time_value.h"

class CKuvYearMonthInterval;

class CKuvTimestamp : public CKuvDatetime {
  public:
    explicit CKuvTimestamp(int precision = 6) : time_(precision) {}
    explicit CKuvTimestamp(const CKuvDayTimeInterval& displacement) : time_(6, displacement) {}
    CKuvTimestamp(int precision, const CKuvDayTimeInterval& displacement)
        : time_(precision, displacement) {}
    CKuvTimestamp(const CKuvTimestamp& other) = default;
    CKuvTimestamp* Clone() const override;

    int GetDatetimeCode() const override;
    int GetTimestampPrecision() const override { return time_.GetTimePrecision(); }
    int GetDisplayLength() const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    int IsCastableFrom(const CKuvValue* other) const override;
    int GetBinarySize() const override { return 32; }
    int GetBinary(void* destination, int offset, int count) const override;
    int SetNull() override;
    // NULL, a character string, DATE (midnight), TIME (today's local date), TIMESTAMP; else
    // 14235.
    int Assign(const CKuvValue& other) override;
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    int GetText(char* buffer, int size) const override;
    int GetString(CKuvUcStr& out) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    std::uint16_t GetYear() const override { return date_.GetYear(); }
    std::uint16_t GetMonth() const override { return date_.GetMonth(); }
    std::uint16_t GetDay() const override { return date_.GetDay(); }
    std::uint16_t GetHour() const override { return time_.GetHour(); }
    std::uint16_t GetMinute() const override { return time_.GetMinute(); }
    double GetSecond() const override { return time_.GetSecond(); }

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override { return WriteTo(packet); }
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    int SetFields(int year, int month, int day, int hour, int minute, double seconds);
    int SetYear(int year) { return date_.SetYear(year); }
    int SetMonth(int month) { return date_.SetMonth(month); }
    int SetDay(int day) { return date_.SetDay(day); }
    int SetHour(int hour) { return time_.SetHour(hour); }
    int SetMinute(int minute) { return time_.SetMinute(minute); }
    int SetSecond(double seconds) { return time_.SetSecond(seconds); }
    void SetWithTimeZone(int flag) { time_.SetWithTimeZone(flag); }
    int SetTimeZone(const CKuvDayTimeInterval& displacement) {
        return time_.SetTimeZone(displacement);
    }
    const CKuvDayTimeInterval& GetTimeZone() const { return time_.GetTimeZone(); }
    void CopyValue(const CKuvTimestamp& other);
    // A NULL part makes the timestamp NULL. AssignDate sets midnight on a NULL timestamp;
    // AssignTime keeps the date part (today's local date on a NULL timestamp).
    void AssignDate(const CKuvDate& date);
    void AssignTime(const CKuvTime& time);
    int SetDateTime(const CKuvDate& date, const CKuvTime& time);
    int GetBinaryRecord(std::uint8_t* record) const;
    int SetBinaryRecord(const std::uint8_t* record);

    const CKuvDate& DatePart() const { return date_; }
    const CKuvTime& TimePart() const { return time_; }
    // The instant the value denotes, as the day number and the seconds of that day (0 <= s <
    // 86400) of the local date and time less the displacement; kept apart so that the seconds
    // keep their fraction.
    void Instant(std::int64_t* day, double* seconds) const;

    // TIMESTAMP +/- interval as TIMESTAMP(6) without time zone (the displacement kept).
    CKuvTimestamp* AddDayTimeInterval(const CKuvDayTimeInterval& interval) const;
    CKuvTimestamp* SubtractDayTimeInterval(const CKuvDayTimeInterval& interval) const;
    CKuvTimestamp* AddYearMonthInterval(const CKuvYearMonthInterval& interval) const;
    CKuvTimestamp* SubtractYearMonthInterval(const CKuvYearMonthInterval& interval) const;
    // TIMESTAMP - TIMESTAMP as a copy of the template: months of the date parts, or the fields
    // of the template's qualifier from the difference of the instants.
    CKuvYearMonthInterval* DiffYearMonth(const CKuvTimestamp& other,
                                         const CKuvYearMonthInterval& templ) const;
    CKuvDayTimeInterval* DiffDayTime(const CKuvTimestamp& other,
                                     const CKuvDayTimeInterval& templ) const;

    // The instants compared, the times within half a unit of the larger precision; 0 when NULL.
    int GreaterThan(const CKuvTimestamp& other) const;
    int GreaterOrEqual(const CKuvTimestamp& other) const;
    int Equal(const CKuvTimestamp& other) const;
    int LessOrEqual(const CKuvTimestamp& other) const;
    int LessThan(const CKuvTimestamp& other) const;
    int NotEqual(const CKuvTimestamp& other) const;

  private:
    // Moves the date one day on when the time rounded up into the next day: 1, or 0 when the
    // raise of 8712 (past 9999-12-31) returns.
    int CarryIntoDate(int next_day);
    int Compare(const CKuvTimestamp& other) const;
    void SetToday();
    template <class Rule>
    int Relate(const CKuvTimestamp& other, Rule rule) const;

    CKuvTime time_;
    CKuvDate date_;
};
