// CKuvSubqueryRowSource, a select row source that also keeps the value of an uncorrelated
// scalar subquery, so that later evaluations assign it instead of running the subquery again.
#pragma once

#include "sqldriver/eval/select_row_source.h"

class CKuvSubqueryRowSource : public CKuvSelectRowSource {
  public:
    CKuvSubqueryRowSource() = default;
    ~CKuvSubqueryRowSource() override;

    int SourceKind() const override { return kKuvSourceSubquery; }
    CKuvRowSource* Duplicate() const override;  // the base and a clone of the cached value

    // Keeps a clone of `value` (none for null) in place of the one held.
    void SetCachedValue(const CKuvValue* value);
    CKuvValue* GetCachedValue() const { return cached_; }

  private:
    CKuvValue* cached_ = nullptr;
};
