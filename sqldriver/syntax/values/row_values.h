// CKuvRowValueConstructorPlan, the prepared row value constructor: one prepared element per
// column, evaluated into one row value. NULL, DEFAULT and a single value stand as a row of one
// element.
#pragma once

#include <vector>

#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvRowValueConstructorPlan : public CKuvNode {
  public:
    // A row value of `count` empty columns as the result value.
    explicit CKuvRowValueConstructorPlan(int count);
    CKuvRowValueConstructorPlan(const CKuvRowValueConstructorPlan&) = delete;
    CKuvRowValueConstructorPlan& operator=(const CKuvRowValueConstructorPlan&) = delete;
    ~CKuvRowValueConstructorPlan() override;  // the elements

    int Kind() const override { return kKuvNodeRowValueConstructor; }
    int Degree() const override { return static_cast<int>(elements_.size()); }
    // Element `index` takes the type; its row column is made of it while still empty: 1.
    int DescribeParam(CKuvValue* type, int nullable, int index) override;
    // Column i assigned element i's value.
    CKuvRowValue* EvaluateRow(CKuvPrepareContext& context) override;

    // Takes `element` over as the next column, whose value is made of `type` (may be null).
    void Add(CKuvNode* element, const CKuvValue* type);
    CKuvNode* GetElement(int i) const { return elements_[static_cast<std::size_t>(i)]; }

  private:
    std::vector<CKuvNode*> elements_;
};

// `value` prepared as a value and made a row of one element; `*columns` its one column.
CKuvNode* KuvPrepareValueAsRow(CKuvNode& value, CKuvColumnList** columns,
                               CKuvPrepareContext& context, CKuvPrepareAttrs* attrs);
