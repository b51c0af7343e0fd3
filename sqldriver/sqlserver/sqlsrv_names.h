// Names and texts inside the Transact-SQL the back end writes itself (table access, scans,
// catalogue procedures, database switches): an identifier as the dialect prints it, and a
// native text as a string literal, so that no name or text can change what a statement does.
//   KuvSqlSrvAppendName: T -> T, "a b" (delimited) -> [a b], x]y -> [x]]y]
//   KuvSqlSrvAppendString: it's -> 'it''s'
#pragma once

#include <string>

// 1 for a name a server reads back unchanged without delimiters: an upper-case letter, then
// upper-case letters, digits and "_" only.
int KuvSqlSrvIsRegularName(const char* name);

// Appends `name`: bare when it is not `delimited` and regular, else in brackets with every "]"
// doubled.
void KuvSqlSrvAppendName(std::string& out, const char* name, int delimited);

class CKuvUcStr;

// `text` converted through the default character set, up to its first NUL.
std::string KuvSqlSrvNative(const CKuvUcStr& text);

// Appends `text` in single quotes, every quote doubled.
void KuvSqlSrvAppendString(std::string& out, const char* text);
