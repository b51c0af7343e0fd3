// Server messages for the store's errors: the numbers, states and severities a Transact-SQL
// server gives for the same failure, with its wording.
//
//   no such table: t                  208  Invalid object name 't'.
//   no such column: c                 207  Invalid column name 'c'.
//   table t already exists            2714 There is already an object named 't' in the database.
//   near "x": syntax error            102  Incorrect syntax near 'x'.
//   UNIQUE constraint failed: t.c     2627 Violation of UNIQUE KEY constraint ...
//   #241 text (the store functions)   241  text
//   anything else                     50000, severity 16, the store's own text
#pragma once

#include <string_view>

#include "standins/dblib/sql_translator.h"

namespace dblib {

// Severity 16 unless stated; state 1.
ServerMessage server_message_of_store_error(std::string_view store_text);

// Messages the connection raises itself.
ServerMessage unknown_database_message(std::string_view name);   // 911
ServerMessage database_exists_message(std::string_view name);    // 1801
ServerMessage unknown_procedure_message(std::string_view name);  // 2812
ServerMessage invalid_object_message(std::string_view name);     // 208
ServerMessage unknown_owner_message(std::string_view name);      // 2760
ServerMessage no_transaction_message(bool commit);               // 3902, 3903
ServerMessage no_transaction_to_save_message();                  // 628
ServerMessage database_changed_message(std::string_view name);   // 5701, severity 0

}  // namespace dblib
