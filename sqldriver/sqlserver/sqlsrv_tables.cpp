// The connection's table accesses and the descriptions of their tables: opening and closing,
// and sp_columns through the column cache, in the table's own catalog when that is another
// database than the current one.
#include <cstring>
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_column_types.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_list.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/sqlserver/sqlsrv_table.h"
#include "sqldriver/types/column_list.h"

namespace {

// The sp_columns result columns read, and the room of a column name: one byte more than a
// name may have, so that a longer name is seen rather than cut.
constexpr int kColumnNameColumn = 4;
// These are positions in the sp_columns result, counted from 1 as dbbind takes them; the columns
// between them are not bound.
constexpr int kOdbcTypeColumn = 5;
constexpr int kPrecisionColumn = 7;
constexpr int kScaleColumn = 9;
constexpr int kServerTypeColumn = 13;
constexpr int kColumnNameMax = 31;

// `identifier` (null: absent) as a name the back end keeps; false when it is longer than
// kKuvSqlSrvNameMax bytes.
bool KeptName(const CKuvIdentifier* identifier, KuvSqlSrvName& name) {
    // An absent or empty identifier is a success that leaves the name untouched, so the caller's
    // empty text goes on meaning "not given".
    if (!identifier || identifier->Text().Length() == 0) return true;
    const CKuvUcStr& text = identifier->Text();
    // Measured in native bytes before the conversion, so that a long name is refused and not cut
    // down to the name of some other table.
    if (text.NativeLength() > kKuvSqlSrvNameMax) return false;
    char native[kKuvSqlSrvNameMax + 1] = "";
    text.ToNative(native, sizeof native);
    name.text = native;
    name.delimited = identifier->IsDelimited();
    return true;
}

// Records message `number` and raises 52992: null where no frame is open.
const KuvSqlSrvTableEntry* RaisedMessage(int number) {
    KuvSqlSrvRaiseMessage(number);
    return nullptr;
}

}  // namespace

int CKuvSqlSrvConnection::OpenTable(CKuvTableBase** table, const CKuvIdentifier* name,
                                    const CKuvIdentifier* catalog,
                                    const CKuvIdentifier* schema) {
    if (!KuvRequireArgument(table) || !KuvRequireArgument(name)) return 0;
    *table = nullptr;
    KuvSqlSrvTableName names;
    if (!KeptName(name, names.table) || !KeptName(catalog, names.catalog) ||
        !KeptName(schema, names.schema)) {
        return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgTableMissing);
    }
    // The current schema is filled in here, before the access is made, so that the cache lookup
    // and the generated INSERT and SELECT all use the same owner.
    if (names.schema.text.empty() && current_schema_.Length() > 0) {
        KeptName(&current_schema_, names.schema);
    }
    // The access has an owner here until Describe has returned; only then does the caller get it,
    // and until then the caller's pointer stays null.
    auto made = std::make_unique<CKuvSqlSrvTable>(this, names);
    made->Describe();
    *table = made.release();
    return 1;
}

int CKuvSqlSrvConnection::CloseTable(CKuvTableBase** table) {
    if (!KuvRequireArgument(table) || !KuvRequireArgument(*table)) return 0;
    if ((*table)->Kind() != kKuvKindTable) return CKuvConnectionBase::CloseTable(table);
    delete *table;
    *table = nullptr;
    return 1;
}

void CKuvSqlSrvConnection::UnlinkTable(CKuvSqlSrvTable* table) {
    KuvSqlSrvUnlink(tables_, table);
}

void CKuvSqlSrvConnection::LinkTable(CKuvSqlSrvTable* table) {
    KuvSqlSrvLinkFirst(tables_, table);
}

