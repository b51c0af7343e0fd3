// CKuvBinaryInteger<V>, what SMALLINT (V = int16) and INTEGER (V = int32) share: a binary
// integer of scale 0 whose checked range is symmetric, -max..max (so -32768 and -2147483648
// are refused by every checked store, though SetShort and SetLong of the own width store them).
//
//   SetDouble  the double store: a magnitude above max raises 8707, else truncation toward zero
//   SetText, SetString   read as for NUMERIC (8722 for anything but blanks or white space after
//              the number), then the double store
//   GetText    the value in decimal, at most size - 1 characters; empty and 0 when NULL
//   Increment, Negate    raise 8707 where the result leaves the full range of V
//   packet     item 0 (type 3 for 16 bits, 7 for 32) unless NULL, end item the type code; the
//              short form is the same
//   binary     the V bytes, little-endian
// A refused store leaves value and null flag as they were.
#pragma once

#include <cstdint>
#include <limits>

#include "sqldriver/types/number.h"

template <class V>
class CKuvBinaryInteger : public CKuvExactNumber {
  public:
    int GetDisplayLength() const override { return GetPrecision(); }
    int GetBinary(void* destination, int offset, int count) const override;
    int GetBinarySize() const override { return sizeof(V); }

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override { return WriteTo(packet); }
    int ReadFrom2(CKuvPacket& packet) override { return ReadFrom(packet); }

    int SetString(const CKuvUcStr& text) override;
    int SetText(const char* text, int length) override;
    int SetDouble(double value) override;
    int GetString(CKuvUcStr& out) const override;
    int GetText(char* buffer, int size) const override;
    int GetLong(std::int32_t* out) const override;
    int GetDouble(double* out) const override;
    int GetLiteral(CKuvUcStr& out) const override;
    void Increment(int delta) override;
    void Negate() override;

    // The largest magnitude a checked store accepts.
    static constexpr V kMax = std::numeric_limits<V>::max();

  protected:
    CKuvBinaryInteger(std::uint32_t precision) : CKuvExactNumber(precision, 0) {}
    CKuvBinaryInteger(const CKuvBinaryInteger& other) = default;

    // Stores v and clears the null flag; answers 1.
    int Store(V v);

    V value_ = 0;
};

extern template class CKuvBinaryInteger<std::int16_t>;
extern template class CKuvBinaryInteger<std::int32_t>;
