// CKuvDynamicParam, a dynamic parameter ("?" or ":name") of a statement: its 0-based number in
// the statement and the interval type written right after it, if any. Before a prepared
// statement runs, each of its parameters takes its descriptor and value from the current
// request context's value area.
#pragma once

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/types/interval.h"

class CKuvDynamicParam : public CKuvNode {
  public:
    CKuvDynamicParam() = default;
    // The same number; the declared type is not copied.
    CKuvDynamicParam(const CKuvDynamicParam& other);
    CKuvDynamicParam* Clone() const override { return new CKuvDynamicParam(*this); }
    int Kind() const override { return kKuvNodeDynamicParam; }
    // "?", then a blank and the declared interval qualifier when there is one.
    int PrintSql(CKuvUcStr& out) override;
    int TableIndex() const override { return -2; }
    int AccessClass(const CKuvIntVector*, CKuvPrepareContext&) override { return 5; }

    // The parameter's 1-based place in the statement; the node keeps it 0-based.
    void SetNumber(int n) { number_ = n - 1; }
    int GetNumber() const { return number_; }
    // Copies code and both precisions of `qualifier`.
    void SetType(const CKuvIntervalQualifier& qualifier) { type_.CopyQualifier(qualifier); }
    const CKuvIntervalQualifier& GetType() const { return type_; }

    // Reads the parameter's value for this execution; 40979 without a current request context.
    // Raises 2560 until the parameter's preparing exists.
    virtual int BindValue();

  private:
    int number_ = 0;
    CKuvIntervalQualifier type_;
};