const KuvSqlSrvTableEntry* CKuvSqlSrvConnection::DescribeTable(const KuvSqlSrvTableName& name) {
    if (fatal_ || !process_) return RaisedMessage(kKuvSqlSrvMsgPreviousFatal);
    const KuvSqlSrvTableEntry* cached =
        column_cache_.Find(name.catalog.text, name.schema.text, name.table.text);
    // A cached description needs no command, so it is served even while a result is pending. Only
    // a miss has to send a batch and can meet the busy message.
    if (cached) return cached;
    if (result_pending_) return RaisedMessage(kKuvSqlSrvMsgBusy);
    KuvSqlSrvTableEntry entry{name.catalog.text, name.schema.text, name.table.text, {}, {}};
    bool switched = false;
    if (KuvTry([&] {
            // sp_columns describes tables of the current database. With master current and a table
            // in other, the connection goes to other, reads the columns there and returns to
            // master; the flag is true only in between.
            if (!name.catalog.text.empty() && name.catalog.text != current_database_) {
                UseDatabase(name.catalog.text.c_str(), name.catalog.delimited);
                switched = true;
            }
            ReadColumns(name, entry);
            if (switched) {
                UseDatabase(current_database_, 1);
                switched = false;
            }
        })) {
        entry.column_list.reset(KuvSqlSrvNewColumnList(entry.columns));
        // The entry moves into the cache and the returned pointer refers to it there, so the
        // caller must not delete it.
        return &column_cache_.Store(std::move(entry));
    }
    // Saved before the cleanup, which runs commands of its own; the caller is to see the first
    // failure. The open batch is ended before the change back is sent.
    const EKuvErrorCode failure = KuvErrorCode();
    if (command_active_) EndOwnBatch();
    if (switched && !KuvTry([&] { UseDatabase(current_database_, 1); })) {
        EndOwnBatch();
        // When the way back fails as well, the connection may be in the wrong database. Marking it
        // fatal makes later descriptions stop at the first check of this method.
        fatal_ = 1;
    }
    KuvRaise(failure);
    return nullptr;
}

void CKuvSqlSrvConnection::ReadColumns(const KuvSqlSrvTableName& name, KuvSqlSrvTableEntry& entry) {
    // The owner is the table's schema, else the current schema, else the user name. If all three
    // are empty, sp_columns gets the table name alone.
    KuvSqlSrvName owner = name.schema;
    if (owner.text.empty()) KeptName(&current_schema_, owner);
    if (owner.text.empty()) owner.text = user_name_;
    std::string text = "sp_columns ";
    KuvSqlSrvAppendString(text, name.table.text.c_str());
    if (!owner.text.empty()) {
        text += ", ";
        KuvSqlSrvAppendString(text, owner.text.c_str());
    }
    StartOwnBatch(text.c_str(), false);
    // dbbind keeps the addresses of these variables and dbnextrow writes through them, so they
    // must outlive the read loop. Each row overwrites the last, which is why it is copied into the
    // entry at once.
    char column_name[kColumnNameMax + 2] = "";
    std::int32_t odbc_type = 0, precision = 0, scale = 0;
    std::uint8_t server_type = 0;
    const auto bind = [&](int column, int type, DbInt length, void* address) {
        CheckResult(dbbind(process_, column, type, length, static_cast<DbByte*>(address)));
    };
    bind(kColumnNameColumn, DB_BIND_NTSTRING, kColumnNameMax + 1, column_name);
    bind(kOdbcTypeColumn, DB_BIND_INT, 0, &odbc_type);
    bind(kPrecisionColumn, DB_BIND_INT, 0, &precision);
    bind(kScaleColumn, DB_BIND_INT, 0, &scale);
    bind(kServerTypeColumn, DB_BIND_TINY, 0, &server_type);
    for (DbRetCode read = dbnextrow(process_); read != DB_NO_MORE_ROWS;
         read = dbnextrow(process_)) {
        if (read != DB_REG_ROW) CheckResult(DB_FAIL);
        if (std::strlen(column_name) > kColumnNameMax) {
            KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgTableMissing);
        }
        entry.columns.push_back({column_name, precision, scale, odbc_type, server_type});
    }
    // sp_columns answers an unknown table with no rows and no error, so the empty list is the sign
    // of a missing table.
    if (entry.columns.empty()) KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgTableMissing);
    // Reached only on success; after a raise DescribeTable ends the batch, going by
    // command_active_.
    EndOwnBatch();
}
