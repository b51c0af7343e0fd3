// CKuvTime, an SQL TIME or TIME WITH TIME ZONE, and the time-zone and rounding rules that
// TIMESTAMP shares.
//
// A time is written and read in local time and stored normalised by its displacement (an HOUR
// TO MINUTE(2) interval): stored = local - displacement, brought back into one day. The stored
// seconds lie in 0..86400; 86400 (from a displacement or arithmetic) reads as hour 0. A local
// time that rounds up to 24:00:00 is stored as 00:00:00; the stores that take `next_day` set it
// to 1 then (a TIMESTAMP carries it into its date), else to 0.
// A time may carry a displacement without the WITH TIME ZONE flag: it is then used but not
// printed. Displacements lie within -12:59..+13:00 (8713 otherwise).
//
// Fractional seconds are rounded to the precision p with an exact half rounded down:
// 12:30:00.5 at p = 0 is 12:30:00, 12:30:00.51 is 12:30:01.
//
//   text     "h:m:s[.fraction]" (at most two digits of hour and minute), then optionally a
//            signed "hh:mm" displacement; printed "%02d:%02d:%02d", the fraction with p digits
//            less its trailing zeros, the displacement as "+05:00" when WITH TIME ZONE
//   binary   24 bytes: double local seconds of the minute, i32 displacement sign, hours,
//            minutes, u16 hour, u16 minute (zeros when NULL)
//   packet   item 0 the precision (type 3, unless 0), 1 the flag (type 3, when set), 2 the
//            stored seconds followed by the displacement's block (when not NULL), end item 2;
//            the short form writes item 2 and the end item; reading the full form, absent
//            items mean precision 0 and no time zone, while the short form keeps both
//
// Conditions: 8711 a field out of range; 8722 a text without hour, minute and seconds or with
// refused fields; 8713 a displacement out of range; 14091 a displacement that is not HOUR TO
// MINUTE; 14235 Assign from what cannot be stored; 40971 TIME +/- an interval with a DAY field;
// 8705 (a warning) a text longer than the caller's buffer.
#pragma once

#include <cstdint>

#include "sqldriver/types/datetime.h"
#include "sqldriver/types/day_time_interval.h"

// Local seconds to stored ones, and back; a NULL displacement changes nothing.
double KuvApplyTimeZone(const CKuvDayTimeInterval& displacement, double local);
double KuvRemoveTimeZone(const CKuvDayTimeInterval& displacement, double stored);
// s rounded to p fractional digits, an exact half rounded down.
double KuvRoundSeconds(double s, int p);
// 1 when the displacement is a non-NULL HOUR TO MINUTE within -12:59..+13:00.
int KuvIsValidDisplacement(const CKuvDayTimeInterval& displacement);

class CKuvTime : public CKuvDatetime {
  public:
    // A NULL time without time zone and a NULL displacement; a precision above 6 gives 6.
    explicit CKuvTime(int precision = 0);
    // WITH TIME ZONE; the displacement is taken when it is valid, else it stays NULL.
    explicit CKuvTime(const CKuvDayTimeInterval& displacement);
    CKuvTime(int precision, const CKuvDayTimeInterval& displacement);
    CKuvTime(const CKuvTime& other) = default;
    CKuvTime* Clone() const override;

    int GetDatetimeCode() const override { return with_zone_ ? kKuvTimeWithZone : kKuvTime; }
    int GetTimePrecision() const override { return precision_; }
    int GetDisplayLength() const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    int IsCastableFrom(const CKuvValue* other) const override;
    int GetBinarySize() const override { return 24; }
    int GetBinary(void* destination, int offset, int count) const override;
    // NULL, a character string, TIME of either kind, the time part of a TIMESTAMP; else 14235.
    int Assign(const CKuvValue& other) override;
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    int GetText(char* buffer, int size) const override;
    int GetString(CKuvUcStr& out) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    std::uint16_t GetYear() const override { return 0; }
    std::uint16_t GetMonth() const override { return 0; }
    std::uint16_t GetDay() const override { return 0; }
    std::uint16_t GetHour() const override;
    std::uint16_t GetMinute() const override;
    double GetSecond() const override;

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override;

    // The local time; 8711 out of range.
    int SetFields(int hour, int minute, double seconds, int* next_day = nullptr);
    // SetText, telling through `next_day` whether the time rounded up into the next day.
    int SetTextCarrying(const char* text, int length, int* next_day);
    // One field of the local time, keeping the others; 8711 out of range, 0 on a NULL value.
    int SetHour(int hour);
    int SetMinute(int minute);
    int SetSecond(double seconds);
    void SetWithTimeZone(int flag) { with_zone_ = flag == 1; }
    // Makes this a NULL time of `other`'s type (precision and time zone).
    void TakeNullType(const CKuvTime& other);
    // Replaces the displacement, keeping the local time; 0 for a NULL one, 14091 for one that
    // is not HOUR TO MINUTE, 8713 for one out of range.
    int SetTimeZone(const CKuvDayTimeInterval& displacement);
    const CKuvDayTimeInterval& GetTimeZone() const { return zone_; }
    // The null flag, the seconds (rounded to this precision) and the displacement; the
    // WITH TIME ZONE flag of this value stays.
    void CopyValue(const CKuvTime& other, int* next_day = nullptr);
    int GetBinaryRecord(std::uint8_t* record) const;
    int SetBinaryRecord(const std::uint8_t* record);

    double StoredSeconds() const { return seconds_; }
    double LocalSeconds() const { return KuvRemoveTimeZone(zone_, seconds_); }
    // Stores already normalised seconds as they are (arithmetic results are not rounded).
    void SetStoredSeconds(double seconds);

    // TIME +/- a day-time interval without a DAY field, as TIME(6) without time zone.
    CKuvTime* AddInterval(const CKuvDayTimeInterval& interval) const;
    CKuvTime* SubtractInterval(const CKuvDayTimeInterval& interval) const;
    // TIME - TIME: a copy of the template holding the signed difference of the stored seconds.
    CKuvDayTimeInterval* Diff(const CKuvTime& other, const CKuvDayTimeInterval& templ) const;

    // Stored seconds compared within half a unit of the larger precision; 0 when NULL.
    int GreaterThan(const CKuvTime& other) const;
    int GreaterOrEqual(const CKuvTime& other) const;
    int Equal(const CKuvTime& other) const;
    int LessOrEqual(const CKuvTime& other) const;
    int LessThan(const CKuvTime& other) const;
    int NotEqual(const CKuvTime& other) const;

  private:
    // Stores local seconds through the displacement, rounded to the precision.
    void StoreLocal(double local, int* next_day = nullptr);
    template <class Rule>
    int Relate(const CKuvTime& other, Rule rule) const;

    std::uint16_t precision_;
    double seconds_ = 0;
    bool with_zone_ = false;
    CKuvDayTimeInterval zone_{kKuvHourToMinute, 2};
};
