// The data-type rules: SQL-92 types with their lengths, precisions and scales, domain names used
// as types, named binary types, and interval qualifiers.
#include <memory>

#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

// The limits and defaults of the type parameters.
constexpr int kMaxBitLength = 2048;
constexpr int kMaxCharLength = 256;
constexpr int kDefaultLength = 1;
constexpr int kMaxTimePrecision = 6;
// TIME without a precision gets 0 and TIMESTAMP gets 6; ParseTimeType picks between them.
constexpr int kDefaultTimePrecision = 0;
constexpr int kDefaultTimestampPrecision = 6;
constexpr int kMaxExactPrecision = 32;
constexpr int kDefaultExactPrecision = 12;
constexpr int kMaxScale = 32;
constexpr int kMaxFloatPrecision = 32;
constexpr int kDefaultFloatPrecision = 16;

}  // namespace

// Wraps a new type value in a node and takes ownership of it. The unique_ptr holds it first, so
// that it is freed if making the node throws.
CKuvParser::NodePtr CKuvParser::TypeNode(CKuvValue* type) {
    std::unique_ptr<CKuvValue> owned(type);
    auto node = Make<CKuvDataTypeNode>(&CKuvNodeFactory::CreateDataTypeNode);
    node->SetType(owned.release());
    return node;
}

// Starts on the first token of a type and leaves the lexer behind its last one. Branches that hand
// over to another rule leave the type's keyword for that rule to step over; the others step over
// it here.
CKuvParser::NodePtr CKuvParser::ParseDataType() {
    switch (lexer_.Token()) {
        case kKuvTokenIdentifier: {  // an identifier always starts a domain name (no 14140)
            std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
            auto domain = Make<CKuvDomainRef>(&CKuvNodeFactory::CreateDomainRef);
            domain->SetDomain(name.release());
            return domain;
        }
        case kKuvTokenPeriod: {
            // A name after a period, such as .abc, is a named binary type; its text is taken
            // before the lexer moves on.
            if (lexer_.NextToken() != kKuvTokenIdentifier) KuvRaise(kKuvErrDataTypeExpected);
            auto binary = std::make_unique<CKuvNamedBinary>();
            binary->SetName(lexer_.Identifier().Text());
            lexer_.NextToken();
            return TypeNode(binary.release());
        }
        case kKuvTokenBit:
            return ParseBitType();
        case kKuvTokenChar:
        case kKuvTokenCharacter:
            return ParseCharacterType(false);
        case kKuvTokenNational:
            lexer_.NextToken();
            if (lexer_.Token() != kKuvTokenChar && lexer_.Token() != kKuvTokenCharacter)
                KuvRaise(kKuvErrCharExpected);
            return ParseCharacterType(true);
        case kKuvTokenNchar:
        case kKuvTokenVarchar:
            // The argument is worked out while the keyword is still current: true for NCHAR, false
            // for VARCHAR, which ParseCharacterType then recognises by itself.
            return ParseCharacterType(lexer_.Token() == kKuvTokenNchar);
        case kKuvTokenDate:
            lexer_.NextToken();
            return TypeNode(new CKuvDate);
        case kKuvTokenTime:
        case kKuvTokenTimestamp:
            return ParseTimeType(lexer_.Token() == kKuvTokenTimestamp);
        case kKuvTokenDecimal:
        case kKuvTokenNumeric: {
            // Must be read before NextToken(), since both keywords share this branch and the token
            // is what tells them apart.
            const bool decimal = lexer_.Token() == kKuvTokenDecimal;
            lexer_.NextToken();
            int precision = 0;
            int scale = 0;
            ParsePrecisionScale(&precision, &scale, kMaxExactPrecision, kDefaultExactPrecision,
                                kMaxScale, 0);
            const auto p = static_cast<std::uint32_t>(precision);
            const auto s = static_cast<std::uint32_t>(scale);
            // The cast to the base class lets both arms of the conditional have one type.
            return TypeNode(decimal ? static_cast<CKuvValue*>(new CKuvDecimal(p, s))
                                    : new CKuvNumeric(p, s));
        }
        case kKuvTokenInt:
        case kKuvTokenInteger:
            lexer_.NextToken();
            return TypeNode(new CKuvInteger);
        case kKuvTokenSmallint:
            lexer_.NextToken();
            return TypeNode(new CKuvSmallint);
        case kKuvTokenFloat: {
            lexer_.NextToken();
            const int precision = ParseLength(kMaxFloatPrecision, kDefaultFloatPrecision);
            return TypeNode(new CKuvFloat(static_cast<std::uint32_t>(precision)));
        }
        case kKuvTokenReal:
            lexer_.NextToken();
            return TypeNode(new CKuvReal);
        case kKuvTokenDouble:
            lexer_.NextToken();
            Accept(kKuvTokenPrecision);
            return TypeNode(new CKuvDouble);
        case kKuvTokenInterval:
            return ParseIntervalType();
        default:
            KuvRaise(kKuvErrDataTypeExpected);
            return nullptr;
    }
}

CKuvParser::NodePtr CKuvParser::ParseBitType() {
    lexer_.NextToken();
    const bool varying = Accept(kKuvTokenVarying);
    // A varying type must state its length: BIT gives length 1 and BIT(8) gives 8, but BIT VARYING
    // without a parenthesis raises.
    if (varying && lexer_.Token() != kKuvTokenLeftParen) KuvRaise(kKuvErrMissingVaryingLength);
    auto type = std::make_unique<CKuvBitString>(
        static_cast<std::uint32_t>(ParseLength(kMaxBitLength, kDefaultLength)));
    if (varying) type->SetVarying();
    return TypeNode(type.release());
}

