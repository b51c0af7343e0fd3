// The list of expected differences between our side and PostgreSQL 15.
//
// Not marked on any case, because the comparison itself allows for them:
// - NULLs sort first ascending in our engine and last in PostgreSQL: ordered results compare
//   the run of NULL sort keys wherever each side puts it.
// - OVERLAPS and SUBSTRING follow SQL-92 on both sides.
// - CURRENT_DATE, CURRENT_TIME and CURRENT_TIMESTAMP read the clock at every evaluation, in
//   whole seconds (PostgreSQL reads it once a transaction, in microseconds); no case reads them.
// - An expression over literals is computed when the statement is prepared, so 1/0 fails at
//   prepare (a plain `statement error 8716`), where PostgreSQL fails when the query runs.
// - A year-month interval times or divided by a number is truncated to whole months
//   (PostgreSQL carries the rest into days): such cases carry their expected rows.
// - The datetime difference (a - b) DAY TO SECOND and COLLATE with the driver's collations are
//   SQL-92 forms PostgreSQL lacks: their cases carry their expected rows.
// - VALUES rows of different degree are accepted by our parser and refused when the statement is
//   prepared; PostgreSQL refuses them too, so such a case is a plain `statement error`, checked
//   once our engine prepares statements.
#include "sqldriver/tests/differential/known_differences.h"

#include <array>

#include "sqldriver/tests/differential/find_named.h"

