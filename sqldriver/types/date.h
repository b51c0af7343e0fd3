// CKuvDate, an SQL DATE: a Gregorian date of the years 1..9999 as a month count
// (year x 12 + month - 1) and a day.
//
//   text     read as "y-m-d" (signed decimal numbers, blanks before each, whatever follows
//            the day ignored; at most 64 bytes); printed "%04d-%02d-%02d"
//   binary   8 bytes, little-endian u16 words: year, month, day, 0 (zeros when NULL)
//   packet   item 0 the month count, item 1 the day (both when not NULL), end item 1; the
//            short form is the same; reading validates nothing
//
// Conditions: 8711 a field out of range; 8722 a text without three numbers or with refused
// fields (after the inner 8711); 8712 arithmetic reaching a month that lacks the day, or a
// year outside 1..9999; 8732 year-month arithmetic below month count 0; 14235 Assign from
// what cannot be stored; 40971 DiffDayTime with a template other than DAY; 8719 a day count
// that the template's leading precision cannot hold. A failed setter leaves the value; a failed
// operation gives a NULL result.
#pragma once

#include <cstdint>

#include "sqldriver/types/datetime.h"

class CKuvDayTimeInterval;
class CKuvYearMonthInterval;

class CKuvDate : public CKuvDatetime {
  public:
    CKuvDate() = default;
    CKuvDate(const CKuvDate& other) = default;
    CKuvDate* Clone() const override;

    int GetDatetimeCode() const override { return kKuvDate; }
    int GetDisplayLength() const override { return 10; }
    int IsAssignableFrom(const CKuvValue* other) const override;
    // Character strings, DATE, TIMESTAMP of either kind.
    int IsCastableFrom(const CKuvValue* other) const override;
    int GetBinarySize() const override { return 8; }
    int GetBinary(void* destination, int offset, int count) const override;
    // NULL, a character string (its text), DATE, the date part of a TIMESTAMP; else 14235.
    int Assign(const CKuvValue& other) override;
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    // Empty text and 0 when NULL.
    int GetText(char* buffer, int size) const override;
    int GetString(CKuvUcStr& out) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    std::uint16_t GetYear() const override;
    std::uint16_t GetMonth() const override;
    std::uint16_t GetDay() const override;
    std::uint16_t GetHour() const override { return 0; }
    std::uint16_t GetMinute() const override { return 0; }
    double GetSecond() const override { return 0; }

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override { return WriteTo(packet); }
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    // All three fields, validated (8711): 1, or 0 when the raise returns.
    int SetFields(int year, int month, int day);
    // One field, keeping the others; 0 (unchanged) on a NULL value, 8711 out of range.
    int SetYear(int year);
    int SetMonth(int month);
    int SetDay(int day);
    // The null flag and, when not NULL, both fields.
    void CopyValue(const CKuvDate& other);
    // The 8-byte record; 0 for a null record, or (out) a NULL value.
    int GetBinaryRecord(std::uint8_t* record) const;
    int SetBinaryRecord(const std::uint8_t* record);

    std::uint32_t MonthCount() const { return month_count_; }
    std::int32_t DayNumber() const;
    // Stores a month count and day as they are.
    void SetMonthCount(std::uint32_t month_count, std::uint16_t day);

    // DATE +/- interval as a new DATE (the day-time forms drop the part below one day).
    CKuvDate* AddYearMonthInterval(const CKuvYearMonthInterval& interval) const;
    CKuvDate* SubtractYearMonthInterval(const CKuvYearMonthInterval& interval) const;
    CKuvDate* AddDayTimeInterval(const CKuvDayTimeInterval& interval) const;
    CKuvDate* SubtractDayTimeInterval(const CKuvDayTimeInterval& interval) const;
    // DATE - DATE as a copy of the template: months (the days ignored), or days (DAY only).
    CKuvYearMonthInterval* DiffYearMonth(const CKuvDate& other,
                                         const CKuvYearMonthInterval& templ) const;
    CKuvDayTimeInterval* DiffDayTime(const CKuvDate& other, const CKuvDayTimeInterval& templ) const;

    // 1 or 0, comparing (month count, day); 0 when either is NULL.
    int GreaterThan(const CKuvDate& other) const;
    int GreaterOrEqual(const CKuvDate& other) const;
    int Equal(const CKuvDate& other) const;
    int LessOrEqual(const CKuvDate& other) const;
    int LessThan(const CKuvDate& other) const;
    int NotEqual(const CKuvDate& other) const;

  private:
    template <class Rule>
    int Relate(const CKuvDate& other, Rule rule) const;

    std::uint32_t month_count_ = 0;
    std::uint16_t day_ = 0;
};

// The year-month move shared with TIMESTAMP: month count m plus `months`; 8732 below 0, 8712
// when the month lacks the day or the year leaves 1..9999. 1 with *m set, else 0.
int KuvMoveMonthCount(std::uint32_t* m, std::uint16_t day, std::int64_t months);
// The day walk shared with TIMESTAMP: 8712 when it leaves the years 1..9999. 1 or 0.
int KuvMoveDays(std::uint32_t* m, std::uint16_t* day, std::int64_t days);
