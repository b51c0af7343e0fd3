// CKuvValue, the abstract root of every SQL value class, and the type codes.
//
// A value object holds one SQL value of one data type with that type's attributes and its NULL
// state; the same objects serve as type descriptors (a column, a literal, a result type), whose
// contents may be NULL.
//
// Conventions every family keeps:
//   - a value is NULL from construction until a setter, Assign or ReadFrom stores a value;
//   - setters answer 1 when they stored, 0 when the conversion is not defined for the family;
//     getters answer 0 for a NULL value or an undefined conversion; failures raise
//     (KuvRaiseError) and warnings are recorded (KuvWarn);
//   - GetLiteral writes "null" for a NULL value and answers 0;
//   - comparisons with a NULL operand answer 0, operations with one give a NULL result;
//   - the result-type operations answer a new value owned by the caller, or null when the
//     operation is not defined for the two types;
//   - packet blocks: the value's own items (ids from 0, each only when it differs from the
//     class's default), ended by an item 0xFFFF of type 7 holding the family's base type code;
//     the full form (WriteTo/ReadFrom) carries type attributes and data, the short form
//     (WriteTo2/ReadFrom2) data only; ReadFrom starts by making the value NULL, skips ids it
//     does not know and clears the null flag only at the item that carries the data; a read
//     that raises leaves the value NULL with the type it held before, never half-read
//     (KuvReadOrRestore).
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/raise.h"

class CKuvUcStr;

// ISO 9075 descriptor-area type codes (positive) and the driver's own (negative).
enum EKuvTypeCode : std::int32_t {
    kKuvTypeRow = -2,
    kKuvTypeNamedBinary = -1,
    kKuvTypeCharacter = 1,
    kKuvTypeNumeric = 2,
    kKuvTypeDecimal = 3,
    kKuvTypeInteger = 4,
    kKuvTypeSmallint = 5,
    kKuvTypeFloat = 6,
    kKuvTypeReal = 7,
    kKuvTypeDouble = 8,
    kKuvTypeDatetime = 9,
    kKuvTypeInterval = 10,
    kKuvTypeCharacterVarying = 12,
    kKuvTypeBit = 14,
    kKuvTypeBitVarying = 15,
};

// Sub-codes of type 9.
enum EKuvDatetimeCode : std::int32_t {
    kKuvDate = 1,
    kKuvTime = 2,
    kKuvTimestamp = 3,
    kKuvTimeWithZone = 4,
    kKuvTimestampWithZone = 5,
};

// Sub-codes of type 10 (the interval qualifiers).
enum EKuvIntervalCode : std::int32_t {
    kKuvYear = 1,
    kKuvMonth = 2,
    kKuvDay = 3,
    kKuvHour = 4,
    kKuvMinute = 5,
    kKuvSecond = 6,
    kKuvYearToMonth = 7,
    kKuvDayToHour = 8,
    kKuvDayToMinute = 9,
    kKuvDayToSecond = 10,
    kKuvHourToMinute = 11,
    kKuvHourToSecond = 12,
    kKuvMinuteToSecond = 13,
};

// The size of the text buffer through which the base Assign and ConvertTo pass a value.
inline constexpr int kKuvValueTextSize = 260;

class CKuvValue : public CKuvObject {
  public:
    CKuvValue() = default;
    // Copies the null flag and gives the copy a Clone of the attached object.
    CKuvValue(const CKuvValue& other);
    CKuvValue& operator=(const CKuvValue&) = delete;
    ~CKuvValue() override;  // deletes the attached object

    CKuvValue* Clone() const override = 0;
    // Deletes the attached object; the null flag stays as it is.
    void Clear() override;

    // Type inquiries; the base answers 0 unless marked pure.
    virtual int GetTypeCode() const = 0;
    virtual int GetDatetimeCode() const;
    virtual int GetIntervalCode() const;
    virtual int GetExtensionCode() const;
    virtual int GetLength() const;
    virtual int GetPrecision() const;
    virtual int GetScale() const;
    virtual int GetTimePrecision() const;
    virtual int GetTimestampPrecision() const;
    virtual int GetLeadingPrecision() const;
    virtual int GetFractionalPrecision() const;
    virtual int GetDisplayLength() const;  // characters of the text form
    // 1 exactly for the classes of CKuvNumber and of CKuvCharString (KuvOperandAs relies on it).
    virtual int IsNumeric() const;
    virtual int IsExactNumeric() const;
    virtual int IsApproxNumeric() const;
    virtual int IsCharString() const;
    virtual int IsBitString() const;
    virtual int IsDatetime() const;
    virtual int IsInterval() const;
    virtual int IsYearMonthInterval() const;
    virtual int IsDayTimeInterval() const;
    virtual int IsExtensionType() const;

