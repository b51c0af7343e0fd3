// The schema statements of the test back end: CREATE TABLE, DROP TABLE, CREATE INDEX and DROP
// INDEX read from the prepared nodes and carried out in the SQLite file. A table keeps each
// column's SQL-92 type name, so that describing it reads the same type back; NOT NULL and
// DEFAULT stay on the columns and PRIMARY KEY and UNIQUE become unique indexes. What SQLite
// cannot keep as written (CHECK, FOREIGN KEY, REFERENCES, constraint attributes, COLLATE,
// domains, temporary tables and ON COMMIT actions) is refused with 2560 before anything is
// changed; catalogs and schemas are refused by the connection base with 40975.
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/list_nodes.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/statements/constraint_nodes.h"
#include "sqldriver/syntax/statements/drop_statements.h"
#include "sqldriver/syntax/statements/schema_definitions.h"
#include "sqldriver/syntax/statements/table_definition.h"
#include "sqldriver/syntax/table_name.h"
#include "sqldriver/tests/backend/sqlite_backend.h"
#include "sqldriver/tests/backend/sqlite_types.h"
#include "sqldriver/types/value.h"

namespace {

constexpr int kUniqueKey = 1;
constexpr int kPrimaryKey = 2;

// An SQLite identifier in backquotes, its backquotes doubled: unlike a double-quoted one, it
// never reads as a string when no column has that name.
std::string Quoted(const CKuvIdentifier& name) {
    std::string quoted = "`";
    for (char c : KuvSqliteNative(name.Text())) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

void Refuse() {
    KuvRaise(kKuvErrFeatureNotSupported);
}

// One column of the table being built.
struct ColumnText {
    CKuvIdentifier name;
    std::string type;
    std::string default_value;  // the DEFAULT clause's text, empty without one
    bool not_null = false;
};

// A key: its kind and its columns.
struct KeyText {
    int kind;
    std::vector<CKuvIdentifier> columns;
};

std::string TypeNameOf(const CKuvColumnDef& column) {
    const auto* type = dynamic_cast<const CKuvDataTypeNode*>(column.GetType());
    if (!type || !type->TypeValue()) Refuse();  // a domain
    CKuvUcStr name;
    type->TypeValue()->GetTypeName(name);
    std::string text = KuvSqliteNative(name);
    // Only a type that the table's description reads back is kept.
    if (!std::unique_ptr<CKuvValue>(KuvSqliteColumnType(text))) Refuse();
    return text;
}

std::string DefaultOf(const CKuvColumnDef& column) {
    const CKuvNode* value = column.GetDefault();
    if (!value) return std::string();
    if (value->Kind() == kKuvNodeNullSpec) return "NULL";
    const auto* literal = dynamic_cast<const CKuvLiteral*>(value);
    // USER and the datetime functions have no SQLite default of the same meaning.
    if (!literal || !literal->GetValue()) Refuse();
    CKuvUcStr text;
    literal->GetValue()->GetLiteral(text);
    return KuvSqliteNative(text);
}

std::vector<CKuvIdentifier> NamesOf(const CKuvColumnNameList* list) {
    std::vector<CKuvIdentifier> names;
    for (int i = 0; list && i < list->GetCount(); ++i) names.push_back(*list->GetName(i));
    return names;
}

// The key of a UNIQUE or PRIMARY KEY body; refuses every other body and any attributes.
int KeyKindOf(const CKuvConstraintDef& constraint) {
    if (constraint.GetAttrs()) Refuse();
    const auto* uniqueness = dynamic_cast<const CKuvUniqueSpec*>(constraint.GetBody());
    if (!uniqueness) Refuse();
    return uniqueness->GetPrimaryKey();
}

// The statements that create `table` in SQLite; raises 2560 for what it cannot keep.
std::vector<std::string> TableStatements(const CKuvCreateTable& table) {
    if (table.GetScope() != 1 || table.GetOnCommit() != 0) Refuse();
    std::vector<ColumnText> columns;
    std::vector<KeyText> keys;
    for (int i = 0; i < table.ColumnCount(); ++i) {
        const CKuvColumnDef& column = *table.GetColumn(i);
        if (column.GetCollationName()) Refuse();
        ColumnText text{column.GetColumnName(), TypeNameOf(column), DefaultOf(column)};
        for (int c = 0; c < column.ConstraintCount(); ++c) {
            const CKuvConstraintDef& constraint = *column.GetConstraint(c);
            if (constraint.GetBody() && constraint.GetBody()->Kind() == kKuvNodeNotNullSpec) {
                if (constraint.GetAttrs()) Refuse();
                text.not_null = true;
                continue;
            }
            keys.push_back({KeyKindOf(constraint), {column.GetColumnName()}});
        }
        columns.push_back(text);
    }
    for (int i = 0; i < table.ConstraintCount(); ++i) {
        const CKuvConstraintDef& constraint = *table.GetConstraint(i);
        const auto* unique = dynamic_cast<const CKuvUniqueConstraintDef*>(constraint.GetBody());
        if (!unique || constraint.GetAttrs()) Refuse();
        keys.push_back({unique->GetUniqueness()->GetPrimaryKey(), NamesOf(unique->GetColumns())});
    }
    // A primary key's columns are NOT NULL.
    for (const KeyText& key : keys) {
        for (const CKuvIdentifier& name : key.columns) {
            for (ColumnText& column : columns) {
                if (key.kind == kPrimaryKey && column.name == name) column.not_null = true;
            }
        }
    }
    const std::string name = Quoted(table.GetName()->GetName());
    std::string create = "CREATE TABLE " + name + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) create += ", ";
        // The type as a string, which SQLite keeps as the declared type: it cannot read the
        // "TO" of an interval type otherwise.
        create += Quoted(columns[i].name) + " '" + columns[i].type + "'";
        if (columns[i].not_null) create += " NOT NULL";
        if (!columns[i].default_value.empty()) create += " DEFAULT " + columns[i].default_value;
    }
    std::vector<std::string> statements{create + ")"};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        std::string index = "CREATE UNIQUE INDEX " +
                            Quoted(CKuvIdentifier((KuvSqliteNative(table.GetName()->GetName().Text()) +
                                                   (keys[k].kind == kPrimaryKey ? "_PK" : "_UK") +
                                                   std::to_string(k + 1))
                                                      .c_str())) +
                            " ON " + name + " (";
        for (std::size_t c = 0; c < keys[k].columns.size(); ++c)
            index += (c > 0 ? ", " : "") + Quoted(keys[k].columns[c]);
        statements.push_back(index + ")");
    }
    return statements;
}

}  // namespace

