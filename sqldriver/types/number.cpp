// The number family's type rules, result types, relations, shared assignment and in-place
// arithmetic, constant tables and counted blocks.
#include "sqldriver/types/number.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/number_interval.h"
#include "sqldriver/types/number_limits.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"

namespace {
// Comparison, assignment and arithmetic for the number classes are funnelled here into a few
// virtual calls. Each relation's operand forms end in RelateValue or RelateNumber with a flag that
// asks for tolerance; CKuvExactNumber answers them by looking up KuvHalfUnit by scale, while the
// base answers 0. Assignments and in-place arithmetic end in SetShort, SetLong, SetDouble or
// SetText, so each class applies its own store rule. NULL is tested before a value is read. The
// counted blocks stand apart: their size and count lie just before the pointer that callers hold.
constexpr std::uint32_t kCountedHeader = 8;  // the count and the element size
}  // namespace

// The index is a scale, so entry k is the factor that moves a value by k decimal places; an index
// above kKuvMaxScale would read past the end.
const double KuvPowerOfTen[kKuvMaxScale + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
    1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
    1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32};

// Entry k is half of the last decimal place at scale k, for example 0.005 at scale 2. The exact
// numbers use it as the distance below which two values count as equal.
const double KuvHalfUnit[kKuvMaxScale + 1] = {
    5e-1,  5e-2,  5e-3,  5e-4,  5e-5,  5e-6,  5e-7,  5e-8,  5e-9,  5e-10, 5e-11,
    5e-12, 5e-13, 5e-14, 5e-15, 5e-16, 5e-17, 5e-18, 5e-19, 5e-20, 5e-21, 5e-22,
    5e-23, 5e-24, 5e-25, 5e-26, 5e-27, 5e-28, 5e-29, 5e-30, 5e-31, 5e-32, 5e-33};

void* KuvAllocCountedBlock(std::int32_t count, std::int32_t size) {
    // The product is formed in 64 bits so that it cannot wrap before the test: 70000 elements of
    // 70000 bytes give 4900000000, which is then refused.
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(size);
    // The signs need their own test, because two negative factors can give a small product after
    // conversion: -1 times -1 comes out as 1.
    if (count < 0 || size < 0 ||
        bytes + kCountedHeader + 1 > std::numeric_limits<std::uint32_t>::max()) {
        KuvRaise(kKuvErrInvalidArguments);
        return nullptr;
    }
    // For 3 elements of 16 bytes this asks for 48 + 8 + 1 = 57 bytes.
    auto* block = static_cast<std::int32_t*>(
        KuvMemAlloc(static_cast<std::uint32_t>(bytes) + kCountedHeader + 1));
    if (!block) return nullptr;
    block[0] = count;
    block[1] = size;
    // The caller gets the address just past the two header integers, so the block must go back
    // through KuvFreeCountedBlock and not straight to KuvMemFree.
    return block + 2;
}

// Steps back over the two header integers to the address the heap gave out, so it takes only
// pointers from KuvAllocCountedBlock.
void KuvFreeCountedBlock(void* elements) {
    if (elements) KuvMemFree(static_cast<std::int32_t*>(elements) - 2);
}

void KuvGetCountedBlockInfo(const void* elements, std::int32_t* count, std::int32_t* size) {
    if (!elements) return;
    const auto* header = static_cast<const std::int32_t*>(elements) - 2;
    *count = header[0];
    *size = header[1];
}

// These are the plain floating-point operators, so with a NaN on either side only kKuvNotEqual
// holds.
int KuvRelate(EKuvRelation relation, double x, double y) {
    switch (relation) {
        case kKuvGreater:
            return x > y;
        case kKuvGreaterOrEqual:
            return x >= y;
        case kKuvEqual:
            return x == y;
        case kKuvLessOrEqual:
            return x <= y;
        case kKuvLess:
            return x < y;
        case kKuvNotEqual:
            return x != y;
    }
    return 0;
}

int CKuvNumber::IsComparableWith(const CKuvValue* other) const {
    return other ? other->IsNumeric() : 0;
}

int CKuvNumber::IsAssignableFrom(const CKuvValue* other) const {
    return other && other->IsNumeric() == 1;
}