namespace kuv_differential {

namespace {

// Each entry gives a name, a kind, the side the difference belongs to and the reason. Names must
// be unique, because the lookup returns the first match. The array's size is deduced, so a new
// entry needs no count, but it must spell out KnownDifference for the deduction to work. Adjacent
// literals join without a separator, so each piece that continues ends with its own blank. A
// worked case: for a text of three characters, octet-length expects 2 x 3 = 6 and bit-length 16 x
// 3 = 48.
constexpr std::array kDifferences = {
    KnownDifference{"parenthesised-query-before-union", DifferenceKind::kRefusal, "parser",
                    "a parenthesised query followed by UNION is read as a table reference, which "
                    "needs a correlation name (14122)"},
    KnownDifference{"null-in-value-list", DifferenceKind::kRefusal, "parser",
                    "NULL is no value expression: an IN value list cannot hold it (14093)"},
    KnownDifference{"national-literal-not-read", DifferenceKind::kRefusal, "parser",
                    "the lexer reads no national character literal: N'abc' is the name N "
                    "before a literal, so FROM is expected there (14100)"},
    KnownDifference{"match-only-printed", DifferenceKind::kResult, "engine",
                    "MATCH is printed for the back end only: preparing it raises 2560"},
    KnownDifference{"truth-test-only-printed", DifferenceKind::kResult, "engine",
                    "IS TRUE, IS FALSE and IS UNKNOWN are printed for the back end only: preparing "
                    "them raises 2560"},
    KnownDifference{"double-arithmetic", DifferenceKind::kResult, "engine",
                    "numbers compute in DOUBLE PRECISION, so 7/2 is 3.5"},
    KnownDifference{"cast-truncates", DifferenceKind::kResult, "engine",
                    "CAST of an exact number to an integer type truncates toward zero (SQL-92 "
                    "leaves truncation or rounding to the implementation)"},
    KnownDifference{"char-literal-padding", DifferenceKind::kResult, "engine",
                    "a character literal is CHARACTER(n), so a CASE or COALESCE over literals of "
                    "different lengths pads the shorter ones to the longest"},
    KnownDifference{"concat-keeps-padding", DifferenceKind::kResult, "engine",
                    "a CHARACTER(n) value keeps its trailing blanks in a concatenation"},
    KnownDifference{"date-plus-interval", DifferenceKind::kResult, "engine",
                    "a DATE plus or minus an interval is a DATE (PostgreSQL makes it a "
                    "timestamp)"},
    KnownDifference{"interval-fields-normalised", DifferenceKind::kResult, "engine",
                    "a day-time interval is one count of seconds, so 24 hours print as a day"},
    KnownDifference{"padded-comparison", DifferenceKind::kResult, "engine",
                    "the shorter text is padded with blanks in comparisons, VARCHAR too"},
    KnownDifference{"natural-join-without-common-columns", DifferenceKind::kRefusal, "engine",
                    "a NATURAL JOIN of tables without a common column name is refused (14252), "
                    "where PostgreSQL makes it a cross join"},
    KnownDifference{"qualified-common-column", DifferenceKind::kResult, "engine",
                    "a qualified reference to a NATURAL or USING column reads the common column "
                    "(the COALESCE of both sides), where PostgreSQL reads that table's own "
                    "column, NULL in the rows its side has none"},
    KnownDifference{"char-kept-in-varchar", DifferenceKind::kResult, "engine",
                    "a CHAR value in a VARCHAR column of a set operation keeps its blanks, where "
                    "PostgreSQL drops them when the first operand is VARCHAR"},
    KnownDifference{"char-length-of-char", DifferenceKind::kResult, "engine",
                    "CHAR_LENGTH of a CHAR(n) value is n"},
    KnownDifference{"octet-length", DifferenceKind::kResult, "engine",
                    "OCTET_LENGTH counts two octets a character (2 x L)"},
    KnownDifference{"bit-length", DifferenceKind::kResult, "engine",
                    "BIT_LENGTH counts 16 bits a character (16 x L)"},
    KnownDifference{"extract-double", DifferenceKind::kResult, "engine",
                    "EXTRACT gives a DOUBLE PRECISION value"},
    KnownDifference{"avg-exact-type", DifferenceKind::kResult, "engine",
                    "AVG of an exact numeric type keeps the argument's type"},
    KnownDifference{"computed-numeric-text", DifferenceKind::kResult, "engine",
                    "an exact number the engine computes prints its significant digits only "
                    "(10 for 10.00)"},
    KnownDifference{"one-distinct-set-function", DifferenceKind::kResult, "engine",
                    "a SELECT holds at most one DISTINCT: a second DISTINCT set function raises "
                    "14221"},
    KnownDifference{"distinct-argument-column", DifferenceKind::kResult, "engine",
                    "a DISTINCT set function takes only a column reference, as SQL-92 says: "
                    "an expression there raises 14222"},
    KnownDifference{"row-values-not-compared", DifferenceKind::kResult, "engine",
                    "row values are not compared: a comparison, IN or IS NULL of rows raises "
                    "2560"},
    // The translate road: the SQL Server back end over the DB-Library stand-in's store.
    KnownDifference{"store-refuses", DifferenceKind::kResult, "translate",
                    "the store refuses the Transact-SQL printed for the form (CF000, 52992, with "
                    "the server's message): EXCEPT ALL, INTERSECT ALL, quantified comparisons, "
                    "TABLE, VALUES and derived column lists, OVERLAPS, interval literals and "
                    "COALESCE of one value, which real Transact-SQL lacks too"},
    KnownDifference{"server-column-types", DifferenceKind::kResult, "translate",
                    "the server has no DATE, TIME, INTERVAL or BIT(n) column: a date or time is "
                    "a datetime, read as a TIMESTAMP (a time on 1900-01-01), an interval its "
                    "text in a VARCHAR and BIT(4) a byte, BIT(8), so such values read back "
                    "otherwise and the engine's check of a statement that mixes them with typed "
                    "values raises 14087 or 2560"},
    KnownDifference{"time-column-is-datetime", DifferenceKind::kOutcome, "translate",
                    "a TIME column is the server's datetime, so EXTRACT of YEAR, MONTH or DAY "
                    "from it is accepted (the server's first day, 1900-01-01)"},
    KnownDifference{"dialect-refuses", DifferenceKind::kResult, "translate",
                    "the dialect refuses a form Transact-SQL lacks (2560): SUBSTRING without FOR, "
                    "TRIM of both sides or of another character than the blank, a CAST to DATE "
                    "or TIME"},
    KnownDifference{"engine-described-types", DifferenceKind::kResult, "translate",
                    "the engine describes the result, so a value reads back in the engine's type "
                    "as on the engine: exact arithmetic as DOUBLE PRECISION, a CASE over "
                    "character literals of different lengths padded to the longest"},
    KnownDifference{"store-cast-truncates", DifferenceKind::kResult, "translate",
                    "CONVERT of an exact number to an integer type truncates toward zero, as the "
                    "server's does"},
    KnownDifference{"checked-on-the-engine", DifferenceKind::kResult, "translate",
                    "the engine check-prepares every statement on this road, so what it refuses "
                    "when prepared (the case's engine deviation) is refused here too"},
    KnownDifference{"empty-varchar-one-blank", DifferenceKind::kResult, "translate",
                    "an empty VARCHAR value reads back as one blank"},
    KnownDifference{"store-like-ignores-case", DifferenceKind::kResult, "translate",
                    "the store's LIKE ignores the case of letters"},
    KnownDifference{"store-keeps-trailing-blanks", DifferenceKind::kResult, "translate",
                    "the store keeps a CHAR value as it was given and pads it only when it is "
                    "fetched, so it compares, groups, measures and concatenates it with the "
                    "blanks it was given: 'AB' and 'AB  ' are two values, and 'AB' || '|' reads "
                    "back as 'AB|' padded"},
    KnownDifference{"store-set-operations-in-order", DifferenceKind::kResult, "translate",
                    "the store runs set operations left to right: INTERSECT does not bind "
                    "before UNION and EXCEPT"},
    KnownDifference{"store-natural-join-columns", DifferenceKind::kResult, "translate",
                    "the store gives a NATURAL JOIN's columns in table order, the common ones "
                    "where each table has them"},
    // The forms cases: statements of the grammar that one side lacks.
    KnownDifference{"postgres-refuses", DifferenceKind::kPostgresLacks, "postgresql",
                    "PostgreSQL refuses a statement our side prepares: an SQL-92 form it lacks "
                    "(CREATE and DROP CATALOG, SET CATALOG, a schema's DEFAULT CHARACTER SET, "
                    "DIAGNOSTICS SIZE, the single-row SELECT into targets) or a login it does not "
                    "have (SET SESSION AUTHORIZATION)"},
    KnownDifference{"printed-only", DifferenceKind::kRefusal, "engine",
                    "the statement exists only to be printed for the back end: preparing it "
                    "raises 2560 (ALTER TABLE and DOMAIN, GRANT, REVOKE, CREATE and DROP VIEW "
                    "and DOMAIN, SET CONSTRAINTS), where PostgreSQL runs it"},
    KnownDifference{"update-set-default", DifferenceKind::kRefusal, "engine",
                    "DEFAULT as an UPDATE's new value raises 2560 when prepared"},
    KnownDifference{"drop-behaviour-required", DifferenceKind::kRefusal, "parser",
                    "DROP TABLE needs CASCADE or RESTRICT, as SQL-92 says (14194)"},
    KnownDifference{"interval-sign-in-quotes", DifferenceKind::kRefusal, "parser",
                    "the lexer reads no sign inside an interval literal's quotes (8718): the "
                    "sign stands before the quotes"},
    KnownDifference{"trim-from-without-character", DifferenceKind::kRefusal, "parser",
                    "TRIM reads a value before FROM: TRIM(FROM s) is refused (14093); TRIM(s) and "
                    "TRIM(' ' FROM s) are read"},
    KnownDifference{"server-prints-unsupported", DifferenceKind::kResult, "translate",
                    "the back end prints no Transact-SQL for DATE, TIME, intervals and WITH TIME "
                    "ZONE, so it refuses a CAST to them (2560)"},
    KnownDifference{"server-refuses-definition", DifferenceKind::kOutcome, "translate",
                    "the back end prints no Transact-SQL for a column's DEFAULT other than NULL, "
                    "UNIQUE, PRIMARY KEY, COLLATE, DATE, TIME or an interval, so it refuses such "
                    "a definition (2560)"},
    KnownDifference{"server-prints-it", DifferenceKind::kOutcome, "translate",
                    "the back end prints the statement as Transact-SQL and prepares it, where the "
                    "engine refuses it (2560)"},
    KnownDifference{"store-lacks-driver-collations", DifferenceKind::kResult, "translate",
                    "the store has none of the driver's collations: a COLLATE it is sent is "
                    "refused (CF000, 52992)"},
    KnownDifference{"store-refuses-datetime-function", DifferenceKind::kResult, "translate",
                    "CURRENT_TIME and CURRENT_TIMESTAMP with a precision are printed as they "
                    "stand, which the store refuses (CF000, 52992)"},
    KnownDifference{"exact-default-scale-described", DifferenceKind::kResult, "translate",
                    "the engine describes a CAST to DECIMAL or NUMERIC without a scale with scale "
                    "0, and the server's value is read into that column (exact-default-scale)"},
    KnownDifference{"exact-default-scale", DifferenceKind::kResult, "engine",
                    "DECIMAL and NUMERIC without a scale have scale 0, as SQL-92 says, where "
                    "PostgreSQL keeps every digit"},
    KnownDifference{"time-zone-type", DifferenceKind::kResult, "engine",
                    "WITH TIME ZONE after TIME or TIMESTAMP is read and the value keeps no "
                    "displacement: it prints without one, PostgreSQL's with the session's (+00)"},
    KnownDifference{"time-zone-displacement", DifferenceKind::kResult, "engine",
                    "a TIMESTAMP AT TIME ZONE z keeps its time of day and prints with the "
                    "displacement (08:30:00+02:00), where PostgreSQL prints that instant in the "
                    "session's zone (06:30:00+00)"},
};

}  // namespace

// The view covers the entries in the order of the table, which groups them loosely by side and
// topic rather than by name, so a caller that wants them sorted or filtered has to do it itself.
std::span<const KnownDifference> KnownDifferences() {
    // The array has static storage and is constant, so the span, and pointers to its entries, stay
    // valid for the whole run and nobody has to free them.
    return kDifferences;
}

// Compares the full name, case included: "octet-length" finds its entry, "Octet-Length" or "octet"
// gives null. The caller must test for null before reading the entry, for instance when a case
// file misspells a name. Renaming an entry breaks the lookups that still use its old name.
const KnownDifference* FindKnownDifference(std::string_view name) {
    // The entry type is given explicitly because template deduction does not look through the
    // conversion from std::array to std::span. The search walks the table from the start, and the
    // result points into the table itself, not to a copy.
    return FindNamed<KnownDifference>(kDifferences, name);
}

}  // namespace kuv_differential