CKuvParser::NodePtr CKuvParser::ParseCharacterType(bool national) {
    // VARCHAR is varying by itself; CHAR, CHARACTER and NCHAR by a VARYING after them.
    const bool varchar = lexer_.Token() == kKuvTokenVarchar;
    lexer_.NextToken();
    // The || stops at VARCHAR, so a VARYING after it is not taken and fails the parenthesis test
    // below. VARCHAR(20) and CHAR VARYING (20) both come out as varying with length 20.
    const bool varying = varchar || Accept(kKuvTokenVarying);
    if (varying && lexer_.Token() != kKuvTokenLeftParen) KuvRaise(kKuvErrMissingVaryingLength);
    auto type = std::make_unique<CKuvCharString>(
        static_cast<std::uint32_t>(ParseLength(kMaxCharLength, kDefaultLength)));
    if (varying) type->SetVarying();
    // A CHARACTER SET clause is looked for only when the type is not national; after NCHAR the
    // word CHARACTER is left unread.
    if (national) {
        type->SetNational();
    } else if (Accept(kKuvTokenCharacter)) {
        Expect(kKuvTokenSet, kKuvErrCharacterSetExpected);
        std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
        if (!name) KuvRaise(kKuvErrMissingObjectName);
        type->SetCharacterSet(name->GetName().Text());
    }
    return TypeNode(type.release());
}

CKuvParser::NodePtr CKuvParser::ParseTimeType(bool timestamp) {
    lexer_.NextToken();
    const int precision = ParseLength(
        kMaxTimePrecision, timestamp ? kDefaultTimestampPrecision : kDefaultTimePrecision);
    const int with_zone = ParseWithTimeZone() ? 1 : 0;
    if (timestamp) {
        auto type = std::make_unique<CKuvTimestamp>(precision);
        type->SetWithTimeZone(with_zone);
        return TypeNode(type.release());
    }
    auto type = std::make_unique<CKuvTime>(precision);
    type->SetWithTimeZone(with_zone);
    return TypeNode(type.release());
}

bool CKuvParser::ParseWithTimeZone() {
    if (!Accept(kKuvTokenWith)) return false;
    // lexer_.NextToken() runs only if the current token is TIME, so the test checks TIME and then
    // ZONE; the lexer ends on ZONE and is moved past it below.
    if (lexer_.Token() != kKuvTokenTime || lexer_.NextToken() != kKuvTokenZone)
        KuvRaise(kKuvErrWrongWithTimeZone);
    lexer_.NextToken();
    return true;
}

CKuvParser::NodePtr CKuvParser::ParseIntervalType() {
    lexer_.NextToken();
    CKuvExprInfo info;
    CKuvIntervalQualifier qualifier;
    ParseIntervalQualifier(info, qualifier);
    // ParseIntervalQualifier does not step past the qualifier's last token, so that is done here.
    lexer_.NextToken();
    const int code = qualifier.GetIntervalCode();
    const int leading = qualifier.GetLeadingPrecision();
    // The record filled in by ParseIntervalQualifier tells which class to build; only the day-time
    // one takes a fractional precision.
    if (info.YearMonthInterval()) return TypeNode(new CKuvYearMonthInterval(code, leading));
    return TypeNode(new CKuvDayTimeInterval(code, leading, qualifier.GetFractionalPrecision()));
}

// Reads the qualifier into type and sets info to the matching interval class. The fractional
// precision is forced to 0 for a year-month code. The return value is the constant 1, so it tells
// the caller nothing about errors.
int CKuvParser::ParseIntervalQualifier(CKuvExprInfo& info, CKuvIntervalQualifier& type) {
    int leading = 0;
    int fractional = 0;
    const int code = lexer_.ReadIntervalQualifier(&leading, &fractional);
    const bool year_month = KuvIsYearMonthCode(code);
    type.CopyQualifier(CKuvIntervalQualifier(code, leading, year_month ? 0 : fractional));
    info.SetNone();
    if (year_month)
        info.SetYearMonthInterval(1);
    else
        info.SetDayTimeInterval(1);
    return 1;
}

// Reads an optional length in parentheses. Without them fallback is returned as it is: CHAR gives
// 1, CHAR(20) gives 20 and CHAR(300) raises, as 300 is above 256.
int CKuvParser::ParseLength(int maximum, int fallback) {
    if (!Accept(kKuvTokenLeftParen)) return fallback;
    const int length = IntegerWithin(maximum, kKuvErrWrongLength);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    return length;
}

// Both defaults are set first, so leaving early is valid: DECIMAL gives 12 and 0, DECIMAL(8) gives
// 8 and 0, DECIMAL(8, 2) gives 8 and 2.
void CKuvParser::ParsePrecisionScale(int* precision, int* scale, int max_precision,
                                     int default_precision, int max_scale, int default_scale) {
    *precision = default_precision;
    *scale = default_scale;
    if (!Accept(kKuvTokenLeftParen)) return;
    *precision = IntegerWithin(max_precision, kKuvErrWrongLength);
    if (Accept(kKuvTokenRightParen)) return;
    Expect(kKuvTokenComma, kKuvErrScaleExpected);
    *scale = IntegerWithin(max_scale, kKuvErrWrongScale);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
}

// Takes the current literal if it is an unsigned integer no greater than maximum, which itself is
// allowed; otherwise code is raised before the lexer has moved.
int CKuvParser::IntegerWithin(int maximum, EKuvErrorCode code) {
    if (!lexer_.IsUnsignedIntegerLiteral()) KuvRaise(code);
    // The cast relies on the test above, and the value is read before NextToken() moves off the
    // literal.
    const int value = static_cast<const CKuvInteger*>(lexer_.Literal())->AsLong();
    if (value > maximum) KuvRaise(code);
    lexer_.NextToken();
    return value;
}
