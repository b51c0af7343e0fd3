// The dynamic parameters of a statement text: every marker the dialect printed in place of a
// "?" becomes the literal of the request context's value of the same position.
#pragma once

#include <string>

class CKuvDatetime;
class CKuvParamMessage;
class CKuvRequestContext;
class CKuvUcStr;
class CKuvValue;

// Appends the marker to a statement's 16-bit text, one unit for each of its bytes.
void KuvSqlSrvAppendMarker(CKuvUcStr& out);
// The printed marker units, NUL-terminated.
const char16_t* KuvSqlSrvMarkerUnits();

// The native text of a printed statement: each printed marker becomes the marker's ten bytes,
// everything between is converted through the default character set.
std::string KuvSqlSrvNativeText(const CKuvUcStr& text);

// A parameter's value: the one a client sent with its request (the item's reference), else the
// one stored in the item, as a caller in the driver's own process gives it; null for none.
const CKuvValue* KuvSqlSrvParameterValue(const CKuvParamMessage* item);

// `text` with its markers replaced by the literals of the values of `context`'s value area, in
// order. Raises 1793 when the text holds more or fewer markers than there are values, 2560 for
// a value that has no Transact-SQL literal (interval, row, named binary).
std::string KuvSqlSrvBindParameters(const char* text, CKuvRequestContext& context);

// Appends the Transact-SQL literal of `value`: NULL; a character value quoted with its quotes
// doubled; a bit value as 0x and its hexadecimal digits; a datetime as 'yyyymmdd
// hh:mm:ss.mmm', read the same whatever the login language's date order; a number bare, in
// parentheses when negative (so that a minus before it never makes a comment). Raises 2560 for
// the other types.
void KuvSqlSrvAppendLiteral(std::string& out, const CKuvValue* value);

// Appends a DATE, TIME or TIMESTAMP as 'yyyymmdd hh:mm:ss.mmm' (a DATE at midnight, a TIME on
// 1900-01-01, the seconds rounded to milliseconds).
void KuvSqlSrvAppendDatetime(std::string& out, const CKuvDatetime& value);
