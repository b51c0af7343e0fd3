// CKuvParser, the shipped SQL-92 parser (the contract of every parser: parser_base.h in
// sqldriver/syntax): a recursive-descent parser whose grammar rules are its Parse operations.
// It drives a lexer of its own one token at a time and makes every node through the node
// factory of the parse, so the same parser builds the driver's own trees and a back end's
// dialect trees.
//
// Conventions of every rule: it starts at its first token and ends at the first token after
// what it accepted; a rule that builds more than one node deletes what it has not handed over
// when anything raises, and raises the same code again; a rule that tries one alternative
// before another saves the lexer (CKuvLexer::operator=) and the parameter count, and on
// failure restores both before it tries the other.
//
// A parse records in the calling thread's request context, when there is one: the statement
// code, the single table the statement reads (the dynamic text, empty when it reads none or
// several) and, on failure, the error position (the statement kind: where the scan of the
// failing token began) and a condition with the error code, which is then raised again.
#pragma once

#include "sqldriver/parser/lexer.h"
#include "sqldriver/runtime/list.h"
#include "sqldriver/syntax/parser_base.h"
#include "sqldriver/syntax/table_name.h"

class CKuvNode;
class CKuvRequestContextBase;

class CKuvParser : public CKuvParserBase {
  public:
    CKuvParser() = default;
    explicit CKuvParser(const CKuvUcStr& text) { SetText(text); }

    CKuvStatementNode* Parse() override;
    int CheckSyntax() override;
    int Translate(CKuvUcStr& out, CKuvNodeFactory* factory) override;

  private:
    // Parses the text with `factory` in a frame of its own, the factory forgotten and the
    // text's scan state released at the end; a failure deletes what was built and raises on.
    CKuvStatementNode* ParseWith(CKuvNodeFactory& factory);
    // The dispatcher on the first token, the end check and the recording.
    CKuvStatementNode* ParseStatement();
    // The rule that a first token leads to; the current token is the first token.
    CKuvStatementNode* DispatchStatement();
    CKuvStatementNode* DispatchAlter();
    CKuvStatementNode* DispatchCreate();
    CKuvStatementNode* DispatchSet();
    CKuvStatementNode* ParseQueryStatement();
    // COMMIT [WORK] or ROLLBACK [WORK], made by `create`.
    CKuvStatementNode* ParseTransactionEnd(CKuvNode* (CKuvNodeFactory::*create)());
    void RecordSuccess(CKuvRequestContextBase& context, const CKuvStatementNode& root);
    void RecordFailure(CKuvRequestContextBase& context, EKuvErrorCode code);
    void ReleaseScan();

    // ---- The grammar rules, entered with the current token as the dispatcher states ----
    CKuvStatementNode* ParseAlterDomain();
    CKuvStatementNode* ParseAlterTable();
    CKuvStatementNode* ParseCreateAssertion();
    CKuvStatementNode* ParseCreateCatalog();
    CKuvStatementNode* ParseCreateCharSet();
    CKuvStatementNode* ParseCreateCollation();
    CKuvStatementNode* ParseCreateDomain();
    CKuvStatementNode* ParseCreateTable();
    CKuvStatementNode* ParseCreateIndex();
    CKuvStatementNode* ParseCreateSchema();
    CKuvStatementNode* ParseCreateTranslation();
    CKuvStatementNode* ParseCreateView();
    CKuvStatementNode* ParseDelete();
    CKuvStatementNode* ParseDrop();
    CKuvStatementNode* ParseGrant();
    CKuvStatementNode* ParseInsert();
    CKuvStatementNode* ParseRevoke();
    CKuvStatementNode* ParseSetCatalog();
    CKuvStatementNode* ParseSetConstraints();
    CKuvStatementNode* ParseSetNames();
    CKuvStatementNode* ParseSetSchema();
    CKuvStatementNode* ParseSetSessionAuthorization();
    CKuvStatementNode* ParseSetTimeZone();
    CKuvStatementNode* ParseSetTransaction();
    CKuvStatementNode* ParseUpdate();
    CKuvStatementNode* ParseCursorSpec();
    CKuvStatementNode* ParseSelectInto();

    CKuvLexer lexer_;
    CKuvList parameters_;                       // the parameters' names (CKuvIdentifier), in order
    CKuvTableName table_name_;                  // the single table the statement reads
    CKuvNodeFactory* parse_factory_ = nullptr;  // the factory of the parse under way
};
