// Where numbers meet intervals: an interval with a single field read as a number, and the
// interval types of a product or quotient of an exact number and an interval.
#pragma once

#include "sqldriver/types/value.h"

// The field of a single-field interval (YEAR, MONTH, DAY, HOUR, MINUTE or SECOND with its
// fraction), negated for a negative interval: 1 with *out set, 0 for any other qualifier.
int KuvIntervalAsNumber(const CKuvValue& interval, double* out);

// A new NULL interval (caller owns it): MONTH with leading precision 6 for a year-month
// interval, DAY TO SECOND with precisions 6 and 8 for a day-time one; null when unknown.
CKuvValue* KuvNewIntervalProductType(const CKuvValue& interval);
