// CKuvExprInfo, what the parser knows of an expression's type before the tree is prepared:
// the type classes it can have and a few marks of its form. A literal has one class; a column
// reference, an untyped parameter or NULL can have every class; operators combine the records
// of their operands, and rules that need a class raise 14087 "data types mismatch" when none of
// the allowed ones is present.
#pragma once

#include <cstdint>

#include "sqldriver/runtime/object.h"

class CKuvValue;

// 14087 (37007): an expression whose type classes cannot fit where it stands.
inline constexpr std::int32_t kKuvErrDataTypesMismatch = 14087;

class CKuvExprInfo : public CKuvObject {
  public:
    // How the last table reference parsed was written.
    enum ETableRefForm : std::int32_t {
        kNoTableRef = 0,
        kTableName = 1,
        kDerivedTable = 2,
        kJoinedTable = 3
    };

    CKuvExprInfo() = default;  // every field 0
    CKuvExprInfo(const CKuvExprInfo& other) = default;
    CKuvExprInfo& operator=(const CKuvExprInfo&) = delete;  // Assign copies, by its own rule

    CKuvObject* Clone() const override { return new CKuvExprInfo(*this); }

    // ---- The type classes ----
    std::int32_t Numeric() const { return numeric_; }
    std::int32_t Character() const { return character_; }
    std::int32_t Bit() const { return bit_; }
    std::int32_t Date() const { return date_; }
    std::int32_t Time() const { return time_; }
    std::int32_t Timestamp() const { return timestamp_; }
    std::int32_t YearMonthInterval() const { return year_month_; }
    std::int32_t DayTimeInterval() const { return day_time_; }
    void SetNumeric(std::int32_t v) { numeric_ = v; }
    void SetCharacter(std::int32_t v) { character_ = v; }
    void SetBit(std::int32_t v) { bit_ = v; }
    void SetDate(std::int32_t v) { date_ = v; }
    void SetTime(std::int32_t v) { time_ = v; }
    void SetTimestamp(std::int32_t v) { timestamp_ = v; }
    void SetYearMonthInterval(std::int32_t v) { year_month_ = v; }
    void SetDayTimeInterval(std::int32_t v) { day_time_ = v; }

    // ---- The marks ----
    std::int32_t HasSetFunction() const { return has_set_function_; }
    std::int32_t HasSubquery() const { return has_subquery_; }
    std::int32_t IsColumnRef() const { return is_column_ref_; }
    std::int32_t IsTypedParam() const { return is_typed_param_; }
    std::int32_t IsNull() const { return is_null_; }        // row elements only
    std::int32_t IsDefault() const { return is_default_; }  // row elements only
    std::int32_t TableRefForm() const { return table_ref_form_; }
    void SetHasSetFunction(std::int32_t v) { has_set_function_ = v; }
    void SetHasSubquery(std::int32_t v) { has_subquery_ = v; }
    void SetIsColumnRef(std::int32_t v) { is_column_ref_ = v; }
    void SetIsTypedParam(std::int32_t v) { is_typed_param_ = v; }
    void SetIsNull(std::int32_t v) { is_null_ = v; }
    void SetIsDefault(std::int32_t v) { is_default_ = v; }
    void SetTableRefForm(std::int32_t v) { table_ref_form_ = v; }

    // Every type class 1: an expression whose type is open.
    void SetAll();
    // Every type class, IsNull, IsDefault and TableRefForm 0; the other marks stay.
    void SetNone();
    // Keeps the type classes that `other` has too; the marks stay.
    void Intersect(const CKuvExprInfo& other);
    // 1 when the two records have a type class in common.
    int Overlaps(const CKuvExprInfo& other) const;
    // The type classes, HasSetFunction, HasSubquery, IsColumnRef, IsTypedParam and
    // TableRefForm of `other` (not IsNull and IsDefault).
    void Assign(const CKuvExprInfo& other);
    // The class of a literal of `value`'s type, alone.
    void SetLiteralClass(const CKuvValue& value);

    int IsDatetime() const { return date_ || time_ || timestamp_; }
    int IsInterval() const { return year_month_ || day_time_; }
    int IsArithmetic() const { return numeric_ || IsDatetime() || IsInterval(); }
    int IsStringLike() const { return character_ || bit_; }
    int IsNumericOnly() const {
        return numeric_ && !IsDatetime() && !IsInterval() && !IsStringLike();
    }
    int IsDatetimeOnly() const {
        return IsDatetime() && !numeric_ && !IsInterval() && !IsStringLike();
    }

  private:
    std::int32_t numeric_ = 0;
    std::int32_t character_ = 0;
    std::int32_t bit_ = 0;
    std::int32_t date_ = 0;
    std::int32_t time_ = 0;
    std::int32_t timestamp_ = 0;
    std::int32_t year_month_ = 0;
    std::int32_t day_time_ = 0;
    std::int32_t has_set_function_ = 0;
    std::int32_t has_subquery_ = 0;
    std::int32_t is_column_ref_ = 0;
    std::int32_t is_typed_param_ = 0;
    std::int32_t is_null_ = 0;
    std::int32_t is_default_ = 0;
    std::int32_t table_ref_form_ = kNoTableRef;
};