int CKuvSqliteConnection::RunDefinition(const std::vector<std::string>& statements) {
    BeforeChange();
    Execute("SAVEPOINT kuv_definition");
    for (const std::string& statement : statements) {
        // SQLite refuses what it cannot do (a table that exists, an index of a missing
        // column): nothing of the definition stays.
        if (sqlite3_exec(database_, statement.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            Execute("ROLLBACK TO kuv_definition");
            Execute("RELEASE kuv_definition");
            return KuvRaise(kKuvErrInvalidArguments);
        }
    }
    Execute("RELEASE kuv_definition");
    return 1;
}

void CKuvSqliteConnection::Execute(const char* sql) {
    sqlite3_exec(database_, sql, nullptr, nullptr, nullptr);
}

int CKuvSqliteConnection::CreateTable(CKuvNode* statement) {
    const auto* table = dynamic_cast<const CKuvCreateTable*>(statement);
    if (!table || !table->GetName()) return KuvRaise(kKuvErrInvalidArguments);
    return RunDefinition(TableStatements(*table));
}

int CKuvSqliteConnection::DropTable(CKuvNode* statement) {
    const auto* drop = dynamic_cast<const CKuvDropTable*>(statement);
    if (!drop || !drop->GetName()) return KuvRaise(kKuvErrInvalidArguments);
    // SQLite drops a table's indexes with it; nothing else can depend on it here.
    return RunDefinition({"DROP TABLE " + Quoted(drop->GetName()->GetName())});
}

int CKuvSqliteConnection::CreateIndex(CKuvNode* statement) {
    const auto* index = dynamic_cast<const CKuvCreateIndex*>(statement);
    if (!index || !index->GetName() || !index->GetTableName())
        return KuvRaise(kKuvErrInvalidArguments);
    std::string create = index->GetUnique() == 1 ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    create += Quoted(index->GetName()->GetName()) + " ON " +
              Quoted(index->GetTableName()->GetName()) + " (";
    const std::vector<CKuvIdentifier> columns = NamesOf(index->GetColumns());
    for (std::size_t c = 0; c < columns.size(); ++c)
        create += (c > 0 ? ", " : "") + Quoted(columns[c]);
    return RunDefinition({create + ")"});
}

int CKuvSqliteConnection::DropIndex(CKuvNode* statement) {
    const auto* drop = dynamic_cast<const CKuvDropIndex*>(statement);
    if (!drop || !drop->GetName()) return KuvRaise(kKuvErrInvalidArguments);
    return RunDefinition({"DROP INDEX " + Quoted(drop->GetName()->GetName())});
}
