// The arithmetic operator objects. A prepared arithmetic expression asks its operand types for
// the result type, picks one object by the operand family and calls Apply (result, left, right)
// for each row, where `result` is the value the result type made (the caller owns it). Apply
// stores left op right into the result and answers it; the objects hold no data.
//
//   numbers     result DOUBLE PRECISION: takes the left value (unless it is the left operand),
//               then += -= *= /= the right one; NULL in either gives NULL; a zero divisor
//               raises 8716
//   negation    the left number's value with its sign changed (NULL gives NULL); no right
//               operand is read
//   datetimes   DATE + or - a year-month or day-time interval, TIME (2, 4) + or - a day-time
//               interval, TIMESTAMP (3, 5) + or - either kind, by the left value's datetime
//               code; the outcome is assigned to the result (another code leaves it unchanged)
//   intervals   + and - of two intervals of one kind, * and / by the whole value of the right
//               number (a day-time outcome rounded to its fractional precision, a year-month
//               one truncated to whole months; / by 0 raises 8716; a NULL number gives NULL),
//               and negation; the outcome is assigned to the result, which converts it to its
//               own qualifier
// The value classes raise their own range errors (8712, 8719, 8732, 40971); an operand of a
// family the object does not handle raises 40971.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvValue;

class CKuvArithOp : public CKuvObject {
  public:
    virtual CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                             const CKuvValue* right) const = 0;
};

// + - * / on numbers.
enum class EKuvArithOperation { kAdd, kSubtract, kMultiply, kDivide };

template <EKuvArithOperation Op>
class CKuvNumericArithOp : public CKuvArithOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue* right) const override;
};

class CKuvNumericAddOp final : public CKuvNumericArithOp<EKuvArithOperation::kAdd> {};
class CKuvNumericSubtractOp final : public CKuvNumericArithOp<EKuvArithOperation::kSubtract> {};
class CKuvNumericMultiplyOp final : public CKuvNumericArithOp<EKuvArithOperation::kMultiply> {};
class CKuvNumericDivideOp final : public CKuvNumericArithOp<EKuvArithOperation::kDivide> {};

class CKuvNumericNegateOp final : public CKuvArithOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue* right) const override;
};

template <EKuvArithOperation Op>
class CKuvDatetimeArithOp : public CKuvArithOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue* right) const override;
};

class CKuvDatetimeAddOp final : public CKuvDatetimeArithOp<EKuvArithOperation::kAdd> {};
class CKuvDatetimeSubtractOp final : public CKuvDatetimeArithOp<EKuvArithOperation::kSubtract> {};

template <EKuvArithOperation Op>
class CKuvIntervalArithOp : public CKuvArithOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue* right) const override;
};

class CKuvIntervalAddOp final : public CKuvIntervalArithOp<EKuvArithOperation::kAdd> {};
class CKuvIntervalSubtractOp final : public CKuvIntervalArithOp<EKuvArithOperation::kSubtract> {};
class CKuvIntervalMultiplyOp final : public CKuvIntervalArithOp<EKuvArithOperation::kMultiply> {};
class CKuvIntervalDivideOp final : public CKuvIntervalArithOp<EKuvArithOperation::kDivide> {};

class CKuvIntervalNegateOp final : public CKuvArithOp {
  public:
    CKuvValue& Apply(CKuvValue& result, const CKuvValue& left,
                     const CKuvValue* right) const override;
};
