// CKuvStatementBase and CKuvCursorBase, a prepared statement and a cursor of the driver
// interface (driver.h). The back end overrides Prepare, Execute and AllocateCursor, and the
// cursor's GetInfo, Open, Close and Fetch; the engine's own statement and cursor derive from
// these too (sqldriver/engine/engine_statement.h).
#pragma once

#include <cstdint>

#include "sqldriver/driver/driver.h"

class CKuvCursorBase;
class CKuvIdentifier;
class CKuvNode;
class CKuvUcStr;

class CKuvStatementBase : public CKuvDriverHandle {
  public:
    int Kind() const override { return kKuvKindStatement; }

    // Prepares from a parsed tree (parse mode 0). Refuses.
    virtual int PrepareTree(CKuvNode* tree);
    // Prepares from a statement text. Refuses.
    virtual int Prepare(const CKuvUcStr* text);
    virtual int Execute();  // refuses
    // A new cursor on the prepared query (the engine's table cursors call it "OpenCursor" and
    // pass 0, 0). `scroll` 1 allows every fetch orientation; `sensitivity` 1 asks for an
    // insensitive cursor. Refuses.
    virtual int AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name,
                               std::int32_t scroll, std::int32_t sensitivity);

    CKuvConnectionBase* Connection() const { return connection_; }
    // Set by whoever allocates the statement.
    void SetConnection(CKuvConnectionBase* connection) { connection_ = connection; }
    // 1 on the engine statements that the driver entry prepares for a client and frees
    // through the session.
    int EngineFlag() const { return engine_flag_; }
    void SetEngineFlag(int flag) { engine_flag_ = flag; }

  private:
    CKuvConnectionBase* connection_ = nullptr;  // not owned
    int engine_flag_ = 0;
};

// Fetch orientations.
inline constexpr std::int32_t kKuvFetchNext = 1;
inline constexpr std::int32_t kKuvFetchPrior = 2;
inline constexpr std::int32_t kKuvFetchFirst = 3;
inline constexpr std::int32_t kKuvFetchLast = 4;
inline constexpr std::int32_t kKuvFetchAbsolute = 5;
inline constexpr std::int32_t kKuvFetchRelative = 6;

class CKuvCursorBase : public CKuvDriverHandle {
  public:
    int Kind() const override { return kKuvKindCursor; }

    // The defaults neither raise nor do anything: they return 0.
    virtual int Open();
    virtual int Close();
    // The next row by orientation and offset, into the request context's row area: 1, or 0
    // when there is none.
    virtual int Fetch(std::int32_t orientation, std::int32_t offset);
};
