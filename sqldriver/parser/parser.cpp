// The parser object: its three parse operations, the statement dispatcher and the recording
// into the request context.
#include "sqldriver/parser/parser.h"

#include <memory>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/syntax/node_factory.h"
#include "sqldriver/syntax/statement_node.h"

// Turns one SQL text into a statement tree, or into printed SQL through Translate. ParseWith loads
// the lexer and resets the shared scan state, ParseStatement dispatches on the leading words and
// requires the end of the text, and the grammar rules build the nodes. A failure is caught twice
// on its way out: ParseStatement records it while the lexer still stands where the parse stopped,
// then ParseWith releases the scan state and raises the code again. The caller owns the returned
// root.
CKuvStatementNode* CKuvParser::Parse() {
    CKuvNodeFactory* given = factory_;
    if (given) return ParseWith(*given);
    CKuvNodeFactory plain;  // the call's own
    return ParseWith(plain);
}

int CKuvParser::CheckSyntax() {
    delete Parse();
    return 1;
}

int CKuvParser::Translate(CKuvUcStr& out, CKuvNodeFactory* factory) {
    if (!factory) {
        // A factory set beforehand serves a single call, so the refused call forgets it too, as
        // ParseWith does.
        factory_ = nullptr;
        return KuvRaise(kKuvErrInvalidArguments);
    }
    // Owns the tree while it is printed; the caller gets just the text.
    std::unique_ptr<CKuvStatementNode> tree(ParseWith(*factory));
    if (!tree) return 0;
    tree->PrintSql(out);
    return 1;
}

CKuvStatementNode* CKuvParser::ParseWith(CKuvNodeFactory& factory) {
    parse_factory_ = &factory;
    lexer_.SetText(text_);
    ResetParseState();
    CKuvStatementNode* root = nullptr;
    // The raise is stopped here so that the cleanup below runs on success and failure alike.
    const int done = KuvTry([&] { root = ParseStatement(); });
    factory_ = nullptr;
    // Also drops parse_factory_, which may point at the local factory in Parse that dies when this
    // call returns.
    ReleaseScan();
    if (!done) {
        KuvRaise(KuvErrorCode());
        return nullptr;
    }
    return root;
}

void CKuvParser::ReleaseScan() {
    parse_factory_ = nullptr;
    lexer_.Clear();
    ResetParseState();
}

void CKuvParser::ResetParseState() {
    parameters_.clear();
    table_name_.Clear();
    table_reports_ = 0;
    memo_.Clear();
    depth_ = 0;
}

CKuvStatementNode* CKuvParser::ParseStatement() {
    CKuvRequestContextBase* context = KuvCurrentContext();
    CKuvStatementNode* root = nullptr;
    const int done = KuvTry([&] {
        lexer_.NextToken();
        root = DispatchStatement();
        // A complete statement followed by more tokens is an error. By now root is set, which is
        // why the failure path has to delete it.
        if (lexer_.Token() != kKuvTokenEnd) KuvRaise(kKuvErrWrongToken);
    });
    if (!done) {
        const EKuvErrorCode code = KuvErrorCode();
        // Must happen before the code is raised on, because ParseWith clears the lexer that
        // supplies the error position.
        if (context) RecordFailure(*context, code);
        delete root;
        KuvRaise(code);
        return nullptr;
    }
    if (context) RecordSuccess(*context, *root);
    return root;
}

CKuvStatementNode* CKuvParser::DispatchStatement() {
    switch (lexer_.Token()) {
        case kKuvTokenAlter:
            return DispatchAlter();
        case kKuvTokenCommit:
            return ParseTransactionEnd(&CKuvNodeFactory::CreateCommit);
        case kKuvTokenCreate:
            return DispatchCreate();
        case kKuvTokenDeclare:
            KuvRaise(kKuvErrFeatureNotSupported);
            return nullptr;
        case kKuvTokenDelete:
            return ParseDelete();
        case kKuvTokenDrop:
            // ParseDrop is entered on the word after DROP, whereas rules such as ParseDelete and
            // ParseInsert are entered on their own keyword.
            lexer_.NextToken();
            return ParseDrop();
        case kKuvTokenGrant:
            return ParseGrant();
        case kKuvTokenInsert:
            return ParseInsert();
        case kKuvTokenRevoke:
            return ParseRevoke();
        case kKuvTokenRollback:
            return ParseTransactionEnd(&CKuvNodeFactory::CreateRollback);
        case kKuvTokenSet:
            return DispatchSet();
        case kKuvTokenUpdate:
            return ParseUpdate();
        default:
            // Any other first token, even the end of an empty text, is left to the query rules to
            // accept or refuse.
            return ParseQueryStatement();
    }
}

