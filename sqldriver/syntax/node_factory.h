// CKuvNodeFactory, the factory through which the parser makes every node. A back end hands the
// parser a factory of its own, derived from this one, whose nodes print the back end's
// dialect. The create operations come with the node families.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvNodeFactory : public CKuvObject {
  public:
    CKuvNodeFactory* Clone() const override;  // a new plain factory
};
