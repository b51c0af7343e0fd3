// Which codes the statement rules raise.
#include "sqldriver/parser/statement_errors.h"

#include <algorithm>
#include <iterator>

namespace {

// Keeps the statement rules' codes in a constant array and answers membership by searching it from
// the front. The entries follow the order of statement_errors.h, which makes the two easy to
// compare, but the search does not depend on that order. A constant added to the header is not
// recognised until it is added here as well.
constexpr EKuvErrorCode kStatementErrorCodes[] = {
    kKuvErrMissingSelect,
    kKuvErrWrongTableName,
    kKuvErrMissingOf,
    kKuvErrMissingCursorName,
    kKuvErrMissingSet,
    kKuvErrSetClauseEqual,
    kKuvErrMissingInto,
    kKuvErrMissingValuesWord,
    kKuvErrMissingTarget,
    kKuvErrDuplicateAccessMode,
    kKuvErrMissingSize,
    kKuvErrWrongDiagnosticsSize,
    kKuvErrNoTransactionModes,
    kKuvErrIncompatibleModes,
    kKuvErrWrongCheckingMode,
    kKuvErrWrongConstraintName,
    kKuvErrMissingRead,
    kKuvErrMissingAuthorization,
    kKuvErrMissingTemporary,
    kKuvErrMissingTable,
    kKuvErrOnCommitExpected,
    kKuvErrCommitOnlyTemporary,
    kKuvErrWrongCommitBehavior,
    kKuvErrMissingRows,
    kKuvErrWrongConstraintTime,
    kKuvErrDeferredNotDeferrable,
    kKuvErrNotNullExpected,
    kKuvErrPrimaryKeyExpected,
    kKuvErrMissingConstraint,
    kKuvErrMissingReferences,
    kKuvErrReferencedTableExpected,
    kKuvErrWrongMatchType,
    kKuvErrTriggeredActionExpected,
    kKuvErrDuplicateTriggeredAction,
    kKuvErrMissingTriggeredRule,
    kKuvErrForeignKeyExpected,
    kKuvErrNoColumnDefinitions,
    kKuvErrMissingAlterAction,
    kKuvErrDropDefaultExpected,
    kKuvErrSetDefaultExpected,
    kKuvErrMissingDropBehavior,
    kKuvErrCheckOptionExpected,
    kKuvErrCharSetSourceExpected,
    kKuvErrPadAttributeExpected,
    kKuvErrMissingTranslationName,
    kKuvErrCollationExpected,
    kKuvErrMissingExternalCollation,
    kKuvErrMissingTo,
    kKuvErrMissingOn,
    kKuvErrGrantOptionExpected,
    kKuvErrMissingFor,
    kKuvErrMissingPrivilegeObject,
    kKuvErrMissingGrantee,
    kKuvErrAllPrivilegesExpected,
    kKuvErrIndexExpected,
    kKuvErrAuthorizationExpected,
    kKuvErrSetClauseDuplicates,
    kKuvErrMissingDefaultValue,
    kKuvErrWrongTransactionMode,
    kKuvErrMissingLevel,
    kKuvErrCommittedExpected,
    kKuvErrDuplicateIsolation,
    kKuvErrDuplicateDiagnosticsSize,
    kKuvErrMissingIsolationLevel,
};

}  // namespace

// A code that is not found yields the end iterator and so false. For example 14176 gives false
// although 14175 and 14177 are both listed, because it is a query code. The cost is one comparison
// for each entry passed, and a repeated entry would change nothing.
bool KuvIsStatementErrorCode(EKuvErrorCode code) {
    return std::find(std::begin(kStatementErrorCodes), std::end(kStatementErrorCodes), code) !=
           std::end(kStatementErrorCodes);
}
