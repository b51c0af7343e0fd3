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
    kKuvTokenColon = 26,   // not followed by a letter
    kKuvTokenAtSign = 27,  // @

    kKuvTokenAll = 31,
    kKuvTokenAlter = 33,
    kKuvTokenAny = 35,
    kKuvTokenAs = 37,
    kKuvTokenAssertion = 39,
    kKuvTokenAt = 40,  // the word AT
    kKuvTokenBit = 44,
    kKuvTokenBoth = 45,
    kKuvTokenCase = 49,
    kKuvTokenCast = 50,
    kKuvTokenCatalog = 51,
    kKuvTokenChar = 52,
    kKuvTokenCharacter = 53,
    kKuvTokenCoalesce = 56,
    kKuvTokenCollate = 57,
    kKuvTokenCollation = 58,
    kKuvTokenCommit = 60,
    kKuvTokenConstraints = 65,
    kKuvTokenCreate = 68,
    kKuvTokenCross = 69,
    kKuvTokenCurrentUser = 71,
    kKuvTokenDate = 73,
    kKuvTokenDay = 74,
    kKuvTokenDecimal = 76,  // DEC and DECIMAL
    kKuvTokenDeclare = 77,
    kKuvTokenDelete = 81,
    kKuvTokenDistinct = 87,
    kKuvTokenDomain = 88,
    kKuvTokenDouble = 89,
    kKuvTokenDrop = 90,
    kKuvTokenElse = 91,
    kKuvTokenEndWord = 92,  // the word END
    kKuvTokenFloat = 104,
    kKuvTokenFor = 105,
    kKuvTokenFrom = 108,
    kKuvTokenFull = 109,
    kKuvTokenGlobal = 111,
    kKuvTokenGrant = 114,
    kKuvTokenHour = 117,
    kKuvTokenIn = 120,
    kKuvTokenIndex = 121,
    kKuvTokenInner = 124,
    kKuvTokenInsert = 127,
    kKuvTokenInt = 128,
    kKuvTokenInteger = 129,
    kKuvTokenInterval = 131,
    kKuvTokenInto = 132,
    kKuvTokenJoin = 135,
    kKuvTokenLeading = 139,
    kKuvTokenLeft = 140,
    kKuvTokenLocal = 143,
    kKuvTokenMinute = 145,
    kKuvTokenMonth = 147,
    kKuvTokenNames = 148,
    kKuvTokenNational = 149,
    kKuvTokenNatural = 150,
    kKuvTokenNchar = 151,
    kKuvTokenNull = 155,
    kKuvTokenNullif = 156,
    kKuvTokenNumeric = 157,
    kKuvTokenPrecision = 170,
    kKuvTokenReal = 179,
    kKuvTokenRevoke = 184,
    kKuvTokenRight = 185,
    kKuvTokenRollback = 186,
    kKuvTokenSchema = 188,
    kKuvTokenSecond = 190,
    kKuvTokenSelect = 192,
    kKuvTokenSession = 194,
    kKuvTokenSessionUser = 195,
    kKuvTokenSet = 196,
    kKuvTokenSmallint = 198,
    kKuvTokenSome = 199,
    kKuvTokenSystemUser = 205,
    kKuvTokenTable = 206,
    kKuvTokenThen = 208,
    kKuvTokenTime = 209,
    kKuvTokenTimestamp = 210,
    kKuvTokenTimezoneHour = 211,
    kKuvTokenTimezoneMinute = 212,
    kKuvTokenTo = 213,
    kKuvTokenTrailing = 214,
    kKuvTokenTransaction = 215,
    kKuvTokenTranslation = 216,
    kKuvTokenUnion = 219,
    kKuvTokenUnique = 220,
    kKuvTokenUpdate = 222,
    kKuvTokenUser = 224,
    kKuvTokenUsing = 225,
    kKuvTokenValue = 226,
    kKuvTokenVarchar = 228,
    kKuvTokenVarying = 229,
    kKuvTokenView = 230,
    kKuvTokenWhen = 231,
    kKuvTokenWith = 234,
    kKuvTokenWork = 235,
    kKuvTokenYear = 237,
    kKuvTokenZone = 238,
    // Function names; the lexer's sub-code tells which function.
    kKuvTokenSetFunction = 239,       // AVG 0, COUNT 1, MAX 2, MIN 3, SUM 4
    kKuvTokenNumericFunction = 240,   // BIT_LENGTH 0, CHARACTER_LENGTH and CHAR_LENGTH 1,
                                      // EXTRACT 2, OCTET_LENGTH 3, POSITION 4
    kKuvTokenStringFunction = 241,    // CONVERT 0, LOWER 1, SUBSTRING 2, TRANSLATE 3, TRIM 4,
                                      // UPPER 5
    kKuvTokenDatetimeFunction = 242,  // CURRENT_DATE 0, CURRENT_TIME 1, CURRENT_TIMESTAMP 2
};
