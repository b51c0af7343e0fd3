// The rules of SET TRANSACTION, SET CONSTRAINTS and the SET statements of the session.
#include <cstdint>
#include <limits>

#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/statements/session_statements.h"
#include "sqldriver/syntax/statements/transaction_statements.h"
#include "sqldriver/types/interval.h"
#include "sqldriver/types/value.h"

namespace {

// Parses SET TRANSACTION, SET CONSTRAINTS and the session SET statements into statement nodes. The
// transaction rule gathers its modes in any order, using 0 or -1 for those not yet given, then
// fills in defaults and checks the combination. The session statements for catalog, schema, names
// and authorization differ only in their keywords and node, and share one rule for a character
// value; the time zone has its own rule because it takes an interval. These constants are the
// codes stored in the transaction node, and 0 is kept free to mean not given.
constexpr int kReadUncommitted = 1;
constexpr int kReadCommitted = 2;
constexpr int kRepeatableRead = 3;
constexpr int kSerializable = 4;
constexpr int kReadOnly = 1;
constexpr int kReadWrite = 2;
constexpr int kDefaultDiagnosticsSize = 32;

}  // namespace

CKuvStatementNode* CKuvParser::ParseSetTransaction() {
    lexer_.NextToken();  // TRANSACTION
    int isolation = 0;
    int access = 0;
    // Starts at -1, not 0, because 0 can be written as a size and must still count as given when a
    // second DIAGNOSTICS SIZE is refused.
    int size = -1;
    bool any = false;
    for (;;) {
        if (Accept(kKuvTokenIsolation)) {
            Expect(kKuvTokenLevel, kKuvErrMissingLevel);
            // A nonzero code means that a level was already read, so a second one is refused even
            // if it is the same.
            if (isolation) KuvRaise(kKuvErrDuplicateIsolation);
            if (Accept(kKuvTokenRead)) {
                if (Accept(kKuvTokenUncommitted)) {
                    isolation = kReadUncommitted;
                } else if (Accept(kKuvTokenCommitted)) {
                    isolation = kReadCommitted;
                } else {
                    KuvRaise(kKuvErrCommittedExpected);
                }
            } else if (Accept(kKuvTokenRepeatable)) {
                Expect(kKuvTokenRead, kKuvErrMissingRead);
                isolation = kRepeatableRead;
            } else if (Accept(kKuvTokenSerializable)) {
                isolation = kSerializable;
            } else {
                KuvRaise(kKuvErrMissingIsolationLevel);
            }
        } else if (Accept(kKuvTokenRead)) {
            // This READ starts an access mode; the READ of READ COMMITTED or READ UNCOMMITTED was
            // consumed in the branch above and never gets here.
            if (access) KuvRaise(kKuvErrDuplicateAccessMode);
            if (Accept(kKuvTokenOnly)) {
                access = kReadOnly;
            } else if (Accept(kKuvTokenWrite)) {
                access = kReadWrite;
            } else {
                KuvRaise(kKuvErrWrongTransactionMode);
            }
        } else if (Accept(kKuvTokenDiagnostics)) {
            Expect(kKuvTokenSize, kKuvErrMissingSize);
            if (size >= 0) KuvRaise(kKuvErrDuplicateDiagnosticsSize);
            size = IntegerWithin(std::numeric_limits<std::int32_t>::max(),
                                 kKuvErrWrongDiagnosticsSize);
        } else {
            break;
        }
        any = true;
        if (!Accept(kKuvTokenComma)) break;
    }
    if (!any) KuvRaise(kKuvErrNoTransactionModes);
    // The defaults must come before the checks, and the level before the access mode that depends
    // on it. READ UNCOMMITTED alone ends as isolation 1, access 1, size 32; READ WRITE alone ends
    // as 4, 2, 32.
    if (!isolation) isolation = kSerializable;
    // For the other levels an access mode that was not written stays 0 in the node.
    if (!access && isolation == kReadUncommitted) access = kReadOnly;
    // READ UNCOMMITTED allows reading only, so an explicit READ WRITE beside it is refused,
    // whichever was written first.
    if (access == kReadWrite && isolation == kReadUncommitted) KuvRaise(kKuvErrIncompatibleModes);
    if (size <= 0) size = kDefaultDiagnosticsSize;
    auto statement = Make<CKuvSetTransaction>(&CKuvNodeFactory::CreateSetTransaction);
    statement->SetParts(isolation, access, size);
    return statement.release();
}

