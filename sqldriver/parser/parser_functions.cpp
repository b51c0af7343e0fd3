// The value functions: the set functions, the numeric-valued functions (lengths, EXTRACT,
// POSITION), the string functions (UPPER, LOWER, SUBSTRING, TRIM, CONVERT, TRANSLATE) and the
// current date and time.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_classes.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/syntax/values/value_nodes.h"
#include "sqldriver/types/integer.h"

namespace {

// The lexer's sub-codes of the function names.
enum ESetFunction { kAvg = 0, kCount = 1, kMax = 2, kMin = 3, kSum = 4 };
// Each of these enumerations counts from 0, so a sub-code has a meaning only within the rule that
// reads it: 2 is kMax for ParseSetFunction, kExtract for ParseNumericFunction and kSubstring for
// ParseStringFunction. The values must stay equal to the ones the lexer gives.
enum ENumericFunction {
    kBitLength = 0,
    kCharLength = 1,
    kExtract = 2,
    kOctetLength = 3,
    kPosition = 4
};
enum EStringFunction {
    kConvert = 0,
    kLower = 1,
    kSubstring = 2,
    kTranslate = 3,
    kTrim = 4,
    kUpper = 5
};
enum EDatetimeFunction { kCurrentDate = 0, kCurrentTime = 1, kCurrentTimestamp = 2 };

using Create = CKuvNode* (CKuvNodeFactory::*)();

// The field EXTRACT reads that `token` names, or -1.
int extract_field(EKuvToken token) {
    switch (token) {
        case kKuvTokenYear:
            return kKuvFieldYear;
        case kKuvTokenMonth:
            return kKuvFieldMonth;
        case kKuvTokenDay:
            return kKuvFieldDay;
        case kKuvTokenHour:
            return kKuvFieldHour;
        case kKuvTokenMinute:
            return kKuvFieldMinute;
        case kKuvTokenSecond:
            return kKuvFieldSecond;
        case kKuvTokenTimezoneHour:
            return kKuvFieldTimezoneHour;
        case kKuvTokenTimezoneMinute:
            return kKuvFieldTimezoneMinute;
        default:
            return -1;
    }
}

// The side TRIM cuts that `token` names, or -1.
int trim_side(EKuvToken token) {
    switch (token) {
        case kKuvTokenLeading:
            return kKuvTrimLeading;
        case kKuvTokenTrailing:
            return kKuvTrimTrailing;
        case kKuvTokenBoth:
            return kKuvTrimBoth;
        default:
            return -1;
    }
}

// A numeric function's record, with the set functions its operand holds.
void numeric_result(CKuvExprInfo& result, const CKuvExprInfo& operand) {
    // The record is cleared first so that no earlier class stays beside numeric; the operand
    // passes on its marks, not its class.
    result.SetNone();
    result.SetNumeric(1);
    KuvCompoundMarks(result, operand);
}

}  // namespace

// Parses COUNT(*) or a set function over one expression. info comes back marked as holding a set
// function, and that mark is what an enclosing ParseSetFunction tests to refuse nesting, as in
// SUM(MAX(a)).
CKuvParser::NodePtr CKuvParser::ParseSetFunction(CKuvExprInfo& info) {
    // The sub-code belongs to the name token, so it is read before OpenArguments() moves on.
    const int function = lexer_.SubCode();
    OpenArguments();
    if (lexer_.Token() == kKuvTokenStar) {
        if (function != kCount) KuvRaise(kKuvErrMisleadingStar);
        lexer_.NextToken();
        Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
        info.SetNone();
        info.SetNumeric(1);
        info.SetHasSetFunction(1);
        return Make<CKuvCountAll>(&CKuvNodeFactory::CreateCountAll);
    }
    int quantifier = 0;
    if (Accept(kKuvTokenDistinct))
        quantifier = 1;
    else
        Accept(kKuvTokenAll);
    CKuvExprInfo operand_info;
    NodePtr operand = ParseValueExpr(operand_info);
    // Only AVG and SUM ask for an arithmetic operand; COUNT, MAX and MIN take an operand of any
    // class here.
    if ((function == kAvg || function == kSum) && !operand_info.IsArithmetic())
        KuvRaise(kKuvErrDataTypesMismatch);
    if (operand_info.HasSetFunction() || operand_info.HasSubquery())
        KuvRaise(kKuvErrNestedSetFunction);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    info.Assign(operand_info);
    KuvCompoundMarks(info, operand_info);
    info.SetHasSetFunction(1);
    // MAX and MIN keep the operand's class, so MAX over a character column stays character; AVG,
    // COUNT and SUM set numeric.
    if (function == kAvg || function == kCount || function == kSum) info.SetNumeric(1);

    Create create = nullptr;
    switch (function) {
        case kAvg:
            create = &CKuvNodeFactory::CreateAvg;
            break;
        case kCount:
            create = &CKuvNodeFactory::CreateCount;
            break;
        case kMax:
            create = &CKuvNodeFactory::CreateMax;
            break;
        case kMin:
            create = &CKuvNodeFactory::CreateMin;
            break;
        default:
            create = &CKuvNodeFactory::CreateSum;
            break;
    }
    auto node = Make<CKuvSetFunction>(create);
    node->SetOperand(operand.release());
    // DISTINCT is accepted for MAX and MIN but stored as 0, since dropping duplicates cannot
    // change a largest or smallest value: MAX(DISTINCT a) gives the same node as MAX(a).
    node->SetQuantifier(function == kMax || function == kMin ? 0 : quantifier);
    return node;
}