int CKuvNumber::IsCastableFrom(const CKuvValue* other) const {
    if (!other) return 0;
    // The range test relies on the single-field interval codes lying together from kKuvYear to
    // kKuvSecond; a multi-field code placed between them would become castable.
    const int interval = other->GetIntervalCode();
    return other->IsNumeric() == 1 || other->IsCharString() == 1 ||
           (interval >= kKuvYear && interval <= kKuvSecond);
}

CKuvValue* CKuvNumber::AddResultType(const CKuvValue* other) const {
    return other && other->IsNumeric() ? new CKuvDouble : nullptr;
}

CKuvValue* CKuvNumber::SubtractResultType(const CKuvValue* other) const {
    // The call is virtual, so a class that overrides AddResultType changes its subtraction result
    // as well.
    return AddResultType(other);
}

CKuvValue* CKuvNumber::MultiplyResultType(const CKuvValue* other) const {
    if (!other) return nullptr;
    if (other->IsNumeric()) return new CKuvDouble;
    // Approximate numbers get no interval product and fall through to null.
    if (other->IsInterval() && !IsApproxNumeric()) return KuvNewIntervalProductType(*other);
    return nullptr;
}

CKuvValue* CKuvNumber::DivideResultType(const CKuvValue* other) const {
    // Division follows MultiplyResultType, including any override of it in a derived class.
    return MultiplyResultType(other);
}

// The base knows no way to compare, so both forms answer 0 until a derived class overrides them.
int CKuvNumber::RelateValue(EKuvRelation, const CKuvNumber&, bool) const {
    return 0;
}
int CKuvNumber::RelateNumber(EKuvRelation, double, bool) const {
    return 0;
}

// The last argument asks for tolerance: true for the integer forms and the exact classes, false
// for double and the approximate classes. An approximate operand thus turns tolerance off even
// when this value is exact.
#define KUV_NUMBER_RELATION(Name, relation)                          \
    int CKuvNumber::Name(std::int32_t y) const {                     \
        return RelateNumber(relation, y, true);                      \
    }                                                                \
    int CKuvNumber::Name(double y) const {                           \
        return RelateNumber(relation, y, false);                     \
    }                                                                \
    int CKuvNumber::Name(long y) const {                             \
        return RelateNumber(relation, static_cast<double>(y), true); \
    }                                                                \
    int CKuvNumber::Name(std::int16_t y) const {                     \
        return RelateNumber(relation, y, true);                      \
    }                                                                \
    int CKuvNumber::Name(const CKuvDouble& y) const {                \
        return RelateValue(relation, y, false);                      \
    }                                                                \
    int CKuvNumber::Name(const CKuvReal& y) const {                  \
        return RelateValue(relation, y, false);                      \
    }                                                                \
    int CKuvNumber::Name(const CKuvFloat& y) const {                 \
        return RelateValue(relation, y, false);                      \
    }                                                                \
    int CKuvNumber::Name(const CKuvDecimal& y) const {               \
        return RelateValue(relation, y, true);                       \
    }                                                                \
    int CKuvNumber::Name(const CKuvNumeric& y) const {               \
        return RelateValue(relation, y, true);                       \
    }                                                                \
    int CKuvNumber::Name(const CKuvInteger& y) const {               \
        return RelateValue(relation, y, true);                       \
    }                                                                \
    int CKuvNumber::Name(const CKuvSmallint& y) const {              \
        return RelateValue(relation, y, true);                       \
    }

KUV_NUMBER_RELATION(GreaterThan, kKuvGreater)
KUV_NUMBER_RELATION(GreaterOrEqual, kKuvGreaterOrEqual)
KUV_NUMBER_RELATION(Equal, kKuvEqual)
KUV_NUMBER_RELATION(LessOrEqual, kKuvLessOrEqual)
KUV_NUMBER_RELATION(LessThan, kKuvLess)
KUV_NUMBER_RELATION(NotEqual, kKuvNotEqual)
#undef KUV_NUMBER_RELATION

