// A shell command run to its end: what it wrote on its standard output, read whole, and how it
// ended. For the tools and programs a test reads the output of (sqlite3, netpbm, a program's
// --help); the command's standard error goes where the test's goes unless it says "2>&1".
//
//   const CommandResult result = run_command("pngtopnm -plain '" + png + "'");
//   EXPECT_EQ(result.status, 0);
#pragma once

#include <string>

namespace quill::testing {

struct CommandResult {
    std::string output;  // the command's standard output
    int status = -1;     // its exit status; -1 when it could not be started or did not exit
};

CommandResult run_command(const std::string& command);

// Section `section` of the ini file `ini` as Python's configparser reads it (the keys as
// written), one "key=value" a line.
CommandResult configparser_section(const std::string& ini, const std::string& section);

// Reads every line of `list` (a file of statement texts, one a line) with the independent
// Transact-SQL parser of the system's python3 (sqlglot, dialect "tsql"): "unread: TEXT ERROR" for
// each line it cannot read, then "done".
CommandResult read_as_transact_sql(const std::string& list);
// How many lines of `list` that reader could not read.
int unread_as_transact_sql(const std::string& list);

}  // namespace quill::testing
