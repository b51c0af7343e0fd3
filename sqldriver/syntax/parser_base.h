// CKuvParserBase, what the engine and the driver entry ask of an SQL-92 parser: it turns the
// text of one statement into a syntax tree, made through a node factory. The database service
// uses one operation per parse mode of a back end (a tree, a syntax check, a translation into
// the back end's dialect); the engine statement parses with the connection's node factory on a
// parser of its own. Parsers come from the driver parts (sqldriver/driver/driver_parts.h): the
// shipped one is CKuvParser (sqldriver/parser/parser.h), tests hand in a double.
//
// What a parse records in the calling thread's current request context: the statement code,
// the parameters (a value area), the single table read (the dynamic text) and, on a syntax
// error, the error position and a condition with the error code, which is then raised.
#pragma once

#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/ucstr.h"

class CKuvNodeFactory;
class CKuvStatementNode;

class CKuvParserBase : public CKuvObject {
  public:
    CKuvParserBase() = default;  // no text, no factory
    CKuvParserBase(const CKuvParserBase&) = delete;
    CKuvParserBase& operator=(const CKuvParserBase&) = delete;

    void Clear() override { Reset(); }

    // A new statement text; the factory is forgotten.
    void SetText(const CKuvUcStr& text);
    // The factory of the next parse, not owned.
    void SetFactory(CKuvNodeFactory* factory) { factory_ = factory; }
    // Forgets text and factory.
    void Reset();

    // The statement's tree, owned by the caller (with a plain factory of its own when none is
    // set).
    virtual CKuvStatementNode* Parse() = 0;
    // Parses and discards the tree: 1.
    virtual int CheckSyntax() = 0;
    // Parses with `factory` and appends the tree's SQL text (the dialect's) to `out`: 1.
    virtual int Translate(CKuvUcStr& out, CKuvNodeFactory* factory) = 0;

  protected:
    CKuvUcStr text_;
    CKuvNodeFactory* factory_ = nullptr;
};
