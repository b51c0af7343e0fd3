// A back end for tests: it logs every call (test_doubles.h) and identifies itself with the SQL
// Server back end's text, its version digits chosen by the test.
#pragma once

#include <string>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver.h"
#include "sqldriver/driver/statement_base.h"
#include "sqldriver/driver/table_base.h"
#include "sqldriver/syntax/node_factory.h"
#include "test_doubles.h"

class RecordingCursor : public CKuvCursorBase {
  public:
    int Open() override;
    int Close() override;
    int Fetch(std::int32_t orientation, std::int32_t offset) override;
};

class RecordingStatement : public CKuvStatementBase {
  public:
    ~RecordingStatement() override;
    int PrepareTree(CKuvNode* tree) override;
    int Prepare(const CKuvUcStr* text) override;
    int Execute() override;
    int AllocateCursor(CKuvCursorBase** cursor, const CKuvIdentifier* name, std::int32_t scroll,
                       std::int32_t sensitivity) override;

    CKuvCursorBase* cursor = nullptr;  // owned
};

class RecordingTable : public CKuvTableBase {};

class RecordingConnection : public CKuvConnectionBase {
  public:
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    int ExecuteTree(CKuvNode* tree) override;
    int ExecuteImmediate(const CKuvUcStr* text) override;
    int AllocateStatement(CKuvStatementBase** statement) override;
    int FreeStatement(CKuvStatementBase** statement) override;
    int BeginTransaction(std::int32_t isolation, std::int32_t access) override;
    int Commit() override;
    int Rollback() override;
    int BeginOperation() override;
    int EndOperation(int success) override;
    int OpenTable(CKuvTableBase** table, const CKuvIdentifier* name, const CKuvIdentifier* catalog,
                  const CKuvIdentifier* schema) override;
    int CloseTable(CKuvTableBase** table) override;
    CKuvNodeFactory* CreateNodeFactory() override;
    void DiscardTranslation() override;
    int RunCommand(const CKuvUcStr* command) override;
};

class RecordingDriver : public CKuvDriver {
  public:
    int Initialize() override;
    int CloseAll() override;
    int Identify(CKuvUcStr* text) override;
    int Connect(CKuvConnectionBase** connection, const CKuvUcStr* server, const CKuvUcStr* user,
                const CKuvUcStr* password) override;
    int Disconnect(CKuvConnectionBase** connection) override;

  private:
    CKuvList connections_;  // owned: what CloseAll closes
};

// The node factory of the recording connection: the fixed parser translates with it.
class RecordingFactory : public CKuvNodeFactory {};

// Native text of a 16-bit string, for the log.
std::string Native(const CKuvUcStr& text);
