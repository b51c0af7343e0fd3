// CKuvDayTimeInterval, an interval of the day-time qualifiers (DAY ... SECOND and their ranges):
// a magnitude in seconds with its fraction, never negative, and the sign flag.
//
// Fields derived from the magnitude M (s = M in whole seconds):
//   days     s / 86400                        DAY, DAY TO HOUR/MINUTE/SECOND
//   hours    s / 3600 (leading), else (s mod 86400) / 3600
//   minutes  s / 60 (leading), else (s mod 3600) / 60
//   seconds  M (SECOND), else (s mod 60) + fraction of M
//
// Text: the fields from the leading one, the leading one zero-padded to the leading precision;
// a fraction is printed with the fractional precision and its trailing zeros removed (the point
// stays). DAY TO SECOND(1) of 1 day 02:03:04.5 prints "0001 02:03:04.5", SECOND(2,3) of 5
// prints "05.". Reading takes "days hours:minutes:seconds" from the leading field on; the first
// field carries the sign.
//
// Conditions: 8722 text without a field; 14086 too few fields, or a negative one after the
// first; 8719 a leading field of 10^p or more, scaling beyond KuvDayTimeLimit; 8718 a
// non-leading hour above 23, minute above 59 or seconds outside 0..59; 8716 division by 0;
// 8709 SetShort/SetLong on a multi-field qualifier; 14235 Assign from what cannot be stored;
// 40971 a year-month code given to a constructor, a setter of a field the qualifier lacks.
// A refused text or setter leaves the value as it was.
#pragma once

#include <cstdint>

#include "sqldriver/types/interval.h"

class CKuvNumber;

class CKuvDayTimeInterval : public CKuvInterval {
  public:
    CKuvDayTimeInterval() = default;
    // A year-month code raises 40971 and leaves code 0.
    explicit CKuvDayTimeInterval(int code, int leading = 4, int fractional = 0);
    CKuvDayTimeInterval(const CKuvDayTimeInterval& other) = default;
    CKuvDayTimeInterval* Clone() const override;

    // Refuses the year-month codes (0, nothing raised).
    int SetIntervalCode(int code) override;
    // Day-time intervals, character strings, and numbers for the single fields DAY..SECOND.
    int IsCastableFrom(const CKuvValue* other) const override;
    // The binary records (little-endian; i a signed 32-bit word, d a double):
    //   DAY, HOUR, MINUTE: i sign, i field          DAY TO HOUR, HOUR TO MINUTE: i sign, i, i
    //   SECOND: d seconds, i sign, 4 zero bytes      DAY TO MINUTE: i sign, i days, i h, i min
    //   DAY TO SECOND: d s, i sign, i days, i h, i min   HOUR TO SECOND: d s, i sign, i h, i min, 0
    //   MINUTE TO SECOND: d s, i sign, i min
    // A NULL value gives a record of zeros.
    int GetBinarySize() const override;
    int GetBinary(void* destination, int offset, int count) const override;

