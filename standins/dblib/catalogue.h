// The server catalogue of one database, kept in the database's own SQLite file beside the user
// tables:
//   sysusers(uid, gid, name)      a table: "public" (a group, uid = gid = 0), "dbo" (uid 1) and
//                                 every login that used the database
//   sysobjects(name, uid, type)   a view over the store's own catalogue, so it is always in step:
//                                 'S' sysusers and sysobjects, 'U' tables, 'V' views; uid the
//                                 owner (dbo unless recorded)
//   quill_owners(name, uid)       the owners recorded when tables and views are created
//   quill_permissions(statement, grantor)   GRANT and REVOKE statements, recorded
// Names beginning with "quill_" or "sqlite_" are the stand-in's and the store's own and are not
// listed. Every text that comes from a statement goes in as a bound value.
//
// Also the catalogue procedures sp_tables and sp_columns. Functions take the schema ("main" or
// an attached database's alias) and answer store error codes (SQLITE_OK on success).
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/dblib/row_table.h"

namespace dblib {

// Creates the catalogue objects that are missing.
int ensure_catalogue(sqlite3* db, std::string_view schema);

// Adds `user` to sysusers unless it is there (names compare case-blind).
int register_user(sqlite3* db, std::string_view schema, std::string_view user);

// The uid of `user`, or nothing.
std::optional<std::int64_t> user_id(sqlite3* db, std::string_view schema, std::string_view user);

// The owner's name of the table or view `object`, or nothing when there is none.
std::optional<std::string> owner_of(sqlite3* db, std::string_view schema, std::string_view object);

// Records `owner_uid` as the owner of the new `object`, or forgets the owner of a dropped one.
int record_owner(sqlite3* db, std::string_view schema, std::string_view object,
                 std::int64_t owner_uid);
int forget_owner(sqlite3* db, std::string_view schema, std::string_view object);

int record_permission(sqlite3* db, std::string_view statement, std::string_view grantor);

// sp_tables [name [, owner [, qualifier [, type]]]]: TABLE_QUALIFIER, TABLE_OWNER, TABLE_NAME,
// TABLE_TYPE ("SYSTEM TABLE", "TABLE", "VIEW"), REMARKS, one row per table or view whose name and
// owner match the LIKE patterns (an absent one matches all) and whose type is listed in `type`
// (quoted names separated by commas, as "'TABLE','VIEW'") when given.
int sp_tables(sqlite3* db, std::string_view database, const std::vector<std::string>& arguments,
              RowTable& result);

// sp_columns table [, owner [, qualifier [, column]]]: TABLE_QUALIFIER, TABLE_OWNER, TABLE_NAME,
// COLUMN_NAME, DATA_TYPE (ODBC), TYPE_NAME, PRECISION, LENGTH, SCALE, RADIX, NULLABLE, REMARKS,
// SS_DATA_TYPE (server type code; the nullable form for nullable columns), one row per column
// in column order; no rows when there is no such table of that owner. A column of a type the
// server does not know (a view's computed column) is described as varchar(255).
int sp_columns(sqlite3* db, std::string_view database, const std::vector<std::string>& arguments,
               RowTable& result);

}  // namespace dblib
