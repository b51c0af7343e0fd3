// CKuvParser, the SQL-92 parser: it turns the text of one statement into a syntax tree, made
// through a node factory. The database service uses one operation per parse mode of a back end
// (a tree, a syntax check, a translation into the back end's dialect); the engine statement
// parses with the connection's node factory on a parser of its own.
//
// What a parse records in the calling thread's current request context: the statement code,
// the parameters (a value area), the single table read (the dynamic text) and, on a syntax
// error, the error position and a condition with the error code, which is then raised.
//
// Until the grammar exists the three parse operations raise 40975 "internal operation not
// supported".
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvNodeFactory;
class CKuvStatementNode;

class CKuvParser : public CKuvObject {
  public:
    CKuvParser() = default;  // no text, no factory
    CKuvParser(const CKuvParser&) = delete;
    CKuvParser& operator=(const CKuvParser&) = delete;

    void Clear() override { Reset(); }

    // A new statement text; the factory is forgotten.
    void SetText(const CKuvUcStr& text);
    // The factory of the next parse, not owned.
    void SetFactory(CKuvNodeFactory* factory) { factory_ = factory; }
    // Forgets text and factory.
    void Reset();

    // The statement's tree, owned by the caller (with a plain factory of its own when none is
    // set).
    CKuvStatementNode* Parse();
    // Parses and discards the tree: 1.
    int CheckSyntax();
    // Parses with `factory` and appends the tree's SQL text (the dialect's) to `out`: 1.
    int Translate(CKuvUcStr& out, CKuvNodeFactory* factory);

  private:
    CKuvUcStr text_;
    CKuvNodeFactory* factory_ = nullptr;
};