CKuvStatementNode* CKuvParser::ParseSetConstraints() {
    lexer_.NextToken();  // CONSTRAINTS
    std::unique_ptr<CKuvConstraintNameList> names;
    // For ALL the list stays null, which is how the node tells it from a list of names.
    if (!Accept(kKuvTokenAll)) names = ParseConstraintNameList();
    // The node's mode is 1 for DEFERRED and 2 for IMMEDIATE; one of them must be written.
    int mode = 0;
    if (Accept(kKuvTokenDeferred)) {
        mode = 1;
    } else if (Accept(kKuvTokenImmediate)) {
        mode = 2;
    } else {
        KuvRaise(kKuvErrWrongCheckingMode);
    }
    auto statement = Make<CKuvSetConstraints>(&CKuvNodeFactory::CreateSetConstraints);
    statement->SetParts(names.release(), mode);
    return statement.release();
}

std::unique_ptr<CKuvConstraintNameList> CKuvParser::ParseConstraintNameList() {
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrEmptyColumnList);
    auto names = std::make_unique<CKuvList>();
    for (;;) {
        std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
        if (!name) KuvRaise(kKuvErrWrongConstraintName);
        KuvAppendNode(*names, std::move(name));
        if (!Accept(kKuvTokenComma)) break;
        // A comma promises another name, so a trailing comma has its own error, distinct from that
        // of an empty list.
        if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrMissingTarget);
    }
    auto list = Make<CKuvConstraintNameList>(&CKuvNodeFactory::CreateConstraintNameList);
    list->SetList(names.release());
    return list;
}

// Called with the statement's keywords already read; create selects the node. The value is parsed
// first and judged by the type information it leaves in info, so anything not of character type is
// refused before a node is made.
CKuvStatementNode* CKuvParser::ParseSetValue(CKuvNode* (CKuvNodeFactory::*create)()) {
    CKuvExprInfo info;
    NodePtr value = ParseValueSpec(info);
    if (!info.Character()) KuvRaise(kKuvErrDataTypesMismatch);
    auto statement = Make<CKuvSetStatement>(create);
    statement->SetValue(value.release());
    return statement.release();
}

CKuvStatementNode* CKuvParser::ParseSetCatalog() {
    lexer_.NextToken();  // CATALOG
    return ParseSetValue(&CKuvNodeFactory::CreateSetCatalog);
}

CKuvStatementNode* CKuvParser::ParseSetSchema() {
    lexer_.NextToken();  // SCHEMA
    return ParseSetValue(&CKuvNodeFactory::CreateSetSchema);
}

CKuvStatementNode* CKuvParser::ParseSetNames() {
    lexer_.NextToken();  // NAMES
    return ParseSetValue(&CKuvNodeFactory::CreateSetNames);
}

CKuvStatementNode* CKuvParser::ParseSetSessionAuthorization() {
    lexer_.NextToken();  // SESSION
    Expect(kKuvTokenAuthorization, kKuvErrMissingAuthorization);
    return ParseSetValue(&CKuvNodeFactory::CreateSetSessionAuthorization);
}

CKuvStatementNode* CKuvParser::ParseSetTimeZone() {
    lexer_.NextToken();  // TIME
    Expect(kKuvTokenZone, kKuvErrMissingZone);
    auto statement = Make<CKuvSetStatement>(&CKuvNodeFactory::CreateSetTimeZone);
    // LOCAL is expressed by a statement without a value, so the node returns before SetValue is
    // called.
    if (Accept(kKuvTokenLocal)) return statement.release();
    CKuvExprInfo info;
    NodePtr value = ParseValueExpr(info);
    // An interval literal's record holds both interval classes: its qualifier tells which.
    const auto* literal = dynamic_cast<const CKuvLiteral*>(value.get());
    // The tests run from left to right and guard each other: the cast gives null for anything but
    // a literal, and the interval code is read only once the type is known to be an interval.
    const bool year_month_literal = literal && literal->GetValue() &&
                                    literal->GetValue()->GetTypeCode() == kKuvTypeInterval &&
                                    KuvIsYearMonthCode(literal->GetValue()->GetIntervalCode());
    // Only day-time intervals fit a zone offset: INTERVAL '2' HOUR is accepted, INTERVAL '1' YEAR
    // is refused through the literal's own qualifier.
    if (!info.DayTimeInterval() || year_month_literal) KuvRaise(kKuvErrDataTypesMismatch);
    statement->SetValue(value.release());
    return statement.release();
}
