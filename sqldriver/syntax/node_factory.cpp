// The plain node factory: every create operation generated from the node-kind table.
#include "sqldriver/syntax/node_factory.h"

#include "sqldriver/syntax/node_classes.h"

CKuvNodeFactory* CKuvNodeFactory::Clone() const {
    return new CKuvNodeFactory;
}

#define KUV_NODE_FACTORY_DEFINE(name, kind, family, dialect) \
    CKuvNode* CKuvNodeFactory::Create##name() {              \
        return new CKuv##name;                               \
    }
KUV_NODE_KINDS(KUV_NODE_FACTORY_DEFINE)
#undef KUV_NODE_FACTORY_DEFINE
