// The translator of one Transact-SQL statement (tokens from batch_split.h) into what the store
// executes: SQLite text, or one of the statements that the connection carries out itself.
//
// Rewrites of SQL text, token by token (quoted texts and comments are never touched inside):
//   [name], "name"                  ->  "name"
//   0x0AFF                          ->  X'0AFF'
//   '1995-6-8 00:00:00', '19950608' ->  '1995-06-08 00:00:00.000' (any datetime form of
//                                       datetime_text.h; other texts stay)
//   a + b                           ->  a || b when an operand of the chain is character (a
//                                       text, a character column, a character function)
//   CONVERT(varchar(10), x)         ->  CONVERT('varchar(10)', x)    (a function of the store)
//   DATEPART(year, x)               ->  DATEPART('year', x)          (a function of the store)
//   ... FOR BROWSE [OF a, b]        ->  ...                          (dropped)
//   table names cat.sch.t, cat..t,  ->  t, or "cat".t for another database (attached by the
//   sch.t                               connection); the owner is checked by the connection
//   column names a.b.c (3+ parts)   ->  b.c (the table and the column)
// CHARINDEX, DATALENGTH, GETDATE, USER_NAME, SUSER_NAME and DB_NAME are functions of the store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/dblib/sql_tokenizer.h"

namespace dblib {

enum class StatementKind {
    kSql,             // SQLite text in `sql`
    kUse,             // use `target`
    kBeginTran,       // BEGIN TRAN[SACTION]
    kCommitTran,      // COMMIT [TRAN[SACTION] | WORK]
    kRollbackTran,    // ROLLBACK [TRAN[SACTION] [name] | WORK]; a savepoint's name: `target`
    kSaveTran,        // SAVE TRAN[SACTION] `target`
    kProcedure,       // [EXEC[UTE]] `target` `arguments`
    kPermission,      // GRANT or REVOKE, recorded: `sql` holds the statement text
    kCreateDatabase,  // CREATE DATABASE `target`
};

// A table name as written: database and owner empty when not given.
struct ObjectName {
    std::string database;
    std::string owner;
    std::string name;
};

struct TranslatedStatement {
    StatementKind kind = StatementKind::kSql;
    std::string sql;
    std::string target;
    std::vector<std::string> arguments;
    std::vector<ObjectName> tables;      // every table name in a table position
    std::vector<std::string> databases;  // other databases the text names
    std::optional<ObjectName> created;   // CREATE TABLE or CREATE VIEW
    std::optional<ObjectName> dropped;   // DROP TABLE or DROP VIEW
    std::vector<int> result_types;       // per leading select item: DB_TYPE_... or 0
};

// A server message for a statement the translator refuses.
struct ServerMessage {
    int number = 0;
    int state = 1;
    int severity = 0;
    std::string text;
};

// What the translator asks about the tables of the statement.
class SchemaLookup {
  public:
    virtual ~SchemaLookup() = default;
    // True when `column` of one of `tables` is declared with a character type.
    virtual bool is_character_column(const std::vector<ObjectName>& tables,
                                     std::string_view column) = 0;
};

// Translates `tokens` for a connection whose current database is `current_database`; false
// with `error` (102 syntax) for forms the store must not run (its own statements ATTACH,
// PRAGMA ..., which are no Transact-SQL).
bool translate_statement(const std::vector<Token>& tokens, std::string_view current_database,
                         SchemaLookup& schema, TranslatedStatement& statement,
                         ServerMessage& error);

// The message for a text the tokenizer could not read (105 unclosed quote).
ServerMessage unclosed_quote_message(const TokenizeError& error);

// A syntax error near `near` (102).
ServerMessage syntax_error_near(std::string_view near);

}  // namespace dblib
