// The catalogue objects of a database file and the catalogue procedures.
#include "standins/dblib/catalogue.h"

#include <algorithm>
#include <cctype>

#include "platform/case_blind.h"
#include "standins/dblib/dblib.h"
#include "standins/dblib/server_types.h"
#include "standins/dblib/store.h"

namespace dblib {
namespace {

// "%s" in the texts below stands for the schema.
constexpr const char* kCatalogueObjects[] = {
    "CREATE TABLE IF NOT EXISTS %s.sysusers(uid INTEGER PRIMARY KEY, gid INTEGER NOT NULL, "
    "name varchar(30) NOT NULL UNIQUE COLLATE NOCASE)",
    "INSERT OR IGNORE INTO %s.sysusers VALUES (0, 0, 'public'), (1, 0, 'dbo')",
    "CREATE TABLE IF NOT EXISTS %s.quill_owners(name TEXT PRIMARY KEY COLLATE NOCASE, "
    "uid INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS %s.quill_permissions(statement TEXT NOT NULL, "
    "grantor TEXT NOT NULL)",
    "CREATE VIEW IF NOT EXISTS %s.sysobjects AS SELECT m.name AS name, COALESCE(o.uid, 1) AS uid, "
    "CASE WHEN m.name IN ('sysusers', 'sysobjects') THEN 'S' WHEN m.type = 'view' THEN 'V' "
    "ELSE 'U' END AS type FROM sqlite_master m LEFT JOIN quill_owners o ON o.name = m.name "
    "WHERE m.type IN ('table', 'view') AND m.name NOT LIKE 'sqlite\\_%%' ESCAPE '\\' "
    "AND m.name NOT LIKE 'quill\\_%%' ESCAPE '\\'",
};

// `text` with every "%s" replaced by the delimited schema (and "%%" by "%").
std::string in_schema(const char* text, std::string_view schema) {
    std::string result;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // The schema cannot be a bound value, because SQL parameters stand for values and not
            // for names; it is therefore written into the text in delimited form.
            result += store_name(schema);
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            // A LIKE pattern in these texts has to double its percent sign: 'quill\_%%' reaches
            // SQLite as 'quill\_%'.
            result += '%';
            ++p;
        } else {
            result += *p;
        }
    }
    return result;
}

StoredValue text_value(std::string text) {
    StoredValue value;
    value.kind = ValueView::Kind::kText;
    value.bytes = std::move(text);
    return value;
}

StoredValue integer_value(std::int64_t number) {
    StoredValue value;
    value.kind = ValueView::Kind::kInteger;
    value.integer = number;
    return value;
}

// A missing trailing argument reads as an empty string, so the procedures below treat "not given"
// and "given as empty" alike.
std::string argument(const std::vector<std::string>& arguments, std::size_t index) {
    return index < arguments.size() ? arguments[index] : std::string{};
}

// The result of a step that should have ended the statement.
int done_code(int step) {
    return step == SQLITE_DONE || step == SQLITE_ROW ? SQLITE_OK : step;
}

}  // namespace

// The probe looks for sysobjects because the list creates it last: once it exists, the earlier
// texts have run. If a run stops halfway, the next call repeats the list, and IF NOT EXISTS and OR
// IGNORE pass over what is already there. An object added to the list must stay before the view,
// and is not created in a database that already has the view.
int ensure_catalogue(sqlite3* db, std::string_view schema) {
    StoreStatement probe;
    int code = probe.prepare(
        db, in_schema("SELECT 1 FROM %s.sqlite_master WHERE name = 'sysobjects'", schema));
    if (code != SQLITE_OK) return code;
    code = probe.step();
    if (code == SQLITE_ROW) return SQLITE_OK;
    if (code != SQLITE_DONE) return code;
    for (const char* text : kCatalogueObjects) {
        code = run_store_text(db, in_schema(text, schema).c_str());
        if (code != SQLITE_OK) return code;
    }
    return SQLITE_OK;
}

// The comparison is case-blind through the NOCASE collation of sysusers.name. A store error and an
// unknown user both give nothing, so a caller cannot tell them apart.
std::optional<std::int64_t> user_id(sqlite3* db, std::string_view schema, std::string_view user) {
    StoreStatement query;
    if (query.prepare(db, in_schema("SELECT uid FROM %s.sysusers WHERE name = ?", schema)) !=
        SQLITE_OK) {
        return std::nullopt;
    }
    query.bind_text(1, user);
    if (query.step() != SQLITE_ROW) return std::nullopt;
    return query.integer(0);
}

