// CKuvDynamicParam, a dynamic parameter ("?" or ":name") of a statement. Before a prepared
// statement runs, each of its parameters takes its descriptor and value from the current
// request context's value area.
#pragma once

#include "sqldriver/syntax/node.h"

class CKuvDynamicParam : public CKuvNode {
  public:
    // Reads the parameter's value for this execution; 40979 without a current request context.
    // Raises 2560 until the parameter nodes exist.
    virtual int BindValue();
};
