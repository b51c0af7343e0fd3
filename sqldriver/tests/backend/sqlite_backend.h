// The test back end over SQLite files, for the driver's tests only: the driver parts' start,
// stop and driver, the driver that identifies itself with the digits 1, 2, 0, 0, 2 (the session
// answers the information items, and every statement reaches the engine), and its connection,
// whose tables are the tables of one SQLite file.
//
// Settings, in the kuv.ini section of the server name given at Connect: "Database" the file,
// "ReadOnlyTables" a comma-separated list of tables whose flag word says read-only, and
// "PositionedChanges" = "Unsupported" to refuse positioned changes with 2560 as the SQL Server
// back end's table access does.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "sqldriver/driver/connection_base.h"
#include "sqldriver/driver/driver.h"

int KuvSqliteStart();
int KuvSqliteStop();
CKuvDriver* KuvCreateSqliteDriver();

class CKuvSqliteDriver : public CKuvDriver {
  public:
    int Identify(CKuvUcStr* text) override;
    // Opens the file that the section `server` of kuv.ini names; 40971 without one.
    int Connect(CKuvConnectionBase** connection, const CKuvUcStr* server, const CKuvUcStr* user,
                const CKuvUcStr* password) override;
};

class CKuvSqliteConnection : public CKuvConnectionBase {
  public:
    // Reads the settings of `section` and opens the file (40971 when it cannot be opened).
    explicit CKuvSqliteConnection(const CKuvUcStr& section);
    ~CKuvSqliteConnection() override;

    // Item 0: the capability mask, explicit transactions (bit 21).
    int GetInfo(std::int32_t item, std::int32_t* value) override;
    int OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                  const CKuvIdentifier* catalog, const CKuvIdentifier* schema) override;
    int CloseTable(CKuvTableBase** table) override;
    // The schema statements (sqlite_schema.cpp): 2560 for what SQLite cannot keep as written,
    // 40971 when SQLite refuses the change; nothing stays of a failed definition.
    int CreateTable(CKuvNode* statement) override;
    int DropTable(CKuvNode* statement) override;
    int CreateIndex(CKuvNode* statement) override;
    int DropIndex(CKuvNode* statement) override;

    sqlite3* Database() const { return database_; }
    // Table names match case-blind, as SQLite's do.
    int IsReadOnly(const std::string& table) const;
    int RefusesPositionedAsUnsupported() const { return positioned_unsupported_; }

  private:
    // Runs `statements` as one change: all of them, or none when one fails.
    int RunDefinition(const std::vector<std::string>& statements);
    void Execute(const char* sql);

    sqlite3* database_ = nullptr;
    std::vector<std::string> read_only_;
    int positioned_unsupported_ = 0;
};