CKuvParser::NodePtr CKuvParser::ParseNumericFunction(CKuvExprInfo& info) {
    switch (lexer_.SubCode()) {
        case kExtract:
            return ParseExtract(info);
        case kPosition:
            return ParsePosition(info);
        case kBitLength:
            return ParseStringCall(&CKuvNodeFactory::CreateBitLength, info,
                                   &CKuvParser::ParseStringValueExpr, true);
        case kOctetLength:
            return ParseStringCall(&CKuvNodeFactory::CreateOctetLength, info,
                                   &CKuvParser::ParseStringValueExpr, true);
        default:
            return ParseStringCall(&CKuvNodeFactory::CreateCharLength, info,
                                   &CKuvParser::ParseStringValueExpr, true);
    }
}

// Shared by the functions with a single string operand. create picks the node and operand_rule the
// grammar: the length functions pass ParseStringValueExpr, UPPER and LOWER pass
// ParseCharacterValueExpr. With numeric true the result is a number; otherwise it keeps the
// operand's class with the bit flag cleared.
CKuvParser::NodePtr CKuvParser::ParseStringCall(Create create, CKuvExprInfo& info,
                                                NodePtr (CKuvParser::*operand_rule)(CKuvExprInfo&),
                                                bool numeric) {
    OpenArguments();
    CKuvExprInfo operand_info;
    NodePtr operand = (this->*operand_rule)(operand_info);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    if (numeric) {
        numeric_result(info, operand_info);
    } else {
        info.Assign(operand_info);
        info.SetBit(0);
        KuvCompoundMarks(info, operand_info);
    }
    auto node = Make<CKuvUnaryNode>(create);
    node->SetOperand(operand.release());
    return node;
}

CKuvParser::NodePtr CKuvParser::ParseExtract(CKuvExprInfo& info) {
    OpenArguments();
    // The field is looked up before the lexer moves; a token that names none gives -1 and raises.
    const int field = extract_field(lexer_.Token());
    if (field < 0) KuvRaise(kKuvErrWrongExtractField);
    lexer_.NextToken();
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    CKuvExprInfo operand_info;
    NodePtr operand = ParseValueExpr(operand_info);
    if (!operand_info.IsDatetime() && !operand_info.IsInterval())
        KuvRaise(kKuvErrDataTypesMismatch);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    numeric_result(info, operand_info);
    auto node = Make<CKuvExtract>(&CKuvNodeFactory::CreateExtract);
    node->SetField(field);
    node->SetOperand(operand.release());
    return node;
}

CKuvParser::NodePtr CKuvParser::ParsePosition(CKuvExprInfo& info) {
    OpenArguments();
    CKuvExprInfo search_info;
    NodePtr search = ParseCharacterValueExpr(search_info);
    Expect(kKuvTokenIn, kKuvErrExpectedIn);
    CKuvExprInfo searched_info;
    NodePtr searched = ParseCharacterValueExpr(searched_info);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    // numeric_result() starts the record afresh, so it has to come before the second operand's
    // marks are added.
    numeric_result(info, search_info);
    KuvCompoundMarks(info, searched_info);
    return Join<CKuvPosition>(&CKuvNodeFactory::CreatePosition, std::move(search),
                              std::move(searched));
}

CKuvParser::NodePtr CKuvParser::ParseStringFunction(CKuvExprInfo& info) {
    switch (lexer_.SubCode()) {
        case kSubstring:
            return ParseSubstring(info);
        case kTrim:
            return ParseTrim(info);
        case kConvert:
            return ParseUsingFunction(&CKuvNodeFactory::CreateConvert, info);
        case kTranslate:
            return ParseUsingFunction(&CKuvNodeFactory::CreateTranslate, info);
        case kLower:
            return ParseStringCall(&CKuvNodeFactory::CreateLower, info,
                                   &CKuvParser::ParseCharacterValueExpr, false);
        default:
            return ParseStringCall(&CKuvNodeFactory::CreateUpper, info,
                                   &CKuvParser::ParseCharacterValueExpr, false);
    }
}

