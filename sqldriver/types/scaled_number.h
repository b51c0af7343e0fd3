// CKuvScaledNumber, what NUMERIC(p,s) and DECIMAL(p,s) share: a double truncated toward zero
// to the scale whenever it is stored, precision 0..32 (default 12) and scale 0..precision
// (default 0).
//
// The two classes differ in their store rule (SetDouble: NUMERIC also refuses a magnitude of
// 10^(p - s) or more with 8707 and is NULL afterwards), their layout of the text, their type
// code and name. Every setter ends in SetDouble; a value that is not finite raises 8707.
//
//   texts     GetText: the digits of the value in the class's layout, at most size - 1
//             characters; GetString and GetLiteral keep at most 31; a NULL value gives an
//             empty text and 0 ("null" from GetLiteral)
//   text in   SetText (64 bytes, blanks may follow) and SetString (white space may follow);
//             8722 for anything else
//   integers  GetLong/AsLong beyond 2147483647 and GetShort beyond 32767 raise 8707; both
//             truncate toward zero
//   packet    item 0 (double) the value unless NULL, item 1 the precision unless 12, item 2
//             the scale unless 0, end item the type code; the short form has item 0 alone.
//             ReadFrom stores the value as it comes; a precision above 32 or a scale above the
//             precision raises 40972 and is bounded as the constructors bound it
//   binary    the 8 bytes of the double, little-endian
#pragma once

#include "sqldriver/types/number.h"
#include "sqldriver/types/number_text.h"

// x cut toward zero after `scale` decimals of the digits it prints as (the shortest text that
// reads back as x), so 0.29 at scale 2 stays 0.29 although its double lies just below it;
// 999.999 at scale 2 gives 999.99. A magnitude of 2^53 or more has no fraction to cut.
double KuvTruncateToScale(double x, int scale);

class CKuvScaledNumber : public CKuvExactNumber {
  public:
    int GetDisplayLength() const override { return GetPrecision() + 2; }
    int GetBinary(void* destination, int offset, int count) const override;
    int GetBinarySize() const override { return 8; }

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    int Assign(const CKuvValue& other) override;
    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    int SetShort(std::int16_t value) override { return SetDouble(value); }
    int SetLong(std::int32_t value) override { return SetDouble(value); }
    int GetString(CKuvUcStr& out) const override;
    int GetText(char* buffer, int size) const override;
    int GetShort(std::int16_t* out) const override;
    int GetLong(std::int32_t* out) const override;
    int GetDouble(double* out) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;
    std::int32_t AsLong() const override;
    double AsDouble() const override { return IsNull() ? 0.0 : value_; }
    void Increment(int delta) override;  // unchecked, untruncated
    void Negate() override;

  protected:
    CKuvScaledNumber(std::uint32_t precision, std::uint32_t scale);
    CKuvScaledNumber(const CKuvScaledNumber& other) = default;

    // Stores x truncated to the scale; 8707 for a value that is not finite.
    int StoreTruncated(double x);
    // The type word ("NUMERIC") and the layout of the digits.
    virtual const char* TypeWord() const = 0;
    virtual void Format(const KuvDigits& digits, char* text) const = 0;

    double value_ = 0.0;

  private:
    // WriteTo's items; the short form leaves out the type attributes.
    std::uint32_t Write(CKuvPacket& packet, bool attributes);
};
