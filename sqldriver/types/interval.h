// CKuvIntervalQualifier, the INTERVAL data type (which fields, leading and fractional
// precision), and CKuvInterval, the qualifier with the sign of a value: the common base of the
// day-time and year-month interval values.
//
// Qualifier codes (EKuvIntervalCode): 1 YEAR, 2 MONTH, 7 YEAR TO MONTH are year-month; 3 DAY,
// 4 HOUR, 5 MINUTE, 6 SECOND, 8 DAY TO HOUR, 9 DAY TO MINUTE, 10 DAY TO SECOND, 11 HOUR TO
// MINUTE, 12 HOUR TO SECOND, 13 MINUTE TO SECOND are day-time; 0 is a default-constructed
// qualifier of neither class.
//
// Qualifier texts leave out the default precisions (leading 4, fractional 0):
//   DAY(4) -> DAY, DAY(2) -> DAY(2), SECOND(4,2) -> SECOND(4,2), HOUR(2) TO SECOND(3)
//
// Packet items (each only when it differs from the default): 0 the code, 1 the leading
// precision, 2 the fractional precision; the values add 3 (the sign, when negative) and 4 (the
// magnitude); the end item holds 10.
#pragma once

#include <cstdint>

#include "sqldriver/types/number.h"
#include "sqldriver/types/value.h"

class CKuvPacket;

// Whether `code` is one of the year-month codes 1, 2, 7.
bool KuvIsYearMonthCode(int code);
// 1 for the year-month codes; 3 for every other code.
int KuvIntervalClass(int code);
// 1 for the qualifiers with a DAY field: DAY, DAY TO HOUR, DAY TO MINUTE, DAY TO SECOND.
int KuvIntervalHasDay(int code);

// The largest magnitude that scaling, adding and subtracting day-time intervals may produce:
// 999999 days in seconds.
inline constexpr double KuvDayTimeLimit = (1000000.0 - 1) * 86400;

class CKuvIntervalQualifier : public CKuvValue {
  public:
    // The precisions go through the setters (out of range gives the default); the code is
    // stored as given.
    CKuvIntervalQualifier(int code = 0, int leading = 4, int fractional = 0);
    CKuvIntervalQualifier(const CKuvIntervalQualifier& other) = default;
    CKuvIntervalQualifier* Clone() const override;

    int GetTypeCode() const override { return kKuvTypeInterval; }
    int GetIntervalCode() const override { return code_; }
    int GetLeadingPrecision() const override { return leading_; }
    int GetFractionalPrecision() const override { return fractional_; }
    int GetDisplayLength() const override;
    int IsInterval() const override { return 1; }
    int IsYearMonthInterval() const override;
    int IsDayTimeInterval() const override;
    // An interval of the same class (both year-month or both day-time).
    int IsComparableWith(const CKuvValue* other) const override;
    int IsAssignableFrom(const CKuvValue* other) const override;
    // The qualifier text; the bare qualifier has no literal (0, nothing written).
    int GetTypeName(CKuvUcStr& out) const override;
    int GetLiteral(CKuvUcStr& out) const override;

    // The qualifier's own packet form: items 0..2 and the end item.
    std::uint32_t WriteTo(CKuvPacket& packet) override;
    int ReadFrom(CKuvPacket& packet) override;

    // Stores any code; 1. The value classes refuse the other class's codes (0).
    virtual int SetIntervalCode(int code);

    void SetLeadingPrecision(int p);     // 0..6, else 4
    void SetFractionalPrecision(int f);  // 0..8, else 0
    void CopyQualifier(const CKuvIntervalQualifier& other);
    // Sets `out` to the qualifier text; code 0 leaves it as it is.
    void FormatQualifier(CKuvUcStr& out) const;
    // Whether this qualifier's field may end a range that starts with `start`'s field: 1 or 0;
    // 1 for a null start; -1 for a code that is neither class.
    int CanEndQualifier(const CKuvIntervalQualifier* start) const;

  protected:
    // 10^p, the bound every leading field must stay below.
    double LeadingLimit() const { return KuvPowerOfTen[leading_]; }
    // Writes items 0..2 where they differ from the defaults.
    void PutQualifier(CKuvPacket& packet) const;
    // Reads item `id` when it is one of 0..2 (stored as read, unchecked): true when it was.
    bool ReadQualifierItem(std::uint16_t id, CKuvPacket& packet);
    // A value's packet read, `read`: when it raises, the value is NULL with the qualifier it held
    // before (KuvReadOrRestore).
    template <class Read>
    int ReadKeepingQualifier(Read&& read) {
        const std::int32_t code = code_, leading = leading_, fractional = fractional_;
        return KuvReadOrRestore(read, [&] {
            code_ = code;
            leading_ = leading;
            fractional_ = fractional;
            SetNull();
        });
    }

    std::int32_t code_;
    std::int32_t leading_ = 4;
    std::int32_t fractional_ = 0;
};

class CKuvInterval : public CKuvIntervalQualifier {
  public:
    using CKuvIntervalQualifier::CKuvIntervalQualifier;

    // "INTERVAL " and the qualifier text.
    int GetTypeName(CKuvUcStr& out) const override;
    // Interval + interval of one class: MONTH(6) or DAY(6) TO SECOND(8); interval + datetime:
    // the datetime's type; anything else none. Subtraction takes only intervals. Products and
    // quotients with a number have the number's product type; with an interval none.
    CKuvValue* AddResultType(const CKuvValue* other) const override;
    CKuvValue* SubtractResultType(const CKuvValue* other) const override;
    CKuvValue* MultiplyResultType(const CKuvValue* other) const override;
    CKuvValue* DivideResultType(const CKuvValue* other) const override;

    void SetNegative(int flag) { negative_ = flag ? 1 : 0; }
    int IsNegative() const { return negative_; }

  protected:
    // The interval text and literal both classes print: "-" when negative, then the fields;
    // the literal is INTERVAL ['-']'fields' qualifier.
    int FinishText(const char* fields, char* buffer, int size) const;
    int FinishLiteral(const char* fields, CKuvUcStr& out) const;

    std::int32_t negative_ = 0;
};
