// The statement codes (the codes the parser records in the request context) on which the SQL
// Server back end decides how to run a statement.
#pragma once

#include <cstdint>

namespace kuv_sqlsrv_code {

// Gives names to the whole numbers that stand for kinds of statement; there is no logic here, only
// constants to compare a recorded code with. The values must agree with those the parser records,
// so changing one here alone would make a comparison miss its statement. They rise from 3 to 51
// with gaps, for example at 10 and 12, so they do not suit a table indexed without holes.
inline constexpr std::int32_t kAlterDomain = 3;
inline constexpr std::int32_t kAlterTable = 4;
inline constexpr std::int32_t kCreateAssertion = 5;
inline constexpr std::int32_t kCreateCatalog = 6;
inline constexpr std::int32_t kCreateCharacterSet = 7;
inline constexpr std::int32_t kCreateCollation = 8;
inline constexpr std::int32_t kCreateDomain = 9;
inline constexpr std::int32_t kCommit = 11;
inline constexpr std::int32_t kCreateSchema = 13;
inline constexpr std::int32_t kCreateTable = 14;
inline constexpr std::int32_t kCreateView = 15;
inline constexpr std::int32_t kCreateIndex = 16;
inline constexpr std::int32_t kCreateTranslation = 17;
inline constexpr std::int32_t kCursorSpecification = 18;
// The positioned and searched forms have separate codes, 19 and 20 here and 50 and 51 for UPDATE,
// so a test for one form does not cover the other.
inline constexpr std::int32_t kDeletePositioned = 19;
inline constexpr std::int32_t kDeleteSearched = 20;
inline constexpr std::int32_t kDropAssertion = 23;
inline constexpr std::int32_t kDropCatalog = 24;
inline constexpr std::int32_t kDropCharacterSet = 25;
inline constexpr std::int32_t kDropCollation = 26;
inline constexpr std::int32_t kDropDomain = 27;
inline constexpr std::int32_t kDropSchema = 28;
inline constexpr std::int32_t kDropTable = 29;
inline constexpr std::int32_t kDropTranslation = 30;
inline constexpr std::int32_t kDropView = 31;
inline constexpr std::int32_t kDropIndex = 32;
inline constexpr std::int32_t kGrant = 36;
inline constexpr std::int32_t kInsert = 37;
inline constexpr std::int32_t kRevoke = 40;
inline constexpr std::int32_t kRollback = 41;
// A single-row SELECT is kept apart from a cursor's query: 42 here against 18.
inline constexpr std::int32_t kSelectInto = 42;
inline constexpr std::int32_t kSetCatalog = 43;
inline constexpr std::int32_t kSetSchema = 44;
inline constexpr std::int32_t kSetTimeZone = 45;
inline constexpr std::int32_t kSetNames = 46;
inline constexpr std::int32_t kSetTransaction = 47;
inline constexpr std::int32_t kSetConstraints = 48;
inline constexpr std::int32_t kSetSessionAuthorization = 49;
inline constexpr std::int32_t kUpdatePositioned = 50;
inline constexpr std::int32_t kUpdateSearched = 51;

}  // namespace kuv_sqlsrv_code