// The new uid is one above the highest: with only public (0) and dbo (1) present, the first login
// gets 2 and the next 3. The gid 0 puts the user in the group public. Needs the tables of
// ensure_catalogue.
int register_user(sqlite3* db, std::string_view schema, std::string_view user) {
    if (user_id(db, schema, user)) return SQLITE_OK;
    StoreStatement insert;
    const int code =
        insert.prepare(db, in_schema("INSERT OR IGNORE INTO %s.sysusers(uid, gid, name) "
                                     "SELECT MAX(uid) + 1, 0, ? FROM %s.sysusers",
                                     schema));
    if (code != SQLITE_OK) return code;
    insert.bind_text(1, user);
    return done_code(insert.step());
}

// Reads through the sysobjects view, so an object without a recorded owner answers "dbo", and the
// names the view hides answer nothing. The collation is spelled out because the view's name column
// comes from sqlite_master, which compares case-sensitively.
std::optional<std::string> owner_of(sqlite3* db, std::string_view schema, std::string_view object) {
    StoreStatement query;
    if (query.prepare(db, in_schema("SELECT u.name FROM %s.sysobjects o JOIN %s.sysusers u "
                                    "ON u.uid = o.uid WHERE o.name = ? COLLATE NOCASE",
                                    schema)) != SQLITE_OK) {
        return std::nullopt;
    }
    query.bind_text(1, object);
    if (query.step() != SQLITE_ROW) return std::nullopt;
    return query.text(0);
}

// The name is a case-blind primary key, so recording an object again replaces its earlier owner
// instead of adding a second row, which would list the object twice in sysobjects.
int record_owner(sqlite3* db, std::string_view schema, std::string_view object,
                 std::int64_t owner_uid) {
    StoreStatement insert;
    const int code = insert.prepare(
        db, in_schema("INSERT OR REPLACE INTO %s.quill_owners(name, uid) VALUES (?, ?)", schema));
    if (code != SQLITE_OK) return code;
    insert.bind_text(1, object);
    insert.bind_int(2, owner_uid);
    return done_code(insert.step());
}

// Without this, a later object of the same name would take over the old owner. Deleting a row that
// is not there still ends in SQLITE_DONE, so an object with no recorded owner gives SQLITE_OK.
int forget_owner(sqlite3* db, std::string_view schema, std::string_view object) {
    StoreStatement remove;
    const int code =
        remove.prepare(db, in_schema("DELETE FROM %s.quill_owners WHERE name = ?", schema));
    if (code != SQLITE_OK) return code;
    remove.bind_text(1, object);
    return done_code(remove.step());
}

int record_permission(sqlite3* db, std::string_view statement, std::string_view grantor) {
    StoreStatement insert;
    const int code =
        insert.prepare(db, "INSERT INTO main.quill_permissions(statement, grantor) VALUES (?, ?)");
    if (code != SQLITE_OK) return code;
    insert.bind_text(1, statement);
    insert.bind_text(2, grantor);
    return done_code(insert.step());
}

int sp_tables(sqlite3* db, std::string_view database, const std::vector<std::string>& arguments,
              RowTable& result) {
    // The columns are set before any early return, so a call that matches nothing still describes
    // its result.
    result = {};
    for (const char* name :
         {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}) {
        result.columns.push_back({name, DB_TYPE_VARCHAR, 0});
    }
    const std::string qualifier = argument(arguments, 2);
    // The qualifier is compared as a whole name, not as a pattern; another database's name gives
    // no rows and no error.
    if (!qualifier.empty() && !platform::equal_case_blind(qualifier, database)) return SQLITE_OK;
    const std::string types = argument(arguments, 3);
    StoreStatement query;
    // Ordering by the type letter puts system tables (S) first, then tables (U), then views (V).
    const int code =
        query.prepare(db,
                      "SELECT o.name, u.name, o.type FROM main.sysobjects o JOIN main.sysusers u "
                      "ON u.uid = o.uid WHERE o.name LIKE ?1 AND u.name LIKE ?2 "
                      "ORDER BY o.type, u.name, o.name");
    if (code != SQLITE_OK) return code;
    const std::string name = argument(arguments, 0);
    const std::string owner = argument(arguments, 1);
    query.bind_text(1, name.empty() ? "%" : name);
    query.bind_text(2, owner.empty() ? "%" : owner);
    int step = SQLITE_OK;
    while ((step = query.step()) == SQLITE_ROW) {
        const std::string kind = query.text(2);
        const std::string type = kind == "S" ? "SYSTEM TABLE" : kind == "V" ? "VIEW" : "TABLE";
        if (!types.empty()) {
            std::string upper = types;
            std::transform(upper.begin(), upper.end(), upper.begin(),
                           [](unsigned char c) { return std::toupper(c); });
            // The quotes are part of the search, so that 'SYSTEM TABLE' in the list does not also
            // select TABLE. A type given without quotes matches nothing.
            if (upper.find("'" + type + "'") == std::string::npos) continue;
        }
        result.rows.push_back({text_value(std::string(database)), text_value(query.text(1)),
                               text_value(query.text(0)), text_value(type), StoredValue{}});
    }
    // step holds the code that ended the loop: SQLITE_DONE becomes SQLITE_OK, and an error is
    // passed on with the rows read so far left in result.
    return done_code(step);
}

