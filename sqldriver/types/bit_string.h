// CKuvBitString, the value of BIT and BIT VARYING (type codes 14 and 15): bits packed into
// bytes on the driver's heap, the first bit in the most significant bit of the first byte, the
// bits beyond the actual length zero.
//
// Declared lengths are 1 to 2048 (the length constructor keeps at most 2048). A store of k bits
// needs ceil(k / 8) bytes: written in place when the buffer is large enough, else into a new
// buffer of exactly that size (the old one is freed only once the new one exists). Stores of
// more bits than the declared length keep the declared length and record 8705.
//
// Texts: SetText and GetText are hexadecimal digits (high nibble first; an odd last digit is
// a high nibble); the literal is X'...'. A character value converts by taking each 16-bit
// character, in memory order (low byte first), as 16 bits.
//
// Packet items, ended by 0xFFFF holding 14:
//   0 long declared (not 1)   1 short varying flag (not 0)   2 long actual bits   3 long
//   capacity   4 bytes: the first min(actual / 8 + 1, capacity) bytes of the buffer
// Items 2 to 4 only for a value that is not NULL; the short form carries items 2 to 4. A value
// without item 4 is read as NULL. A packet whose actual length exceeds 8 x its capacity, or
// whose capacity exceeds what any value holds, raises 40972.
#pragma once

#include <cstdint>

#include "sqldriver/types/number.h"
#include "sqldriver/types/value.h"

inline constexpr std::uint32_t kKuvMaxBitLength = 2048;

class CKuvBitString : public CKuvValue {
  public:
    CKuvBitString() = default;
    explicit CKuvBitString(std::uint32_t length);
    // The declared length, the other's bits (in a buffer exactly their size), the flag.
    CKuvBitString(const CKuvBitString& other);
    ~CKuvBitString() override;

    CKuvBitString* Clone() const override { return new CKuvBitString(*this); }
    // Frees the buffer (the capacity becomes 0) and deletes the attached object.
    void Clear() override;

    int GetTypeCode() const override;
    int GetLength() const override { return static_cast<int>(declared_); }
    int GetDisplayLength() const override;
    int IsBitString() const override { return 1; }
    int IsComparableWith(const CKuvValue* other) const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    int IsCastableFrom(const CKuvValue* other) const override;
    // With a bit string: BIT of the summed lengths (at most 2048), VARYING when either is.
    CKuvValue* ConcatResultType(const CKuvValue* other) const override;
    int GetBinary(void* destination, int offset, int count) const override;
    int GetBinarySize() const override { return static_cast<int>(capacity_); }

    int SetBits(const std::uint8_t* source, int bits, int* stored) override;
    int SetText(const char* text, int length) override;
    // From a bit string or a character string; anything else raises 14235.
    int Assign(const CKuvValue& other) override;
    // At most `capacity` bits (8705 when cut); 1 and *copied 0 without a buffer.
    int GetBits(std::uint8_t* destination, int capacity, int* copied) const override;
    int GetText(char* buffer, int size) const override;
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;
    std::uint32_t WriteTo2(CKuvPacket& packet) override;
    // Reads either form: the full form's absent items mean the defaults, the short form keeps
    // the type held before.
    int ReadFrom2(CKuvPacket& packet) override;

    void SetVarying() { varying_ = 1; }
    int GetActualLength() const { return static_cast<int>(actual_); }

    // A NULL source frees the buffer and makes this NULL; else SetBits of its bits.
    int AssignBits(const CKuvBitString& other);
    // The leading hexadecimal digits (at most `length` characters; the first other character
    // ends them); *digits receives their number.
    int SetHex(const char* text, int length, int* digits);
    int SetHexString(const CKuvUcStr& text);
    // The same with the binary digits "0" and "1".
    int SetBinaryDigits(const char* text, int length, int* digits);
    int SetBinaryDigitsString(const CKuvUcStr& text);
    // The digits and a zero byte in `buffer` of `size` bytes, cut to size - 1 digits with 8705;
    // *digits receives the digits written. 0 for NULL; an empty text without a buffer.
    int GetHex(char* buffer, int size, int* digits) const;
    int GetHexString(CKuvUcStr& out) const;
    int GetBinaryDigits(char* buffer, int size, int* digits) const;
    int GetBinaryDigitsString(CKuvUcStr& out) const;

    // SUBSTRING(this FROM start FOR length), start >= 1, length >= 0; answers `result`, another
    // object than this one.
    CKuvBitString& Substring(CKuvBitString& result, int start, int length) const;
    CKuvBitString& SubstringFrom(CKuvBitString& result, int start) const;
    // this || other into `result`, which gets declared length 1 and all a + b bits.
    CKuvBitString& Concat(CKuvBitString& result, const CKuvBitString& other) const;

    // Byte-wise unsigned comparison; on equal leading bytes the longer string is greater.
    int GreaterThan(const CKuvBitString& other) const { return Relate(kKuvGreater, other); }
    int GreaterOrEqual(const CKuvBitString& other) const {
        return Relate(kKuvGreaterOrEqual, other);
    }
    int Equal(const CKuvBitString& other) const { return Relate(kKuvEqual, other); }
    int LessOrEqual(const CKuvBitString& other) const { return Relate(kKuvLessOrEqual, other); }
    int LessThan(const CKuvBitString& other) const { return Relate(kKuvLess, other); }
    int NotEqual(const CKuvBitString& other) const { return Relate(kKuvNotEqual, other); }
    // this `relation` other; 0 when either is NULL.
    int Relate(EKuvRelation relation, const CKuvBitString& other) const;

  private:
    // Makes room for `bits` bits under the buffer rule; returns the buffer.
    std::uint8_t* Reserve(std::uint32_t bits);
    // Stores `bits` bits from `source`, which may be this value's own buffer.
    int StoreBits(const std::uint8_t* source, std::uint32_t bits);
    // Reads digits of `bits_per_digit` bits each.
    int SetDigits(const char* text, int length, int* digits, int bits_per_digit);
    int GetDigits(char* buffer, int size, int* digits, int bits_per_digit) const;
    CKuvUcStr DigitString(int bits_per_digit) const;
    void FreeBuffer();
    // The sign of this compared with other; false when either is NULL.
    bool Compare(const CKuvBitString& other, int* sign) const;
    std::uint32_t Write(CKuvPacket& packet, bool full) const;

    std::uint32_t declared_ = 1;
    std::uint32_t actual_ = 0;
    std::uint32_t capacity_ = 0;  // bytes of data_
    std::uint8_t* data_ = nullptr;
    std::uint16_t varying_ = 0;
};
