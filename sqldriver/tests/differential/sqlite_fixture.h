// A fixture script as PostgreSQL reads it, rewritten for SQLite and the test back end: typed
// literals become the plain texts the back end reads into the column's type (a bit string
// literal its hexadecimal digits), and interval types, whose "TO" SQLite cannot read in a
// type name, are quoted, which SQLite keeps as the declared type.
#pragma once

#include <functional>
#include <regex>
#include <string>

namespace kuv_differential {

// The pattern of the fields of an interval type or literal: "DAY", "HOUR(3) TO SECOND(2)", ...
extern const std::string kIntervalFields;

// The hexadecimal digits of binary digits, the last group filled with zeros.
std::string BitsInHexadecimal(const std::string& bits);

// `text` with every match of `pattern` replaced by what `replacement` makes of it.
std::string ReplaceMatches(const std::string& text, const std::regex& pattern,
                           const std::function<std::string(const std::smatch&)>& replacement);

std::string SqliteScript(const std::string& postgres_script);

// Runs `sqlite_script` on the SQLite file `path` (made when missing); "" or what failed.
std::string LoadSqliteFixture(const std::string& path, const std::string& sqlite_script);

}  // namespace kuv_differential
