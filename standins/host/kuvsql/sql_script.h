// Splitting an SQL script into its statements: at each ";" outside quotes ('...', "...") and
// comments (-- to the end of the line, /* ... */); blank statements are dropped and each keeps
// its text without the surrounding white space. A line that begins with "\" where a statement
// would begin is a client command of its own, to the end of the line.
//   "select 1; insert into t values ('a;b');"  ->  {"select 1", "insert into t values ('a;b')"}
//   "\command use db; select 1\nselect 2;"    ->  {"\command use db; select 1", "select 2"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> KuvSplitStatements(std::string_view script);