int sp_columns(sqlite3* db, std::string_view database, const std::vector<std::string>& arguments,
               RowTable& result) {
    result = {};
    constexpr struct {
        const char* name;
        int type;
    } kColumns[] = {
        {"TABLE_QUALIFIER", DB_TYPE_VARCHAR}, {"TABLE_OWNER", DB_TYPE_VARCHAR},
        {"TABLE_NAME", DB_TYPE_VARCHAR},      {"COLUMN_NAME", DB_TYPE_VARCHAR},
        {"DATA_TYPE", DB_TYPE_SMALLINT},      {"TYPE_NAME", DB_TYPE_VARCHAR},
        {"PRECISION", DB_TYPE_INT},           {"LENGTH", DB_TYPE_INT},
        {"SCALE", DB_TYPE_SMALLINT},          {"RADIX", DB_TYPE_SMALLINT},
        {"NULLABLE", DB_TYPE_SMALLINT},       {"REMARKS", DB_TYPE_VARCHAR},
        {"SS_DATA_TYPE", DB_TYPE_TINYINT},
    };
    for (const auto& column : kColumns) result.columns.push_back({column.name, column.type, 0});
    const std::string table = argument(arguments, 0);
    const std::string owner = argument(arguments, 1);
    const std::string qualifier = argument(arguments, 2);
    const std::string only_column = argument(arguments, 3);
    const std::optional<std::string> table_owner = owner_of(db, "main", table);
    // Unlike sp_tables, table and owner are whole names here, compared case-blind, and "%" is no
    // wildcard.
    if (table.empty() || !table_owner ||
        (!owner.empty() && !platform::equal_case_blind(owner, *table_owner)) ||
        (!qualifier.empty() && !platform::equal_case_blind(qualifier, database))) {
        return SQLITE_OK;
    }
    StoreStatement query;
    const int code =
        query.prepare(db, "SELECT name, type, \"notnull\" FROM pragma_table_info(?1, 'main')");
    if (code != SQLITE_OK) return code;
    query.bind_text(1, table);
    int step = SQLITE_OK;
    while ((step = query.step()) == SQLITE_ROW) {
        const std::string name = query.text(0);
        if (!only_column.empty() && !platform::equal_case_blind(only_column, name)) continue;
        // The fallback is evaluated for every column, even when the declared type is known, so
        // "varchar(255)" must remain a declaration that server_type_of_declaration recognises.
        ServerType type = server_type_of_declaration(query.text(1))
                              .value_or(*server_type_of_declaration("varchar(255)"));
        const bool nullable = query.integer(2) == 0;
        // ODBC codes 2 to 8 run from SQL_NUMERIC to SQL_DOUBLE; only these types get a SCALE and a
        // RADIX below.
        const bool numeric =
            type.odbc_type >= 2 && type.odbc_type <= 8 && type.code != DB_TYPE_CHAR;
        const bool decimal = type.code == DB_TYPE_DECIMAL || type.code == DB_TYPE_NUMERIC;
        // A declared length wins. Otherwise a decimal takes its precision plus 2, room for sign
        // and point, so precision 10 gives 12; other types take their fixed size.
        const int length = type.length > 0 ? type.length
                           : decimal       ? type.precision + 2
                                           : fixed_size_of(type.code);
        // The values are matched to kColumns by position alone, so both lists must change
        // together.
        std::vector<StoredValue> row = {
            text_value(std::string(database)),
            text_value(*table_owner),
            text_value(table),
            text_value(name),
            integer_value(type.odbc_type),
            text_value(type.name),
            integer_value(type.precision),
            integer_value(length),
            numeric ? integer_value(type.scale) : StoredValue{},
            numeric ? integer_value(10) : StoredValue{},
            integer_value(nullable ? 1 : 0),
            StoredValue{},
            integer_value(nullable ? nullable_type_code(type.code) : type.code),
        };
        result.rows.push_back(std::move(row));
    }
    return done_code(step);
}

}  // namespace dblib