    // SQL-92 rules of comparison, store assignment and CAST: 1 or 0 (0 for a null other).
    virtual int IsComparableWith(const CKuvValue* other) const;
    virtual int IsAssignableFrom(const CKuvValue* other) const;
    virtual int IsCastableFrom(const CKuvValue* other) const;

    // A new value of the result's type (caller owns it), or null; the base answers null.
    virtual CKuvValue* AddResultType(const CKuvValue* other) const;
    virtual CKuvValue* SubtractResultType(const CKuvValue* other) const;
    virtual CKuvValue* MultiplyResultType(const CKuvValue* other) const;
    virtual CKuvValue* DivideResultType(const CKuvValue* other) const;
    virtual CKuvValue* ConcatResultType(const CKuvValue* other) const;

    // Copies at most `count` bytes of the binary form from byte `offset`; answers the bytes
    // copied (0 for a null destination, a count not positive or an offset at or past the end).
    virtual int GetBinary(void* destination, int offset, int count) const;
    virtual int GetBinarySize() const;

    virtual int SetNull();
    virtual int IsNull() const;

    // Setters: store the converted argument and clear the null flag.
    // SetUcText: 0 on a NULL value (nothing changes), else SetString of the text.
    virtual int SetUcText(const char16_t* text);
    // Assign: a NULL other makes this NULL (1); else other's GetText through a 260-byte buffer
    // into this value's SetText.
    virtual int Assign(const CKuvValue& other);
    virtual int SetBits(const std::uint8_t* source, int bits, int* stored);
    virtual int SetString(const CKuvUcStr& text);
    virtual int SetText(const char* text, int length);
    virtual int SetShort(std::int16_t value);
    virtual int SetLong(std::int32_t value);
    virtual int SetDouble(double value);

    // This value's GetText through a 260-byte buffer into target's SetText; 0 when GetText
    // answers 0 (a NULL value), the target then unchanged.
    virtual int ConvertTo(CKuvValue& target) const;
    // Getters. GetUcText copies at most `capacity` units of GetString's text, terminator
    // included.
    virtual int GetUcText(char16_t* buffer, int capacity) const;
    virtual int GetBits(std::uint8_t* destination, int capacity, int* copied) const;
    virtual int GetString(CKuvUcStr& out) const;
    virtual int GetText(char* buffer, int size) const;
    virtual int GetShort(std::int16_t* out) const;
    virtual int GetLong(std::int32_t* out) const;
    virtual int GetDouble(double* out) const;

    // The SQL type name (CHARACTER VARYING(20)); the value as an SQL literal, or "null".
    virtual int GetTypeName(CKuvUcStr& out) const = 0;
    virtual int GetLiteral(CKuvUcStr& out) const = 0;

    // The attached object (owned); setting deletes the one held before.
    CKuvObject* AttachedObject() const { return attached_; }
    void SetAttachedObject(CKuvObject* object);

  protected:
    // The setters' end: the value holds data now.
    void ClearNull() { null_ = 0; }

  private:
    std::int32_t null_ = 1;
    CKuvObject* attached_ = nullptr;
};

// The GetBinary rule over a binary form of `size` bytes: copies min(count, size - offset)
// bytes from `offset` and answers their number; 0 for a null destination, a count not positive
// or an offset outside 0..size - 1.
int KuvCopyBinary(const std::uint8_t* form, int size, void* destination, int offset, int count);

// Runs a packet read (`read` answers the read's result); when it raises, `restore` puts the
// value back as a NULL value of the type it held before and the code is raised on.
template <class Read, class Restore>
int KuvReadOrRestore(Read&& read, Restore&& restore) {
    int result = 0;
    if (KuvTry([&] { result = read(); })) return result;
    const EKuvErrorCode code = KuvErrorCode();
    restore();
    return KuvRaise(code);
}
