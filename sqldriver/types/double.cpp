// The type name of DOUBLE PRECISION.
#include "sqldriver/types/double.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvDouble::GetTypeName(CKuvUcStr& out) const {
    out = "DOUBLE PRECISION";
    return 1;
}
