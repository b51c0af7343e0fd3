// The building blocks of the grammar rules: node lists, expected tokens, the nesting guard,
// look-ahead attempts with their memo, and the scratch table name's reports.
#include "sqldriver/parser/node_list.h"
#include "sqldriver/parser/parser.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/list.h"

void KuvAppendNode(CKuvList& list, std::unique_ptr<CKuvNode> node) {
    if (!list.AddTail(node.get())) KuvRaise(kKuvErrInsufficientMemory);
    node.release();
}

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
    if (!parser_.CanNestDeeper()) KuvRaise(kKuvErrTryOverflow);
    ++parser_.depth_;
}

bool CKuvParser::BeginAttempt(EAlternative alternative) {
    if (memo_.FailedWith(alternative, lexer_.TokenStart()) != 0) return false;
    memo_.CountAttempt();
    return true;
}

void CKuvParser::FailAttempt(EAlternative alternative, int position, const CKuvLexer& saved,
                             std::size_t parameter_count, int table_reports, EKuvErrorCode code) {
    if (code == kKuvErrTryOverflow || code == kKuvErrInsufficientMemory) KuvRaise(code);
    lexer_ = saved;
    parameters_.resize(parameter_count);
    table_reports_ = table_reports;
    if (table_reports_ == 0) table_name_.Clear();
    memo_.RecordFailure(alternative, position, code);
}

namespace {

// SELECT, TABLE and VALUES begin a query primary, and neither a value expression nor a table
// reference.
bool begins_query_word(EKuvToken token) {
    return token == kKuvTokenSelect || token == kKuvTokenTable || token == kKuvTokenValues;
}

}  // namespace

// Each rule chain passes its first nesting guard before it looks at the token (ParseQueryPrimary,
// ParseTableRef, ParseFactor), so a level too deep raises 40974 there first.
bool CKuvParser::RefusesQueryAtOnce() const {
    const EKuvToken token = lexer_.Token();
    return token != kKuvTokenLeftParen && token != kKuvTokenIdentifier &&
           !begins_query_word(token) && CanNestDeeper();
}

bool CKuvParser::RefusesTableRefAtOnce() const {
    const EKuvToken token = lexer_.Token();
    return token != kKuvTokenLeftParen && token != kKuvTokenIdentifier && CanNestDeeper();
}

bool CKuvParser::RefusesValueAtOnce() const {
    return begins_query_word(lexer_.Token()) && CanNestDeeper();
}

bool CKuvParser::OpensValueList() const {
    if (lexer_.Token() != kKuvTokenLeftParen || !CanNestDeeper()) return false;
    CKuvLexer ahead(lexer_);
    bool list = false;
    // A token the lexer refuses ends the look without an answer: the parse meets it again.
    KuvTry([&] {
        if (begins_query_word(ahead.NextToken())) return;
        for (int depth = 1; depth > 0 && ahead.Token() != kKuvTokenEnd; ahead.NextToken()) {
            const EKuvToken token = ahead.Token();
            if (token == kKuvTokenLeftParen) ++depth;
            if (token == kKuvTokenRightParen) --depth;
            if (token == kKuvTokenComma && depth == 1) {
                list = true;
                return;
            }
        }
    });
    return list;
}

void CKuvParser::ReportTable(const CKuvTableName& table) {
    if (table_reports_++ == 0) table_name_.Assign(table);
}
