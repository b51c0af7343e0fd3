// The keywords NULL and DEFAULT as values. Their preparing comes with the row and table value
// constructors (until then the node defaults answer 2560).
#pragma once

#include "sqldriver/syntax/node_kinds.h"
#include "sqldriver/syntax/values/kind_of.h"

class CKuvNullSpec : public CKuvKindOf<CKuvNullSpec, kKuvNodeNullSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "NULL"
};

class CKuvDefaultSpec : public CKuvKindOf<CKuvDefaultSpec, kKuvNodeDefaultSpec, CKuvNode> {
  public:
    int PrintSql(CKuvUcStr& out) override;  // "DEFAULT"
};
