// The plain node factory: every create operation generated from the node-kind table.
#include "sqldriver/syntax/node_factory.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/syntax/node_classes.h"

namespace {

// What the create operation of a kind whose family is not built yet answers.
CKuvNode* refuse_unbuilt_node_kind() {
    KuvRaise(kKuvErrFeatureNotSupported);
    return nullptr;
}

}  // namespace

CKuvNodeFactory* CKuvNodeFactory::Clone() const {
    return new CKuvNodeFactory;
}

#define KUV_NODE_FACTORY_DEFINE(name, kind, family, dialect)                        \
    CKuvNode* CKuvNodeFactory::Create##name() {                                     \
        KUV_IF_##family(return new CKuv##name;, return refuse_unbuilt_node_kind();) \
    }
KUV_NODE_KINDS(KUV_NODE_FACTORY_DEFINE)
#undef KUV_NODE_FACTORY_DEFINE
