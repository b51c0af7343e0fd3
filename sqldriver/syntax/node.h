// CKuvNode, the base of every node of a parsed SQL statement, and CKuvStatementNode, the root
// of every statement tree.
//
// A tree lives three lives through virtual operations: it prints itself as SQL text, it is
// prepared against the session into a new prepared tree, and the prepared tree runs. Every
// operation has a default, so a class overrides only what its construct supports; an
// unsupported operation raises 2560 "feature not supported". This holds the operations the
// database service calls; the node families add the rest.
#pragma once

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/object.h"
#include "sqldriver/runtime/request_context.h"  // the statement codes the service relies on

class CKuvPrepareContext;
class CKuvUcStr;

inline constexpr EKuvErrorCode kKuvErrFeatureNotSupported = 2560;  // 0A000

class CKuvNode : public CKuvObject {
  public:
    // The node kind of a concrete class; 0 for the abstract bases.
    virtual int Kind() const;
    // Appends the node's SQL text; default " Not Supported ".
    virtual int PrintSql(CKuvUcStr& out);
    // Prepares a statement: a new execution object, or a cursor plan for a cursor's
    // query (cursor_plan.h), owned by the caller.
    virtual CKuvNode* PrepareStatement(CKuvPrepareContext& context);
    // Runs a prepared statement.
    virtual int Execute(CKuvPrepareContext& context);
    // Open and close the result of a prepared query.
    virtual int Open(CKuvPrepareContext& context);
    virtual int Close(CKuvPrepareContext& context);
};

class CKuvStatementNode : public CKuvNode {
  public:
    // Which statement it is; every concrete statement class answers it (default 0).
    virtual int StatementCode() const;
    // 1 for a statement that reads or changes rows, else 0.
    virtual int IsDataStatement() const;
    // 1 for a statement that defines or drops schema objects or privileges, else 0.
    virtual int IsSchemaStatement() const;
    virtual int IsTransactionStatement() const;
    virtual int IsSessionStatement() const;
};
