// The dynamic parameter's binding until the parameter nodes exist.
#include "sqldriver/syntax/dynamic_param.h"

#include "sqldriver/runtime/raise.h"

int CKuvDynamicParam::BindValue() {
    return KuvRaise(kKuvErrFeatureNotSupported);
}
