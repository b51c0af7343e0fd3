// CKuvYearMonthInterval, an interval of the qualifiers YEAR, MONTH and YEAR TO MONTH: a number of
// months, never negative, and the sign flag.
//
// Fields: years = magnitude / 12 (YEAR, YEAR TO MONTH); months = the magnitude (MONTH) or
// magnitude mod 12 (YEAR TO MONTH). Text: "y", "m" or "y-m" with the leading field zero-padded
// to the leading precision (YEAR TO MONTH 42 months: "0003-06"), "-" before a negative value.
// Reading "y-m" takes the sign from y; the months are not limited to 0..11 ('1-15' is 27).
// A second number in the text of YEAR or MONTH is combined the same way ('5-3' is 63 years
// for YEAR, 63 months for MONTH).
//
// Read as a number (GetLong, GetShort, and by the numeric classes), YEAR and MONTH give their
// signed months: INTERVAL -'2' YEAR is -24.
//
// Conditions: 8722 text without a number, one number for YEAR TO MONTH, a negative month;
// 8719 a leading field of 10^p or more, a conversion beyond the target, a product beyond
// 2147483647 months or the MONTH(6) limit; 8718 a YEAR TO MONTH month above 11; 8716 division
// by 0; 14235 Assign from what cannot be stored; 40971 SetLong on YEAR TO MONTH, SetYears on
// MONTH, SetMonths on YEAR. A refused text or setter leaves the value as it was.
#pragma once

#include <cstdint>

#include "sqldriver/types/interval.h"

class CKuvYearMonthInterval : public CKuvInterval {
  public:
    CKuvYearMonthInterval() = default;
    // The code is stored as given.
    explicit CKuvYearMonthInterval(int code, int leading = 4) : CKuvInterval(code, leading) {}
    CKuvYearMonthInterval(const CKuvYearMonthInterval& other) = default;
    CKuvYearMonthInterval* Clone() const override;

    // Accepts 1, 2, 7; any other code gives 0 and changes nothing.
    int SetIntervalCode(int code) override;
    // Year-month intervals, character strings, numbers for YEAR and MONTH.
    int IsCastableFrom(const CKuvValue* other) const override;
    // YEAR, MONTH: i sign, i field (8 bytes); YEAR TO MONTH: i sign, i years, i months (12);
    // little-endian signed 32-bit words; a NULL value gives zeros.
    int GetBinarySize() const override;
    int GetBinary(void* destination, int offset, int count) const override;

    // NULL; a number (not into YEAR TO MONTH) through its AsLong; another year-month interval
    // (the conversion below); a character string; else 14235.
    int Assign(const CKuvValue& other) override;
    // Conversion into this qualifier: 8719 when other's magnitude reaches 10^p months (MONTH)
    // or 12 x 10^p months; YEAR keeps whole years.
    int Assign(const CKuvYearMonthInterval& other);
    int SetLong(std::int32_t value) override;
    int SetShort(std::int16_t value) override { return SetLong(value); }
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    // "-" when negative, then the fields; 1 when the whole text fitted; NULL leaves the buffer.
    int GetText(char* buffer, int size) const override;
    int GetString(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;
    // YEAR and MONTH: the signed months; 0 for YEAR TO MONTH and NULL.
    int GetLong(std::int32_t* out) const override;
    int GetShort(std::int16_t* out) const override;

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    int SetFields(int negative, std::uint32_t years, std::uint32_t months);
    int SetYears(std::uint32_t n);
    int SetMonths(std::uint32_t n);
    int GetYears(std::uint32_t* out) const;
    int GetMonths(std::uint32_t* out) const;
    int GetFields(int* negative, std::uint32_t* years, std::uint32_t* months) const;
    void FormatFields(char* buffer, int size) const;

    std::uint32_t Magnitude() const { return magnitude_; }
    // The months with the sign.
    std::int64_t SignedMonths() const { return negative_ ? -std::int64_t{magnitude_} : magnitude_; }

    // this +/- other, this x n, this / n (integer division) as MONTH(6); NULL when an operand
    // is. The number forms read a product's factor and a quotient's divisor with AsDouble
    // (a real quotient truncated toward zero), NULL for a NULL number.
    CKuvYearMonthInterval* Add(const CKuvYearMonthInterval& other) const;
    CKuvYearMonthInterval* Subtract(const CKuvYearMonthInterval& other) const;
    CKuvYearMonthInterval* Multiply(std::int32_t n) const;
    CKuvYearMonthInterval* Divide(std::int32_t n) const;
    CKuvYearMonthInterval* Multiply(const CKuvNumber& n) const;
    CKuvYearMonthInterval* Divide(const CKuvNumber& n) const;
    void Negate();

    // Exact comparisons of the signed months; 0 when either is NULL.
    int GreaterThan(const CKuvYearMonthInterval& other) const;
    int GreaterOrEqual(const CKuvYearMonthInterval& other) const;
    int Equal(const CKuvYearMonthInterval& other) const;
    int LessOrEqual(const CKuvYearMonthInterval& other) const;
    int LessThan(const CKuvYearMonthInterval& other) const;
    int NotEqual(const CKuvYearMonthInterval& other) const;

    // Stores sign and months as given, whatever the qualifier (no check); clears NULL; 1.
    int Store(int negative, std::uint32_t magnitude);

  private:
    int Record(std::uint8_t* record) const;
    // The MONTH(6) result of a product or quotient already computed as x.
    static CKuvYearMonthInterval* MonthsResult(double x);
    template <class Rule>
    int Relate(const CKuvYearMonthInterval& other, Rule rule) const;

    std::uint32_t magnitude_ = 0;
};
