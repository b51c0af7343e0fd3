// The keywords NULL and DEFAULT as values. A prepared NULL holds a NULL SMALLINT; a prepared
// DEFAULT gives no value (the insert leaves the column to the table's default) and is allowed
// only in an INSERT. Neither has a type of its own, so a parent describes them like a
// parameter.
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvNullSpec : public CKuvKindOf<CKuvNullSpec, kKuvNodeNullSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "NULL"
    // A new NULL with an untyped descriptor.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // A row of that one element.
    CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;
    int TableIndex() const override { return -2; }
};

class CKuvDefaultSpec : public CKuvKindOf<CKuvDefaultSpec, kKuvNodeDefaultSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "DEFAULT"
    // 2560 outside an INSERT; else a new DEFAULT with an untyped descriptor.
    CKuvNode* PrepareValue(CKuvColumnDesc** desc, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    CKuvNode* PrepareAsRow(CKuvColumnList** columns, CKuvPrepareContext& context,
                           CKuvPrepareAttrs* attrs) override;
    // Keeps a clone of `type` as its result value: 1.
    int DescribeParam(CKuvValue* type, int nullable, int index) override;
    CKuvValue* EvaluateValue(CKuvPrepareContext& context) override;  // none
};
