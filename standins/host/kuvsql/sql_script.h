// Splitting an SQL script into its statements: at each ";" outside quotes ('...', "...") and
// comments (-- to the end of the line, /* ... */); blank statements are dropped and each keeps
// its text without the surrounding white space. A line that begins with "\" where a statement
// would begin (after nothing but white space and comments) is a client command of its own, to
// the end of the line, without the comments before it. Each statement carries the
// line its text begins on, counted from 1.
//   "select 1; insert into t values ('a;b');"  ->  {"select 1", "insert into t values ('a;b')"}
//   "\command use db; select 1\nselect 2;"    ->  {"\command use db; select 1", "select 2"}
// KuvStatementSplitter reads the script as it arrives, piece by piece, and gives each statement
// as soon as its end has been read; KuvSplitStatements splits a whole script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct KuvScriptStatement {
    std::string text;
    int line = 0;

    bool operator==(const KuvScriptStatement&) const = default;
};

class KuvStatementSplitter {
  public:
    // Adds `text` to the script read so far; returns the statements it completes.
    std::vector<KuvScriptStatement> Feed(std::string_view text);
    // The end of the script: returns the statement it leaves unfinished, if it is not blank.
    std::vector<KuvScriptStatement> Finish();

  private:
    enum class State { kText, kQuoted, kLineComment, kBlockComment, kDirective };

    // Scans the unread part of `pending_`, moving each completed statement to `done`.
    void Scan(bool at_end, std::vector<KuvScriptStatement>& done);
    // Ends the statement at offset `end` of `pending_` (the separator, or the size at the end)
    // and drops it with its separator from `pending_`.
    void EndStatement(std::size_t end, std::vector<KuvScriptStatement>& done);
    // Drops the first `count` characters of `pending_`, counting their lines.
    void Drop(std::size_t count);

    std::string pending_;      // the text after the last statement completed
    std::size_t scanned_ = 0;  // offset in `pending_` where the scan goes on
    State state_ = State::kText;
    char quote_ = 0;      // the closing quote of kQuoted
    bool begun_ = false;  // the statement has a character outside comments
    int line_ = 1;        // the line on which `pending_` begins
};

std::vector<KuvScriptStatement> KuvSplitStatements(std::string_view script);
