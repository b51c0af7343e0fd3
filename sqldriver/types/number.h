// CKuvNumber and CKuvExactNumber, the bases of the seven numeric value classes; the constant
// tables of powers of ten and half units; counted blocks.
//
// Every number answers its value as a double (AsDouble) and all arithmetic between numbers is
// DOUBLE PRECISION. The six relations take eleven operand forms each, in one order: 32-bit
// integer, double, the second 32-bit form (long here), 16-bit integer, then the classes
// DOUBLE PRECISION, REAL, FLOAT, DECIMAL, NUMERIC, INTEGER, SMALLINT. A relation answers 1 or
// 0; on a NULL value or with a NULL value operand it answers 0, NotEqual included.
//
// Exact numbers compare with a tolerance against the exact classes and the integer forms: with
// x this value, y the operand and e = KuvHalfUnit[k] (k the larger scale of the two, or this
// value's scale for an integer), d = x - y:
//   GreaterThan d >= e, GreaterOrEqual y - x < e, Equal |d| < e, LessOrEqual d < e,
//   LessThan y - x >= e, NotEqual |d| >= e.
// Against the approximate classes and the double form they compare the plain doubles; so does
// every relation of an approximate number.
#pragma once

#include <cstdint>

#include "sqldriver/types/value.h"

class CKuvSmallint;
class CKuvInteger;
class CKuvNumeric;
class CKuvDecimal;
class CKuvFloat;
class CKuvReal;
class CKuvDouble;

// The largest scale: the tables below have entries 0..32.
inline constexpr int kKuvMaxScale = 32;
// 10^k and 0.5 x 10^-k, k = 0..32.
extern const double KuvPowerOfTen[kKuvMaxScale + 1];
extern const double KuvHalfUnit[kKuvMaxScale + 1];

// An array of `count` elements of `size` bytes behind a hidden header (count, size), with one
// byte to spare; null when the heap answers null. A count or size that is negative, or whose
// product does not fit 32 bits, raises 40971.
void* KuvAllocCountedBlock(std::int32_t count, std::int32_t size);
// Frees a counted block; null does nothing.
void KuvFreeCountedBlock(void* elements);
// The header of a counted block; null leaves both outputs untouched.
void KuvGetCountedBlockInfo(const void* elements, std::int32_t* count, std::int32_t* size);

enum EKuvRelation {
    kKuvGreater,
    kKuvGreaterOrEqual,
    kKuvEqual,
    kKuvLessOrEqual,
    kKuvLess,
    kKuvNotEqual
};

// The eleven operand forms of one relation.
#define KUV_NUMBER_RELATION(Name)         \
    int Name(std::int32_t y) const;       \
    int Name(double y) const;             \
    int Name(long y) const;               \
    int Name(std::int16_t y) const;       \
    int Name(const CKuvDouble& y) const;  \
    int Name(const CKuvReal& y) const;    \
    int Name(const CKuvFloat& y) const;   \
    int Name(const CKuvDecimal& y) const; \
    int Name(const CKuvNumeric& y) const; \
    int Name(const CKuvInteger& y) const; \
    int Name(const CKuvSmallint& y) const;

class CKuvNumber : public CKuvValue {
  public:
    CKuvNumber* Clone() const override = 0;

    int GetPrecision() const override { return static_cast<int>(precision_); }
    int GetScale() const override { return static_cast<int>(scale_); }
    int IsNumeric() const final { return 1; }
    int IsApproxNumeric() const override { return 0; }
    // Comparable with and assignable from numbers; castable from numbers, character strings and
    // single-field intervals.
    int IsComparableWith(const CKuvValue* other) const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    int IsCastableFrom(const CKuvValue* other) const override;
    // With a number: a new NULL DOUBLE PRECISION. Multiplying and dividing an exact number by an
    // interval: a year-month interval MONTH(6), or a day-time DAY(6) TO SECOND(8). Else null.
    CKuvValue* AddResultType(const CKuvValue* other) const override;
    CKuvValue* SubtractResultType(const CKuvValue* other) const override;
    CKuvValue* MultiplyResultType(const CKuvValue* other) const override;
    CKuvValue* DivideResultType(const CKuvValue* other) const override;

