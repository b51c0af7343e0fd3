// The type classes of an expression record and how they combine.
#include "sqldriver/parser/expr_info.h"

#include "sqldriver/types/value.h"

// Works on the eight type-class flags, which are independent: one record can hold several of them
// or none. SetAll opens a record, Intersect narrows it in place, and Overlaps tells beforehand
// whether such a narrowing would leave a class standing. SetLiteralClass begins with SetNone, so
// nothing of an earlier class survives in a reused record. The marks are treated differently from
// method to method, so a new field needs its own decision in SetNone and in Assign.
void CKuvExprInfo::SetAll() {
    numeric_ = character_ = bit_ = date_ = time_ = timestamp_ = year_month_ = day_time_ = 1;
}

void CKuvExprInfo::SetNone() {
    numeric_ = character_ = bit_ = date_ = time_ = timestamp_ = year_month_ = day_time_ = 0;
    is_null_ = is_default_ = 0;
    table_ref_form_ = kNoTableRef;
}

// Numeric and character narrowed by character and date leave character alone. Without a common
// class the record ends with no class at all, and nothing is raised here.
void CKuvExprInfo::Intersect(const CKuvExprInfo& other) {
    numeric_ = numeric_ && other.numeric_;
    character_ = character_ && other.character_;
    bit_ = bit_ && other.bit_;
    date_ = date_ && other.date_;
    time_ = time_ && other.time_;
    timestamp_ = timestamp_ && other.timestamp_;
    year_month_ = year_month_ && other.year_month_;
    day_time_ = day_time_ && other.day_time_;
}

int CKuvExprInfo::Overlaps(const CKuvExprInfo& other) const {
    return (numeric_ && other.numeric_) || (character_ && other.character_) ||
           (bit_ && other.bit_) || (date_ && other.date_) || (time_ && other.time_) ||
           (timestamp_ && other.timestamp_) || (year_month_ && other.year_month_) ||
           (day_time_ && other.day_time_);
}

void CKuvExprInfo::Assign(const CKuvExprInfo& other) {
    numeric_ = other.numeric_;
    character_ = other.character_;
    bit_ = other.bit_;
    date_ = other.date_;
    time_ = other.time_;
    timestamp_ = other.timestamp_;
    year_month_ = other.year_month_;
    day_time_ = other.day_time_;
    has_set_function_ = other.has_set_function_;
    has_subquery_ = other.has_subquery_;
    is_column_ref_ = other.is_column_ref_;
    is_typed_param_ = other.is_typed_param_;
    table_ref_form_ = other.table_ref_form_;
}

void CKuvExprInfo::SetLiteralClass(const CKuvValue& value) {
    SetNone();
    switch (value.GetTypeCode()) {
        case kKuvTypeCharacter:
        case kKuvTypeCharacterVarying:
            character_ = 1;
            break;
        case kKuvTypeDatetime:
            // One type code covers the three datetime classes, so the code alone cannot choose
            // between them and all are set.
            date_ = time_ = timestamp_ = 1;
            break;
        case kKuvTypeInterval:
            year_month_ = day_time_ = 1;
            break;
        case kKuvTypeBit:
        case kKuvTypeBitVarying:
            bit_ = 1;
            break;
        default:
            // A type code not named above leaves the record without a class unless the value calls
            // itself numeric.
            numeric_ = value.IsNumeric();
            break;
    }
}
