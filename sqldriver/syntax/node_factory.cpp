// The plain node factory.
#include "sqldriver/syntax/node_factory.h"

CKuvNodeFactory* CKuvNodeFactory::Clone() const {
    return new CKuvNodeFactory;
}