    // NULL, a number into a single field (its AsDouble, sign from it), another day-time
    // interval (the conversion below), a character string (its text); else 14235.
    int Assign(const CKuvValue& other) override;
    // Conversion into this qualifier: 8719 (KuvRaise) when other's magnitude in this leading
    // field's unit is 10^p or more; else the magnitude cut to this qualifier's last field.
    int Assign(const CKuvDayTimeInterval& other);
    int SetShort(std::int16_t value) override { return SetFieldValue(value); }
    int SetLong(std::int32_t value) override { return SetFieldValue(value); }
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    // "-" when negative, then FormatFields; 1 when the whole text fitted; NULL leaves the
    // buffer and answers 0.
    int GetText(char* buffer, int size) const override;
    int GetString(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;
    // The field of DAY, HOUR or MINUTE, negated when negative; 0 for other codes and NULL.
    int GetLong(std::int32_t* out) const override;
    int GetShort(std::int16_t* out) const override;

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    // The whole value from the qualifier's fields (others ignored); 0 for code 0 and the
    // year-month codes.
    int SetFields(int negative, std::uint32_t days, std::uint32_t hours, std::uint32_t minutes,
                  double seconds);
    // One field, keeping the others in whole seconds; the sign is kept.
    int SetDays(std::uint32_t n);
    int SetHours(std::uint32_t n);
    int SetMinutes(std::uint32_t n);
    int SetSeconds(double s);
    // One field; 0 when NULL or the qualifier lacks it.
    int GetDays(std::uint32_t* out) const;
    int GetHours(std::uint32_t* out) const;
    int GetMinutes(std::uint32_t* out) const;
    int GetSeconds(double* out) const;
    // All fields at once (those the qualifier lacks are 0); 0 when NULL.
    int GetFields(int* negative, std::uint32_t* days, std::uint32_t* hours, std::uint32_t* minutes,
                  double* seconds) const;
    // A single-field value from a number in its field's unit; 8709 (KuvRaise) for other codes;
    // a field of 10^p or more records 8719 and the value is set all the same.
    int SetFieldValue(double x);
    // The value from a magnitude in seconds, whose leading field must stay below 10^p (8719).
    int SetMagnitude(int negative, double seconds);
    // The value from signed seconds; beyond KuvDayTimeLimit records 8719 and sets all the same.
    int SetTotalSeconds(double x);
    // The unsigned field text (at most size - 1 characters).
    void FormatFields(char* buffer, int size) const;

    double Magnitude() const { return magnitude_; }
    // The magnitude with the sign.
    double SignedSeconds() const { return negative_ ? -magnitude_ : magnitude_; }

    // this +/- other as DAY(6) TO SECOND(8), NULL when an operand is.
    CKuvDayTimeInterval* Add(const CKuvDayTimeInterval& other) const;
    CKuvDayTimeInterval* Subtract(const CKuvDayTimeInterval& other) const;
    // A copy scaled by KuvScaleInterval or KuvDivideInterval; the number forms take AsDouble
    // and give NULL for a NULL number.
    CKuvDayTimeInterval* Multiply(std::int32_t n) const;
    CKuvDayTimeInterval* Divide(std::int32_t n) const;
    CKuvDayTimeInterval* Multiply(const CKuvNumber& n) const;
    CKuvDayTimeInterval* Divide(const CKuvNumber& n) const;
    void Negate() { negative_ = negative_ ? 0 : 1; }

    // -1, 0, 1: equal within half a unit of the larger fractional precision.
    int Compare(const CKuvDayTimeInterval& other) const;
    // 1 or 0; 0 when either is NULL.
    int GreaterThan(const CKuvDayTimeInterval& other) const;
    int GreaterOrEqual(const CKuvDayTimeInterval& other) const;
    int Equal(const CKuvDayTimeInterval& other) const;
    int LessOrEqual(const CKuvDayTimeInterval& other) const;
    int LessThan(const CKuvDayTimeInterval& other) const;
    int NotEqual(const CKuvDayTimeInterval& other) const;

    // Scaling in place, for KuvScaleInterval: the magnitude, qualifier DAY(6) TO SECOND(8).
    void StoreScaled(double magnitude, int negative);

  private:
    // The binary record of the code into `record` (24 bytes at most); its size.
    int Record(std::uint8_t* record) const;
    // The magnitude from fields, as SetFields would store them, and its checks: 0 on refusal.
    int Store(int negative, double magnitude);
    template <class Rule>
    int Relate(const CKuvDayTimeInterval& other, Rule rule) const;

    double magnitude_ = 0;
};

// In place: multiply or divide by x (nothing on a NULL interval). The magnitude becomes
// M x |x|, floored when the fractional precision is 0, the qualifier DAY(6) TO SECOND(8), the
// sign negative when exactly one of x and the old sign is (0 for a zero result). 8719 beyond
// KuvDayTimeLimit (unchanged); 8716 (KuvRaise) for a zero divisor.
void KuvScaleInterval(CKuvDayTimeInterval& interval, double x);
void KuvDivideInterval(CKuvDayTimeInterval& interval, double x);
