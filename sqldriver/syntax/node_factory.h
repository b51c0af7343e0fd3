// CKuvNodeFactory, the factory through which the parser makes every node: one create operation
// per row of the node-kind table (node_kinds.h), each making its class in its initial state. A
// back end hands the parser a factory of its own, derived from this one, that replaces the
// create operations of the dialect rows, so that the same parser builds a tree printing the
// back end's dialect.
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/syntax/node_kinds.h"

class CKuvNode;

class CKuvNodeFactory : public CKuvObject {
  public:
    CKuvNodeFactory* Clone() const override;  // a new plain factory

    // Create<name>: a new CKuv<name> in its initial state, owned by the caller; 40968 when the
    // heap is exhausted.
#define KUV_NODE_FACTORY_CREATE(name, kind, family, dialect) virtual CKuvNode* Create##name();
    KUV_NODE_KINDS(KUV_NODE_FACTORY_CREATE)
#undef KUV_NODE_FACTORY_CREATE
};
