// The type name of REAL.
#include "sqldriver/types/real.h"

#include "sqldriver/runtime/ucstr.h"

int CKuvReal::GetTypeName(CKuvUcStr& out) const {
    out = "REAL";
    return 1;
}
