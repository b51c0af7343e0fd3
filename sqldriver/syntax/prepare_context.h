// CKuvPrepareContext, the context of every prepare and run operation of a statement tree: the
// session (what nodes read of it, session_settings.h), the engine statement that owns the plan
// and its row sources, and the engine cursor the operation runs for, if any. It is built on the
// caller's stack for one call.
#pragma once

#include "sqldriver/runtime/object.h"

class CKuvEngineCursor;
class CKuvEngineStatement;
class CKuvSessionSettings;

class CKuvPrepareContext : public CKuvObject {
  public:
    CKuvPrepareContext(CKuvSessionSettings* session, CKuvEngineStatement* statement,
                       CKuvEngineCursor* cursor)
        : session_(session), statement_(statement), cursor_(cursor) {}

    CKuvSessionSettings* Session() const { return session_; }
    CKuvEngineStatement* Statement() const { return statement_; }
    CKuvEngineCursor* Cursor() const { return cursor_; }

  private:
    CKuvSessionSettings* session_;
    CKuvEngineStatement* statement_;
    CKuvEngineCursor* cursor_;
};
