// Which codes the query and condition rules raise.
#include "sqldriver/parser/query_errors.h"

// Tells the codes of query_errors.h from all others with one switch that keeps no state. The codes
// are matched one by one and not as a range: 14113 lies between two listed codes and still gives
// false. A constant added to the header also gives false until it is listed here, and two
// constants of equal value would not compile as case labels.
bool KuvIsQueryErrorCode(EKuvErrorCode code) {
    switch (code) {
        case kKuvErrCardinalityViolation:
        case kKuvErrWrongUsageOfNot:
        case kKuvErrNullExpected:
        case kKuvErrCompareOpExpected:
        case kKuvErrMaskNotCharacter:
        case kKuvErrEscapeExpected:
        case kKuvErrMissingBetweenAnd:
        case kKuvErrMissingJoin:
        case kKuvErrNaturalUnionJoin:
        case kKuvErrMisleadingJoinSpec:
        case kKuvErrMissingCorrelation:
        case kKuvErrWrongTableSpec:
        case kKuvErrEmptyColumnList:
        case kKuvErrMissingJoinSpec:
        case kKuvErrMissingQueryPrimary:
        case kKuvErrNotJoinedTable:
        case kKuvErrMissingValues:
        case kKuvErrMissingColumnName:
        case kKuvErrGroupByMissed:
        case kKuvErrScalarExpected:
        case kKuvErrOverlapsDegree:
        case kKuvErrDegreeViolation:
        case kKuvErrOrderByExpected:
        case kKuvErrReadOnlyExpected:
        case kKuvErrWrongSortKey:
        case kKuvErrEmptySortList:
        case kKuvErrMissingTableName:
        case kKuvErrDuplicateColumnName:
            return true;
        default:
            return false;
    }
}
