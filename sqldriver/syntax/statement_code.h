// EKuvStatementCode, the code of each SQL statement: what a parse records for the client, what
// the engine statement branches on, and what a back end decides per statement by. The values
// are shared with the back end and the clients; those between that no statement has are free.
#pragma once

#include <cstdint>

enum EKuvStatementCode : std::int32_t {
    kKuvStatementNone = 0,
    kKuvStatementAlterDomain = 3,
    kKuvStatementAlterTable = 4,
    kKuvStatementCreateAssertion = 5,
    kKuvStatementCreateCatalog = 6,
    kKuvStatementCreateCharSet = 7,
    kKuvStatementCreateCollation = 8,
    kKuvStatementCreateDomain = 9,
    kKuvStatementCommit = 11,
    kKuvStatementCreateSchema = 13,
    kKuvStatementCreateTable = 14,  // also LOCAL or GLOBAL TEMPORARY
    kKuvStatementCreateView = 15,
    kKuvStatementCreateIndex = 16,
    kKuvStatementCreateTranslation = 17,
    kKuvStatementCursorSpec = 18,  // a query, run through a cursor
    kKuvStatementDeletePositioned = 19,
    kKuvStatementDeleteSearched = 20,
    kKuvStatementDropAssertion = 23,
    kKuvStatementDropCatalog = 24,
    kKuvStatementDropCharSet = 25,
    kKuvStatementDropCollation = 26,
    kKuvStatementDropDomain = 27,
    kKuvStatementDropSchema = 28,
    kKuvStatementDropTable = 29,
    kKuvStatementDropTranslation = 30,
    kKuvStatementDropView = 31,
    kKuvStatementDropIndex = 32,
    kKuvStatementGrant = 36,
    kKuvStatementInsert = 37,
    kKuvStatementRevoke = 40,
    kKuvStatementRollback = 41,
    kKuvStatementSelectInto = 42,  // a single-row SELECT
    kKuvStatementSetCatalog = 43,
    kKuvStatementSetSchema = 44,
    kKuvStatementSetTimeZone = 45,
    kKuvStatementSetNames = 46,
    kKuvStatementSetTransaction = 47,
    kKuvStatementSetConstraints = 48,
    kKuvStatementSetSessionAuthorization = 49,
    kKuvStatementUpdatePositioned = 50,
    kKuvStatementUpdateSearched = 51,
};
