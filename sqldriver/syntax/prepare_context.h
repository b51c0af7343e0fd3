// CKuvPrepareContext, the context of every prepare and run operation of a statement tree: the
// session (what nodes read of it, session_settings.h), the engine statement that owns the plan
// and its row sources, the engine cursor the operation runs for, if any, and the statement's row
// sources as evaluated nodes read them (row_source_access.h), and the planner that prepares
// queries over those row sources (query_planner.h). It is built on the caller's stack for one
// call.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvEngineCursor;
class CKuvEngineStatement;
class CKuvQueryPlanner;
class CKuvRowSourceAccess;
class CKuvSessionSettings;

class CKuvPrepareContext : public CKuvObject {
  public:
    CKuvPrepareContext(CKuvSessionSettings* session, CKuvEngineStatement* statement,
                       CKuvEngineCursor* cursor, CKuvRowSourceAccess* row_sources = nullptr,
                       CKuvQueryPlanner* planner = nullptr)
        : session_(session),
          statement_(statement),
          cursor_(cursor),
          row_sources_(row_sources),
          planner_(planner) {}

    CKuvSessionSettings* Session() const { return session_; }
    CKuvEngineStatement* Statement() const { return statement_; }
    CKuvEngineCursor* Cursor() const { return cursor_; }
    CKuvRowSourceAccess* RowSources() const { return row_sources_; }
    CKuvQueryPlanner* Planner() const { return planner_; }

  private:
    CKuvSessionSettings* session_;
    CKuvEngineStatement* statement_;
    CKuvEngineCursor* cursor_;
    CKuvRowSourceAccess* row_sources_;
    CKuvQueryPlanner* planner_;
};
