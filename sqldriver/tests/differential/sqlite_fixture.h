// A fixture script as PostgreSQL reads it, rewritten for SQLite and the test back end: typed
// literals become the plain texts the back end reads into the column's type (a bit string
// literal its hexadecimal digits), and interval types, whose "TO" SQLite cannot read in a
// type name, are quoted, which SQLite keeps as the declared type.
#pragma once

#include <string>

namespace kuv_differential {

std::string SqliteScript(const std::string& postgres_script);

// Runs `sqlite_script` on the SQLite file `path` (made when missing); "" or what failed.
std::string LoadSqliteFixture(const std::string& path, const std::string& sqlite_script);

}  // namespace kuv_differential
