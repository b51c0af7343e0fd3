// The value type of an SQLite column from the SQL-92 type name declared for it: INTEGER, INT,
// SMALLINT, NUMERIC and DECIMAL (precision, scale), REAL, FLOAT, DOUBLE PRECISION, CHARACTER and
// CHAR (length), VARCHAR and CHARACTER VARYING (length), BIT and BIT VARYING (length), DATE,
// TIME and TIMESTAMP (precision, WITH TIME ZONE). Null for any other name.
#pragma once

#include <string>

class CKuvUcStr;
class CKuvValue;

CKuvValue* KuvSqliteColumnType(const std::string& declared);

// The text in the native character set, as SQLite takes names and settings.
std::string KuvSqliteNative(const CKuvUcStr& text);
