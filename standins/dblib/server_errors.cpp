// The table of store error texts and the server messages they become.
#include "standins/dblib/server_errors.h"

#include <charconv>
#include <string>

namespace dblib {
namespace {

// Wraps an object name in single quotes, as the message texts show names. The name itself goes in
// unchanged, and an empty one gives two quotes with nothing between.
std::string quoted_name(std::string_view name) {
    return "'" + std::string(name) + "'";
}

// The text after `prefix` when `text` starts with it.
bool after(std::string_view text, std::string_view prefix, std::string_view& rest) {
    // substr clamps to the text's length, so a text shorter than the prefix simply compares
    // unequal. On a mismatch `rest` keeps its old value, so callers may read it only after a true
    // answer. On a match it is a view into `text` and lives no longer than that.
    if (text.substr(0, prefix.size()) != prefix) return false;
    rest = text.substr(prefix.size());
    return true;
}

// Builds every message of this file, with state fixed at 1.
ServerMessage message(int number, int severity, std::string text) {
    return {number, 1, severity, std::move(text)};
}

}  // namespace

// Tries the known store texts in turn, and the first match decides the number and severity. The
// tests from a fixed prefix come before the loose searches inside the text, which would otherwise
// claim texts that belong to a more exact case.
ServerMessage server_message_of_store_error(std::string_view text) {
    std::string_view rest;
    if (after(text, "#", rest)) {  // "#<number> <text>" of the store functions
        const std::size_t blank = rest.find(' ');
        int number = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + blank, number);
        // The digits must run right up to the blank. "#241 bad date" becomes message 241 with the
        // text "bad date", while "#12x bad" fails the test, drops through the later cases and ends
        // as 50000 with its "#" kept.
        if (blank != std::string_view::npos && error == std::errc{} && end == rest.data() + blank) {
            return message(number, 16, std::string(rest.substr(blank + 1)));
        }
    }
    if (after(text, "no such table: ", rest)) return invalid_object_message(rest);
    // Either call sets `rest` when it matches, so the name is right for both views and indexes.
    // Unlike a missing table (208), these two are answered as a failed drop.
    if (after(text, "no such view: ", rest) || after(text, "no such index: ", rest)) {
        return message(
            3701, 11,
            "Cannot drop the object " + quoted_name(rest) + ", because it does not exist.");
    }
    if (after(text, "no such column: ", rest)) {
        return message(207, 16, "Invalid column name " + quoted_name(rest) + ".");
    }
    if (after(text, "ambiguous column name: ", rest)) {
        return message(209, 16, "Ambiguous column name " + quoted_name(rest) + ".");
    }
    if (after(text, "no such function: ", rest)) {
        return message(195, 15, quoted_name(rest) + " is not a recognized built-in function name.");
    }
    if (after(text, "there is already another table or index with this name: ", rest)) {
        return message(
            2714, 16,
            "There is already an object named " + quoted_name(rest) + " in the database.");
    }
    // The name stands between the kind and " already exists", so both ends are needed. For "table
    // t already exists" the kind takes 6 characters and the ending is found at 7, which leaves the
    // one character "t".
    for (std::string_view kind : {"table ", "view ", "index ", "trigger "}) {
        const std::size_t exists = text.find(" already exists");
        // Requiring the ending matters because other store texts start with "table " too, such as
        // the one about a wrong number of supplied values. Those must pass through to the later
        // test.
        if (after(text, kind, rest) && exists != std::string_view::npos) {
            const std::string_view name = text.substr(kind.size(), exists - kind.size());
            return message(
                2714, 16,
                "There is already an object named " + quoted_name(name) + " in the database.");
        }
    }
    if (after(text, "near \"", rest)) {
        // Searches for the closing quote together with the words after it, so a token that itself
        // contains a double quote stays whole. Without that ending the text falls through to the
        // later cases.
        const std::size_t end = rest.find("\": syntax error");
        if (end != std::string_view::npos) return syntax_error_near(rest.substr(0, end));
    }
    if (text == "incomplete input") return message(102, 15, "Incorrect syntax near the end.");
    // The store lists the columns as "t.a, t.b", but the message names only the object, so the
    // text is cut at the first dot and gives "t". Text without a dot is quoted whole.
    if (after(text, "UNIQUE constraint failed: ", rest)) {
        return message(2627, 14,
                       "Violation of UNIQUE KEY constraint. Cannot insert duplicate key in "
                       "object " +
                           quoted_name(rest.substr(0, rest.find('.'))) + ".");
    }
    if (after(text, "NOT NULL constraint failed: ", rest)) {
        const std::size_t dot = rest.find('.');
        const std::string_view table = rest.substr(0, dot);
        // For "t.c" the dot is at 1, giving table "t" and column "c". Without a dot, both names
        // are the whole rest.
        const std::string_view column = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
        return message(515, 16,
                       "Cannot insert the value NULL into column " + quoted_name(column) +
                           ", table " + quoted_name(table) + "; column does not allow nulls.");
    }
    // These store texts carry their counts or a table name ahead of the fixed words, as in "2
    // values for 3 columns", so they are searched for anywhere in the text instead of by prefix.
    if (text.find("values were supplied") != std::string_view::npos ||
        text.find("values for") != std::string_view::npos) {
        return message(213, 16,
                       "Column name or number of supplied values does not match table "
                       "definition.");
    }
    // Anything not recognised keeps the store's own wording, so no failure is lost for want of an
    // entry above.
    return message(50000, 16, std::string(text));
}

ServerMessage unknown_database_message(std::string_view name) {
    return message(
        911, 16, "Could not locate entry in sysdatabases for database " + quoted_name(name) + ".");
}

ServerMessage database_exists_message(std::string_view name) {
    return message(1801, 16, "Database " + quoted_name(name) + " already exists.");
}

ServerMessage unknown_procedure_message(std::string_view name) {
    return message(2812, 16, "Could not find stored procedure " + quoted_name(name) + ".");
}

// Also used for the store's "no such table", so a missing object reads the same whichever side
// notices it.
ServerMessage invalid_object_message(std::string_view name) {
    return message(208, 16, "Invalid object name " + quoted_name(name) + ".");
}

ServerMessage unknown_owner_message(std::string_view name) {
    return message(2760, 16,
                   "The specified owner name " + quoted_name(name) +
                       " does not exist or you do not have permission to use it.");
}

// `commit` tells which statement was issued without an open transaction: true gives 3902, false
// 3903.
ServerMessage no_transaction_message(bool commit) {
    return commit ? message(3902, 16,
                            "The COMMIT TRANSACTION request has no corresponding BEGIN "
                            "TRANSACTION.")
                  : message(3903, 16,
                            "The ROLLBACK TRANSACTION request has no corresponding BEGIN "
                            "TRANSACTION.");
}

ServerMessage no_transaction_to_save_message() {
    return message(628, 16, "Cannot issue SAVE TRANSACTION when there is no active transaction.");
}

// Severity 0 marks this as information and not a failure; the other severities set in this file
// run from 11 to 16.
ServerMessage database_changed_message(std::string_view name) {
    return message(5701, 0, "Changed database context to " + quoted_name(name) + ".");
}

}  // namespace dblib
