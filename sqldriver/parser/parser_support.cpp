// The building blocks of the grammar rules: expected tokens, the nesting guard and look-ahead
// attempts with their memo.
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/value_errors.h"

void CKuvParser::Expect(EKuvToken token, EKuvErrorCode code) {
    if (lexer_.Token() != token) KuvRaise(code);
    lexer_.NextToken();
}

void CKuvParser::OpenArguments() {
    lexer_.NextToken();
    Expect(kKuvTokenLeftParen, kKuvErrLeftParenExpected);
}

bool CKuvParser::Accept(EKuvToken token) {
    if (lexer_.Token() != token) return false;
    lexer_.NextToken();
    return true;
}

CKuvParser::NestingGuard::NestingGuard(CKuvParser& parser) : parser_(parser) {
    if (parser_.depth_ + 1 >= kKuvMaxRuleNesting) KuvRaise(kKuvErrTryOverflow);
    ++parser_.depth_;
}

bool CKuvParser::BeginAttempt(EAlternative alternative) {
    if (memo_.FailedWith(alternative, lexer_.TokenStart()) != 0) return false;
    memo_.CountAttempt();
    return true;
}

void CKuvParser::FailAttempt(EAlternative alternative, int position, const CKuvLexer& saved,
                             std::size_t parameter_count) {
    const EKuvErrorCode code = KuvErrorCode();
    if (code == kKuvErrTryOverflow || code == kKuvErrInsufficientMemory) KuvRaise(code);
    lexer_ = saved;
    parameters_.resize(parameter_count);
    memo_.RecordFailure(alternative, position, code);
}
