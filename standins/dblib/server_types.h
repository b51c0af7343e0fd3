// Server column types from the type texts that tables are declared with ("varchar(10)",
// "datetime", "binary(4)" ...), which the store keeps as declared: the server type code that
// dbcoltype and sp_columns answer, the length for padding fetched values, and the ODBC
// description that sp_columns gives.
#pragma once

#include <optional>
#include <string_view>

namespace dblib {

struct ServerType {
    int code = 0;            // DB_TYPE_... of a NOT NULL column (the base type)
    int length = 0;          // characters of char/varchar, bytes of binary/varbinary; else 0
    int precision = 0;       // sp_columns PRECISION
    int scale = 0;           // sp_columns SCALE
    int odbc_type = 0;       // sp_columns DATA_TYPE (ODBC code)
    const char* name = "";   // sp_columns TYPE_NAME
    bool character = false;  // char, varchar, text: "+" concatenates
};

// The type of a declared type text (case-blind, blanks allowed around the parentheses); nothing
// when the text names no server type.
std::optional<ServerType> server_type_of_declaration(std::string_view declaration);

// The code a nullable column of `base` reports in sp_columns: the variable-length form of
// integers (intn), floats (floatn), money (moneyn), datetimes (datetimn), and varchar, varbinary
// for char and binary; other codes unchanged.
int nullable_type_code(int base);

// The fixed size of a type's binary form in bytes; 0 for types of variable size.
int fixed_size_of(int code);

}  // namespace dblib
