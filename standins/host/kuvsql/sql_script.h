// Splitting an SQL script into its statements: at each ";" outside quotes ('...', "...") and
// comments (-- to the end of the line, /* ... */); blank statements are dropped and each keeps
// its text without the surrounding white space.
//   "select 1; insert into t values ('a;b');"  ->  {"select 1", "insert into t values ('a;b')"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> KuvSplitStatements(std::string_view script);
