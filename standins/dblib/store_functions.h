// The Transact-SQL functions the translated texts call, registered on each store connection:
//   CONVERT('type', x)        x as the server type (char(n) padded, varchar(n) cut, datetime
//                             normalised; varchar without a length is varchar(30))
//   CHARINDEX(pattern, s)     1-based byte position of pattern in s, 0 when absent
//   DATALENGTH(x)             bytes of x: texts and binaries their size, integers 4, floats 8
//   SUBSTRING(s, start, n)    characters start to start + n - 1 of s (bytes of a binary),
//                             counted from 1, none below 1; a negative n fails with 536
//   DATEPART('part', x)       year, month, day, hour, minute, second, millisecond, dayofyear,
//                             weekday (1 Sunday) of a datetime text (and their short forms)
//   GETDATE()                 the local time now, in the stored datetime form
//   USER_NAME(), SUSER_NAME() the login's user name
//   DB_NAME()                 the connection's current database
// NULL arguments give NULL. A failure's error text is "#<server message number> <text>", which
// server_errors.h turns into that message.
#pragma once

#include <sqlite3.h>

#include <string>

namespace dblib {

// The names USER_NAME, SUSER_NAME and DB_NAME answer; kept by the connection, read at each call.
struct SessionNames {
    std::string user;
    std::string database;
};

// Registers the functions on `db`; `names` must outlive it. SQLITE_OK or the error code.
int register_store_functions(sqlite3* db, const SessionNames* names);

}  // namespace dblib