CKuvParser::NodePtr CKuvParser::ParseSubstring(CKuvExprInfo& info) {
    OpenArguments();
    // The source writes straight into info, so the result starts with the source's class; start
    // and length use records of their own and add only their marks.
    NodePtr source = ParseStringValueExpr(info);
    Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
    CKuvExprInfo start_info;
    NodePtr start = ParseNumericValueExpr(start_info);
    NodePtr length;
    CKuvExprInfo length_info;
    if (Accept(kKuvTokenFor)) length = ParseNumericValueExpr(length_info);
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    KuvKeepStringClasses(info);
    KuvCompoundMarks(info, start_info);
    KuvCompoundMarks(info, length_info);
    auto node = Make<CKuvSubstring>(&CKuvNodeFactory::CreateSubstring);
    node->SetLeft(source.release());
    node->SetRight(start.release());
    // Without FOR this is null, and length_info was still in its initial state when its marks were
    // added above.
    node->SetLength(length.release());
    return node;
}

// The first argument can mean three things: TRIM(LEADING 'x' FROM a) starts with a side, TRIM('x'
// FROM a) with the character and TRIM(a) with the source. In the node the source is the left
// operand and the character, null if not written, the right one; the side is kKuvTrimBoth when
// none is written.
CKuvParser::NodePtr CKuvParser::ParseTrim(CKuvExprInfo& info) {
    OpenArguments();
    NodePtr character;
    NodePtr source;
    CKuvExprInfo character_info;
    CKuvExprInfo source_info;
    const int written_side = trim_side(lexer_.Token());
    if (written_side >= 0) {
        lexer_.NextToken();
        // After a side FROM is required, but the character may be missing, as in TRIM(BOTH FROM
        // a).
        if (lexer_.Token() != kKuvTokenFrom) character = ParseCharacterValueExpr(character_info);
        Expect(kKuvTokenFrom, kKuvErrExpectedFrom);
        source = ParseCharacterValueExpr(source_info);
    } else {
        // Whether this is the character or the source shows only when FROM does or does not
        // follow, so it is parsed into character_info and moved to its place afterwards.
        NodePtr first = ParseCharacterValueExpr(character_info);
        if (Accept(kKuvTokenFrom)) {
            character = std::move(first);
            source = ParseCharacterValueExpr(source_info);
        } else {
            source = std::move(first);
            source_info.Assign(character_info);
        }
    }
    const bool from_written = written_side >= 0 || character;
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    info.Assign(source_info);
    // With neither a side nor FROM, the class of the source is replaced by character and bit
    // together.
    if (!from_written) {
        info.SetNone();
        info.SetCharacter(1);
        info.SetBit(1);
    }
    // In TRIM(a) character_info is the record the source was parsed into, so this brings the
    // source's marks into info after SetNone().
    KuvCompoundMarks(info, character_info);
    auto node = Make<CKuvTrim>(&CKuvNodeFactory::CreateTrim);
    node->SetLeft(source.release());
    node->SetRight(character.release());
    node->SetSide(written_side >= 0 ? written_side : kKuvTrimBoth);
    return node;
}

// Serves CONVERT and TRANSLATE, which share the form (source USING name); create makes the
// difference. The name becomes the right-hand part of the joined node.
CKuvParser::NodePtr CKuvParser::ParseUsingFunction(Create create, CKuvExprInfo& info) {
    OpenArguments();
    NodePtr source = ParseCharacterValueExpr(info);
    Expect(kKuvTokenUsing, kKuvErrExpectedUsing);
    // Tested before ParseQualifiedName() so that a missing name gets the error meant for USING.
    if (lexer_.Token() != kKuvTokenIdentifier) KuvRaise(kKuvErrUsingNameExpected);
    std::unique_ptr<CKuvQualifiedName> name = ParseQualifiedName();
    Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    info.SetBit(0);
    KuvCompoundMarks(info, info);
    return Join(create, std::move(source), std::move(name));
}

// CURRENT_DATE returns before a parenthesis is looked for, as it takes no precision. The two clock
// functions take an optional one: CURRENT_TIME gives 0 and CURRENT_TIME(3) gives 3.
CKuvParser::NodePtr CKuvParser::ParseDatetimeFunction(CKuvExprInfo& info) {
    const int function = lexer_.SubCode();
    lexer_.NextToken();
    info.SetNone();
    if (function == kCurrentDate) {
        info.SetDate(1);
        return Make<CKuvCurrentDate>(&CKuvNodeFactory::CreateCurrentDate);
    }
    int precision = 0;
    if (Accept(kKuvTokenLeftParen)) {
        // The literal's type is tested before the cast to CKuvInteger, and its value is read
        // before the lexer moves on.
        if (!lexer_.IsIntegerLiteral()) KuvRaise(kKuvErrMissingTimePrecision);
        precision = static_cast<const CKuvInteger*>(lexer_.Literal())->AsLong();
        lexer_.NextToken();
        Expect(kKuvTokenRightParen, kKuvErrUnbalancedParen);
    }
    std::unique_ptr<CKuvCurrentClock> clock;
    if (function == kCurrentTime) {
        info.SetTime(1);
        clock = Make<CKuvCurrentClock>(&CKuvNodeFactory::CreateCurrentTime);
    } else {
        info.SetTimestamp(1);
        clock = Make<CKuvCurrentClock>(&CKuvNodeFactory::CreateCurrentTimestamp);
    }
    clock->SetPrecision(precision);
    return clock;
}
