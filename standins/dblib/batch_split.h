// Splitting a batch into its statements. Transact-SQL needs no separator between statements, so
// a statement ends at a ";" outside parentheses or where a word that begins a statement (SELECT,
// INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, GRANT, REVOKE, USE, BEGIN, COMMIT, ROLLBACK, EXEC,
// EXECUTE) stands outside parentheses, unless that word continues the statement:
//   after "(", ",", ON, AS, UNION, ALL, EXCEPT, INTERSECT, FOR, GRANT, REVOKE or WITH
//     ("CREATE VIEW v AS SELECT", "GRANT SELECT, INSERT ON", "ON DELETE CASCADE",
//     "WITH GRANT OPTION");
//   SELECT in an INSERT before its first SELECT ("INSERT INTO t SELECT ...");
//   the first DROP in an ALTER ("ALTER TABLE t DROP COLUMN c").
#pragma once

#include <vector>

#include "standins/dblib/sql_tokenizer.h"

namespace dblib {

// The statements of a batch, each its tokens without the ";"; statements of only blanks and
// comments are left out.
std::vector<std::vector<Token>> split_batch(std::vector<Token> tokens);

// True for the tokens that carry no meaning (blanks, comments).
inline bool is_filler(const Token& token) {
    return token.kind == TokenKind::kSpace || token.kind == TokenKind::kComment;
}

}  // namespace dblib