CKuvStatementNode* CKuvParser::DispatchAlter() {
    // The rules chosen here are entered on the second word, which stays the current token.
    switch (lexer_.NextToken()) {
        case kKuvTokenDomain:
            return ParseAlterDomain();
        case kKuvTokenTable:
            return ParseAlterTable();
        default:
            KuvRaise(kKuvErrFeatureNotSupported);
            return nullptr;
    }
}

CKuvStatementNode* CKuvParser::DispatchCreate() {
    switch (lexer_.NextToken()) {
        case kKuvTokenAssertion:
            return ParseCreateAssertion();
        case kKuvTokenCatalog:
            return ParseCreateCatalog();
        case kKuvTokenCharacter:
            return ParseCreateCharSet();
        case kKuvTokenCollation:
            return ParseCreateCollation();
        case kKuvTokenDomain:
            return ParseCreateDomain();
        // GLOBAL, LOCAL and, below, UNIQUE are not read past, so the chosen rule still sees which
        // word was written.
        case kKuvTokenGlobal:
        case kKuvTokenLocal:
        case kKuvTokenTable:
            return ParseCreateTable();
        case kKuvTokenIndex:
        case kKuvTokenUnique:
            return ParseCreateIndex();
        case kKuvTokenSchema:
            return ParseCreateSchema();
        case kKuvTokenTranslation:
            return ParseCreateTranslation();
        case kKuvTokenView:
            return ParseCreateView();
        default:
            KuvRaise(kKuvErrFeatureNotSupported);
            return nullptr;
    }
}

CKuvStatementNode* CKuvParser::DispatchSet() {
    switch (lexer_.NextToken()) {
        case kKuvTokenCatalog:
            return ParseSetCatalog();
        case kKuvTokenConstraints:
            return ParseSetConstraints();
        case kKuvTokenNames:
            return ParseSetNames();
        case kKuvTokenSchema:
            return ParseSetSchema();
        case kKuvTokenSession:
            return ParseSetSessionAuthorization();
        case kKuvTokenTime:
            return ParseSetTimeZone();
        case kKuvTokenTransaction:
            return ParseSetTransaction();
        default:
            KuvRaise(kKuvErrFeatureNotSupported);
            return nullptr;
    }
}

CKuvStatementNode* CKuvParser::ParseQueryStatement() {
    // A query, or a single-row SELECT: the query's rule fails at INTO, and the statement is
    // parsed again from its first token.
    const CKuvLexer first(lexer_);
    CKuvStatementNode* query = nullptr;
    if (KuvTry([&] { query = ParseCursorSpec(); })) return query;
    const EKuvErrorCode code = KuvErrorCode();
    // The lexer stands where the query rule gave up. In SELECT a INTO ... that is INTO; a failure
    // at another token is a real error and keeps its code.
    if (lexer_.Token() != kKuvTokenInto) {
        KuvRaise(code);
        return nullptr;
    }
    // Parameters and tables noted by the first pass would otherwise be counted twice. The memo
    // stays, since its positions still name the same places in the same text.
    parameters_.clear();
    table_name_.Clear();
    table_reports_ = 0;
    lexer_ = first;
    return ParseSelectInto();
}

CKuvStatementNode* CKuvParser::ParseTransactionEnd(CKuvNode* (CKuvNodeFactory::*create)()) {
    // WORK is optional; either way the current token ends up after the statement, ready for the
    // end check in ParseStatement.
    if (lexer_.NextToken() == kKuvTokenWork) lexer_.NextToken();
    return Make<CKuvStatementNode>(create).release();
}

void CKuvParser::RecordSuccess(CKuvRequestContextBase& context, const CKuvStatementNode& root) {
    context.SetStatementCode(root.StatementCode());
    RecordParameters(context);
    // The text of the single table read, through the name's own printing, which masks a link
    // password; empty when the statement read none or several.
    CKuvUcStr table;
    // The count must be exactly one, since table_name_ keeps the first table even when more were
    // read. The text is set in either case, empty if need be.
    if (table_reports_ == 1) table_name_.PrintSql(table);
    context.SetDynamicText(table);
}

void CKuvParser::RecordParameters(CKuvRequestContextBase& context) {
    if (parameters_.empty()) return;
    context.CreateValueArea(static_cast<int>(parameters_.size()));
    // The count is read back from the context and the loop stops at the smaller of the two, so a
    // shorter area is not overrun.
    const std::size_t items = static_cast<std::size_t>(context.ValueAreaCount());
    for (std::size_t i = 0; i < items && i < parameters_.size(); ++i)
        context.SetValueAreaName(static_cast<int>(i), parameters_[i]);
}

void CKuvParser::RecordFailure(CKuvRequestContextBase& context, EKuvErrorCode code) {
    // The statement kind field carries the error position here: the start of the token the lexer
    // stood on. It is set before the condition is committed.
    context.SetStatementKind(lexer_.TokenStart());
    context.SetConditionCode(code);
    context.CommitCondition();
}
