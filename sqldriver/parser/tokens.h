// EKuvToken, the codes of the SQL lexer's tokens.
//
// Reserved words carry the codes of the runtime's keyword table (sqldriver/runtime/keywords.h):
// 28 plus the word's alphabetical position up to DEC (76), DECIMAL 76 as well, 27 plus the
// position after it. Only the words the parser branches on are named here; the others are
// reached through the keyword lookup.
#pragma once

#include <cstdint>

enum EKuvToken : std::int32_t {
    kKuvTokenEnd = -2,
    kKuvTokenNone = -1,  // no token read yet
    kKuvTokenOther = 0,  // any other single character
    kKuvTokenLiteral = 1,
    kKuvTokenIdentifier = 2,
    kKuvTokenNamedParam = 3,    // :name
    kKuvTokenDynamicParam = 4,  // ?
    kKuvTokenPlus = 10,
    kKuvTokenMinus = 11,
    kKuvTokenStar = 12,
    kKuvTokenSlash = 13,
    kKuvTokenConcat = 15,  // ||
    kKuvTokenEqual = 16,
    kKuvTokenNotEqual = 17,
    kKuvTokenLess = 18,
    kKuvTokenLessOrEqual = 19,
    kKuvTokenGreater = 20,
    kKuvTokenGreaterOrEqual = 21,
    kKuvTokenLeftParen = 22,
    kKuvTokenRightParen = 23,
    kKuvTokenComma = 24,
    kKuvTokenPeriod = 25,
    kKuvTokenColon = 26,  // not followed by a letter
    kKuvTokenAt = 27,

    kKuvTokenAll = 31,
    kKuvTokenAlter = 33,
    kKuvTokenAny = 35,
    kKuvTokenAssertion = 39,
    kKuvTokenCatalog = 51,
    kKuvTokenCharacter = 53,
    kKuvTokenCollation = 58,
    kKuvTokenCommit = 60,
    kKuvTokenConstraints = 65,
    kKuvTokenCreate = 68,
    kKuvTokenCross = 69,
    kKuvTokenDate = 73,
    kKuvTokenDay = 74,
    kKuvTokenDeclare = 77,
    kKuvTokenDelete = 81,
    kKuvTokenDomain = 88,
    kKuvTokenDrop = 90,
    kKuvTokenFull = 109,
    kKuvTokenGlobal = 111,
    kKuvTokenGrant = 114,
    kKuvTokenHour = 117,
    kKuvTokenIndex = 121,
    kKuvTokenInner = 124,
    kKuvTokenInsert = 127,
    kKuvTokenInterval = 131,
    kKuvTokenInto = 132,
    kKuvTokenJoin = 135,
    kKuvTokenLeft = 140,
    kKuvTokenLocal = 143,
    kKuvTokenMinute = 145,
    kKuvTokenMonth = 147,
    kKuvTokenNames = 148,
    kKuvTokenNatural = 150,
    kKuvTokenRevoke = 184,
    kKuvTokenRight = 185,
    kKuvTokenRollback = 186,
    kKuvTokenSchema = 188,
    kKuvTokenSecond = 190,
    kKuvTokenSession = 194,
    kKuvTokenSet = 196,
    kKuvTokenSome = 199,
    kKuvTokenTable = 206,
    kKuvTokenTime = 209,
    kKuvTokenTimestamp = 210,
    kKuvTokenTo = 213,
    kKuvTokenTransaction = 215,
    kKuvTokenTranslation = 216,
    kKuvTokenUnion = 219,
    kKuvTokenUnique = 220,
    kKuvTokenUpdate = 222,
    kKuvTokenView = 230,
    kKuvTokenWork = 235,
    kKuvTokenYear = 237,
    // Function names; the lexer's sub-code tells which function.
    kKuvTokenSetFunction = 239,       // AVG 0, COUNT 1, MAX 2, MIN 3, SUM 4
    kKuvTokenNumericFunction = 240,   // BIT_LENGTH 0, CHARACTER_LENGTH and CHAR_LENGTH 1,
                                      // EXTRACT 2, OCTET_LENGTH 3, POSITION 4
    kKuvTokenStringFunction = 241,    // CONVERT 0, LOWER 1, SUBSTRING 2, TRANSLATE 3, TRIM 4,
                                      // UPPER 5
    kKuvTokenDatetimeFunction = 242,  // CURRENT_DATE 0, CURRENT_TIME 1, CURRENT_TIMESTAMP 2
};
