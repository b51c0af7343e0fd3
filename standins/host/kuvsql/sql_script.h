// Splitting an SQL script into its statements: at each ";" outside quotes ('...', "...") and
// comments (-- to the end of the line, /* ... */); blank statements are dropped and each keeps
// its text without the surrounding white space. A line that begins with "\" where a statement
// would begin is a client command of its own, to the end of the line. Each statement carries the
// line its text begins on, counted from 1.
//   "select 1; insert into t values ('a;b');"  ->  {"select 1", "insert into t values ('a;b')"}
//   "\command use db; select 1\nselect 2;"    ->  {"\command use db; select 1", "select 2"}
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KuvScriptStatement {
    std::string text;
    int line = 0;

    bool operator==(const KuvScriptStatement&) const = default;
};

std::vector<KuvScriptStatement> KuvSplitStatements(std::string_view script);
