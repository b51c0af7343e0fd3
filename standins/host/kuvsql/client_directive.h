// The client directives of a kuvsql script: a line that begins with "\" where a statement would
// begin. Words are separated by blanks or tabs; directive words and orientations are read in
// any case.
//   \command TEXT           TEXT (the rest of the line) sent as a connection command
//   \scroll [NAME]          the next statement, a query, opened as a scrollable cursor and kept
//                           open (without NAME the unnamed cursor)
//   \cursor NAME            the next query opened as a named forward-only cursor, the one a
//                           positioned UPDATE or DELETE names
//   \fetch [NAME] next|prior|first|last|absolute N|relative N
//                           one row of an open cursor
//   \close [NAME]           closes the cursor and frees its statement
//   \params V1, V2, ...     the values of the next statement's dynamic parameters, in order,
//                           written as literals (param_values.h); commas inside quotes are
//                           part of the value
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KuvDirectiveKind { kCommand, kScroll, kCursor, kFetch, kClose, kParams };

struct KuvDirective {
    KuvDirectiveKind kind = KuvDirectiveKind::kCommand;
    std::string name;              // the cursor's name as written; empty for the unnamed one
    std::int32_t orientation = 0;  // \fetch: kKuvFetchNext … kKuvFetchRelative
    std::int32_t offset = 0;       // \fetch absolute and relative: N
    std::string text;              // \command: the text to send
    std::vector<std::string> values;  // \params: each value's literal, blanks around it cut
};

// Reads the directive `line`. False, with the reason in `error`, when it is none.
bool KuvParseDirective(std::string_view line, KuvDirective& directive, std::string& error);
