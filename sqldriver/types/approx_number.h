// CKuvApproxNumber, the base of the approximate numbers DOUBLE PRECISION, REAL and FLOAT: a
// 64-bit IEEE double (never narrowed) that every relation compares exactly, without tolerance.
//
//   texts     GetText: the value's sixteen significant digits in KuvFormatApproxDigits' layout
//             (at most 23 characters), cut to size - 1; GetString and GetLiteral keep at most
//             31; a NULL value gives an empty text and 0 ("null" from GetLiteral); an infinite
//             or not-a-number value raises 8707 instead of printing
//   text in   SetText (64 bytes, blanks may follow) and SetString (white space may follow);
//             8722 otherwise, the value unchanged
//   integers  GetLong and AsLong beyond 2147483647, GetShort beyond 32767, raise 8707 (the
//             test is made before truncation: 32767.5 fails)
//   packet    item 0 (double) unless NULL, the class's attribute items, end item the type
//             code; the short form has item 0 and the end item
//   binary    the 8 bytes of the double, little-endian; the null flag is not consulted
// Arithmetic is plain IEEE arithmetic; nothing checks for overflow.
#pragma once

#include "sqldriver/types/number.h"

class CKuvApproxNumber : public CKuvNumber {
  public:
    int IsApproxNumeric() const override { return 1; }
    int GetDisplayLength() const override { return 25; }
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
    int SetDouble(double value) override;
    int GetString(CKuvUcStr& out) const override;
    int GetText(char* buffer, int size) const override;
    int GetShort(std::int16_t* out) const override;
    int GetLong(std::int32_t* out) const override;
    int GetDouble(double* out) const override;
    int GetLiteral(CKuvUcStr& out) const override;
    std::int32_t AsLong() const override;
    double AsDouble() const override { return IsNull() ? 0.0 : value_; }
    void Increment(int delta) override;
    void Negate() override;

    int RelateValue(EKuvRelation relation, const CKuvNumber& y, bool tolerance) const override;
    int RelateNumber(EKuvRelation relation, double y, bool tolerance) const override;

  protected:
    CKuvApproxNumber(std::uint32_t precision) : CKuvNumber(precision, 0) {}
    CKuvApproxNumber(const CKuvApproxNumber& other) = default;

    // The class's type attributes in the full form: written behind item 0, and read for an id
    // other than 0 (answering 1 when the id was one of them).
    virtual void PutAttributes(CKuvPacket& packet);
    virtual int ReadAttribute(std::uint16_t id, CKuvPacket& packet);

    double value_ = 0.0;
};
