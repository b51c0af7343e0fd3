// The number-interval meeting points, before the interval classes exist.
#include "sqldriver/types/number_interval.h"

int KuvIntervalAsNumber(const CKuvValue&, double*) {
    return 0;
}

CKuvValue* KuvNewIntervalProductType(const CKuvValue&) {
    return nullptr;
}
