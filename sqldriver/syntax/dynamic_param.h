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
    // The same number and declared type (a copied statement keeps its parameters' types).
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

    // A copy registered with the statement being prepared; the descriptor's type is the value
    // area's (a declared interval type is stored there first), null while undescribed, which
    // tells the caller to describe the parameter. 40979 without the value-area item.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // The parameter prepared by PrepareValue as the one element of a row; `*columns` its one
    // column, of the type it was described with (none while undescribed).
    CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // Stores `type` and `nullable` in the value area and gives the node its result value (a
    // DOUBLE PRECISION for any number); 1, 0 without a current request context.
    int DescribeParam(CKuvValue* type, int nullable, int index) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;

    // Takes the client's value for this execution into the result value, converted to the
    // described type: 1796 when the client supplied none, 14087 when the type refuses it,
    // 40979 without the value-area item.
    virtual int BindValue();

  private:
    int number_ = 0;
    CKuvIntervalQualifier type_;
};