int CKuvNumber::AssignNumber(const CKuvNumber& y) {
    if (&y == this) return 1;
    // NULL is passed on before AsLong or AsDouble is asked for a value.
    if (y.IsNull()) return SetNull();
    const int code = y.GetTypeCode();
    // The narrowing cast loses nothing, since a SMALLINT value fits 16 bits.
    if (code == kKuvTypeSmallint) return SetShort(static_cast<std::int16_t>(y.AsLong()));
    if (code == kKuvTypeInteger) return SetLong(y.AsLong());
    return SetDouble(y.AsDouble());
}

int CKuvNumber::AssignWide(long y) {
    // 3000000000 is above the 32-bit maximum of 2147483647, so it goes to SetDouble, whereas 5
    // goes to SetLong.
    if (y >= std::numeric_limits<std::int32_t>::min() &&
        y <= std::numeric_limits<std::int32_t>::max()) {
        return SetLong(static_cast<std::int32_t>(y));
    }
    return SetDouble(static_cast<double>(y));
}

void CKuvNumber::ApplyInPlace(EKuvArithmetic op, double y, bool operand_null) {
    // A NULL target is left alone before the operand is looked at, so dividing NULL by zero raises
    // nothing.
    if (IsNull()) return;
    if (operand_null) {
        SetNull();
        return;
    }
    const double x = AsDouble();
    switch (op) {
        case kKuvAdd:
            SetDouble(x + y);
            break;
        case kKuvSubtract:
            SetDouble(x - y);
            break;
        case kKuvMultiply:
            SetDouble(x * y);
            break;
        case kKuvDivide:
            // The test comes before any store, so the old value survives the error.
            if (y == 0.0) {
                KuvRaiseError(kKuvErrDivisionByZero);
                return;
            }
            SetDouble(x / y);
            break;
    }
}

int CKuvNumber::AssignOther(const CKuvValue& other) {
    if (other.IsCharString()) {
        char buffer[kKuvValueTextSize] = {};
        other.GetText(buffer, kKuvValueTextSize);
        // The setter parses the text and decides whether it is a number that fits this class.
        return SetText(buffer, kKuvValueTextSize);
    }
    double field = 0;
    // An interval with more than one field makes KuvIntervalAsNumber answer 0 and so ends in the
    // cast error below.
    if (other.IsInterval() == 1 && KuvIntervalAsNumber(other, &field)) return SetDouble(field);
    return KuvRaiseError(kKuvErrCannotCast);
}

namespace {
// x op v when values closer than e count as equal.
int relate_within(EKuvRelation relation, double x, double v, double e) {
    // The cases form exact opposites: greater and less-or-equal, less and greater-or-equal, equal
    // and not-equal. A change to one bound must be made in its partner too, or a pair of values
    // could satisfy both or neither. With e = 0.05, x = 0.1 + 0.2 and v = 0.3 differ by far less
    // than e, so they are equal and neither is greater.
    switch (relation) {
        case kKuvGreater:
            return x - v >= e;
        case kKuvGreaterOrEqual:
            return v - x < e;
        case kKuvEqual:
            return std::fabs(x - v) < e;
        case kKuvLessOrEqual:
            return x - v < e;
        case kKuvLess:
            return v - x >= e;
        case kKuvNotEqual:
            return std::fabs(x - v) >= e;
    }
    return 0;
}
}  // namespace

int CKuvExactNumber::RelateValue(EKuvRelation relation, const CKuvNumber& y, bool tolerance) const {
    // This test precedes the relation, so NULL answers 0 for kKuvNotEqual too.
    if (IsNull() || y.IsNull()) return 0;
    if (!tolerance) return KuvRelate(relation, AsDouble(), y.AsDouble());
    // The larger scale gives the finer tolerance. Comparing 1.23 with 1.2 uses 0.005, and the
    // difference of 0.03 makes them unequal; the smaller scale's 0.05 would have made them equal.
    return relate_within(relation, AsDouble(), y.AsDouble(),
                         KuvHalfUnit[std::max(GetScale(), y.GetScale())]);
}

// An integer operand has scale 0, so the tolerance follows this value's scale.
int CKuvExactNumber::RelateNumber(EKuvRelation relation, double y, bool tolerance) const {
    if (IsNull()) return 0;
    if (!tolerance) return KuvRelate(relation, AsDouble(), y);
    // A value of scale 2 compared with the integer 5 uses 0.005.
    return relate_within(relation, AsDouble(), y, KuvHalfUnit[GetScale()]);
}
