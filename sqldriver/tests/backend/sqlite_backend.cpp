// The test back end's driver and connection.
#include "sqldriver/tests/backend/sqlite_backend.h"

#include <strings.h>

#include <memory>
#include <sstream>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/profile.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/tests/backend/sqlite_table.h"
#include "sqldriver/tests/backend/sqlite_types.h"

namespace {

// Version digits 1, 2, 0, 0, 2: the session answers information items and the text of every
// statement passes on unchanged to the engine.
constexpr char kIdentification[] = "KUV-120020000-SQLITE-0001-TEST-SQLite test driver";

// A missing key and an empty value both come back as an empty string, so the callers need one test
// for the two.
std::string Setting(CKuvConfig& config, const CKuvUcStr& section, const char* key) {
    CKuvUcStr value;
    return config.GetValue(section, CKuvUcStr(key), &value) ? KuvSqliteNative(value) : std::string();
}

}  // namespace

// SQLite's success code is 0; the comparison turns it into the 1 this back end answers for
// success.
int KuvSqliteStart() {
    return sqlite3_initialize() == SQLITE_OK;
}

// SQLite wants its connections closed before the shutdown, so this comes last.
int KuvSqliteStop() {
    sqlite3_shutdown();
    return 1;
}

CKuvDriver* KuvCreateSqliteDriver() {
    return new CKuvSqliteDriver;
}

int CKuvSqliteDriver::Identify(CKuvUcStr* text) {
    if (!text) return KuvRaise(kKuvErrInvalidArguments);
    *text = kIdentification;
    return 1;
}

int CKuvSqliteDriver::Connect(CKuvConnectionBase** connection, const CKuvUcStr* server,
                              const CKuvUcStr*, const CKuvUcStr*) {
    // The user and the password stay unread: a file has no login.
    if (!connection || !server) return KuvRaise(kKuvErrInvalidArguments);
    auto opened = std::make_unique<CKuvSqliteConnection>(*server);
    // The constructor cannot return a failure; it leaves the database null instead. The smart
    // pointer still owns the connection here, and the caller's pointer is written only on success.
    if (!opened->Database()) return KuvRaise(kKuvErrInvalidArguments);
    *connection = opened.release();
    return 1;
}

// The open flags leave out creation, so the file must exist already.
CKuvSqliteConnection::CKuvSqliteConnection(const CKuvUcStr& section) {
    CKuvConfig config;
    const std::string file = Setting(config, section, "Database");
    std::istringstream tables(Setting(config, section, "ReadOnlyTables"));
    // Splits at commas and trims spaces: "a, b ,,c" gives a, b and c.
    for (std::string table; std::getline(tables, table, ',');) {
        const auto first = table.find_first_not_of(' ');
        const auto last = table.find_last_not_of(' ');
        // An item that is empty or holds nothing but spaces has no first character to start from
        // and is dropped.
        if (first != std::string::npos) read_only_.push_back(table.substr(first, last - first + 1));
    }
    // The match is exact, case included; another spelling leaves positioned changes allowed.
    positioned_unsupported_ = Setting(config, section, "PositionedChanges") == "Unsupported";
    // A connection belongs to one driver entry, and an entry is served by one thread at a time
    // (its connection thread, the Win32s window or an in-process caller), so SQLite need not
    // lock the connection on every call.
    if (file.empty() ||
        sqlite3_open_v2(file.c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite can give a handle even when the open fails, and it must still be closed. With no
        // file named the pointer is null, and closing null does nothing.
        sqlite3_close(database_);
        database_ = nullptr;
    }
}

CKuvSqliteConnection::~CKuvSqliteConnection() {
    Release();
    // SQLite refuses to close a connection that still has prepared statements. Slots never used
    // are null, which finalizing accepts.
    for (sqlite3_stmt* statement : transaction_statements_) sqlite3_finalize(statement);
    sqlite3_close(database_);
}

int CKuvSqliteConnection::GetInfo(std::int32_t item, std::int32_t* value) {
    // An item other than 0 is no error: it answers 0 with success.
    if (!value) return KuvRaise(kKuvErrInvalidArguments);
    *value = item == 0 ? kKuvCapExplicitTransactions : 0;
    return 1;
}

int CKuvSqliteConnection::IsReadOnly(const std::string& table) const {
    for (const std::string& name : read_only_) {
        if (strcasecmp(name.c_str(), table.c_str()) == 0) return 1;
    }
    return 0;
}

int CKuvSqliteConnection::OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                    const CKuvIdentifier*, const CKuvIdentifier*) {
    if (!table || !name) return KuvRaise(kKuvErrInvalidArguments);
    auto opened = std::make_unique<CKuvSqliteTable>(this, KuvSqliteNative(name->Text()));
    // The table's constructor finds no columns when SQLite knows no such table. The unusable
    // object is freed and the caller's pointer stays unset.
    if (opened->ColumnNames().empty()) return 0;
    *table = opened.release();
    return 1;
}

int CKuvSqliteConnection::CloseTable(CKuvTableBase** table) {
    if (!table || !*table) return KuvRaise(kKuvErrInvalidArguments);
    // Other kinds go back to the base class; this one deletes just the tables that OpenTable made,
    // and clears the caller's pointer.
    if ((*table)->Kind() != kKuvKindTable) return CKuvConnectionBase::CloseTable(table);
    delete *table;
    *table = nullptr;
    return 1;
}
