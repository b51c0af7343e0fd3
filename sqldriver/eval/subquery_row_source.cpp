// The subquery row source's cached value.
#include "sqldriver/eval/subquery_row_source.h"

#include <memory>

#include "sqldriver/types/value.h"

CKuvSubqueryRowSource::~CKuvSubqueryRowSource() {
    delete cached_;
}

void CKuvSubqueryRowSource::SetCachedValue(const CKuvValue* value) {
    // The clone is made before the old value is deleted, so passing the cached value itself works
    // and a failed clone keeps the old one.
    CKuvValue* clone = value ? static_cast<CKuvValue*>(value->Clone()) : nullptr;
    delete cached_;
    cached_ = clone;
}

CKuvRowSource* CKuvSubqueryRowSource::Duplicate() const {
    // Held by a unique_ptr so that the half-built copy is freed if a later step throws.
    auto copy = std::make_unique<CKuvSubqueryRowSource>();
    copy->CopyBase(*this);
    copy->SetCachedValue(cached_);
    return copy.release();
}
