// CKuvSessionBase, the SQL session a connection of the driver interface runs statements on when
// its back end leaves them to the engine, with the settings its statements' nodes read. The
// engine's CKuvSession (sqldriver/engine/session.h) implements it and is the only kind a driver
// entry attaches. The connection owns its session and deletes it through this base.
#pragma once

#include "sqldriver/syntax/session_settings.h"

class CKuvStatementBase;
class CKuvTableBase;
class CKuvTableName;
class CKuvUcStr;

class CKuvSessionBase : public CKuvSessionSettings {
  public:
    // Prepares, executes and frees a statement of `text`.
    virtual int ExecuteImmediate(const CKuvUcStr* text) = 0;
    // A new statement of the session, as a statement of the driver interface, into `*statement`
    // (cleared first).
    virtual int AllocateDriverStatement(CKuvStatementBase** statement) = 0;
    // Frees a statement that AllocateDriverStatement gave (40971 for any other) and clears the
    // caller's pointer once the session has freed it, so that a statement the session refuses
    // to free stays reachable.
    virtual int FreeDriverStatement(CKuvStatementBase** statement) = 0;
    // The access to base table `name` (14215 when it cannot be had), given back with
    // CloseTable, which clears the caller's pointer.
    virtual CKuvTableBase* OpenTable(CKuvTableName* name) = 0;
    virtual int CloseTable(CKuvTableBase** table) = 0;
};