    // Answers 0; it has no use.
    virtual int ReservedNumberQuery() const { return 0; }
    // The value as a 32-bit integer (truncated toward zero) and as a double.
    virtual std::int32_t AsLong() const = 0;
    virtual double AsDouble() const = 0;

    KUV_NUMBER_RELATION(GreaterThan)
    KUV_NUMBER_RELATION(GreaterOrEqual)
    KUV_NUMBER_RELATION(Equal)
    KUV_NUMBER_RELATION(LessOrEqual)
    KUV_NUMBER_RELATION(LessThan)
    KUV_NUMBER_RELATION(NotEqual)

    // The assignment family shared by the classes' operators: a NULL operand makes this NULL;
    // a SMALLINT operand is stored through SetShort, an INTEGER through SetLong, any other
    // through SetDouble (each class's store rule). Answers 1 or 0 as the setter does.
    int AssignNumber(const CKuvNumber& y);
    // The store assignment from a value that is no number: a character string through its
    // text (260 bytes) into SetText, a single-field interval as a number into SetDouble;
    // anything else raises 14235 and answers 0.
    int AssignOther(const CKuvValue& other);
    // A 64-bit integer: SetLong when it fits 32 bits, else SetDouble.
    int AssignWide(long y);
    // In place `this op y` through SetDouble: nothing when this is NULL, NULL when the operand
    // is; a zero divisor raises 8716 and leaves the value.
    enum EKuvArithmetic { kKuvAdd, kKuvSubtract, kKuvMultiply, kKuvDivide };
    void ApplyInPlace(EKuvArithmetic op, double y, bool operand_null = false);
    // Plus or minus one in place, and the change of sign; nothing when NULL. SMALLINT and
    // INTEGER raise 8707 where the result leaves their range.
    virtual void Increment(int delta) = 0;
    virtual void Negate() = 0;

    // The relations' two forms: against a value (with or without tolerance) and against a plain
    // number (integer forms with tolerance, the double form without).
    virtual int RelateValue(EKuvRelation relation, const CKuvNumber& y, bool tolerance) const;
    virtual int RelateNumber(EKuvRelation relation, double y, bool tolerance) const;

  protected:
    CKuvNumber(std::uint32_t precision, std::uint32_t scale)
        : precision_(precision), scale_(scale) {}
    CKuvNumber(const CKuvNumber& other) = default;

    std::uint32_t precision_;
    std::uint32_t scale_;  // an index into the tables, never above 32
};

#undef KUV_NUMBER_RELATION

// The assignment operators of number class T in the family's operand forms: T itself (nothing
// when it is this object), any other number (AssignNumber), the 16-bit integer (SetShort), the
// 32-bit integer (SetLong), the wide integer (AssignWide) and the double (SetDouble).
#define KUV_NUMBER_ASSIGNMENTS(T)       \
    T& operator=(const T& y) {          \
        AssignNumber(y);                \
        return *this;                   \
    }                                   \
    T& operator=(const CKuvNumber& y) { \
        AssignNumber(y);                \
        return *this;                   \
    }                                   \
    T& operator=(std::int16_t y) {      \
        SetShort(y);                    \
        return *this;                   \
    }                                   \
    T& operator=(std::int32_t y) {      \
        SetLong(y);                     \
        return *this;                   \
    }                                   \
    T& operator=(long y) {              \
        AssignWide(y);                  \
        return *this;                   \
    }                                   \
    T& operator=(double y) {            \
        SetDouble(y);                   \
        return *this;                   \
    }

// A plain double relation: x op y.
int KuvRelate(EKuvRelation relation, double x, double y);

class CKuvExactNumber : public CKuvNumber {
  public:
    int IsExactNumeric() const override { return 1; }
    int RelateValue(EKuvRelation relation, const CKuvNumber& y, bool tolerance) const override;
    int RelateNumber(EKuvRelation relation, double y, bool tolerance) const override;

  protected:
    using CKuvNumber::CKuvNumber;
};
