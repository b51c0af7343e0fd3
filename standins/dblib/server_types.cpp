// The table of declared type names and what each stands for.
#include "standins/dblib/server_types.h"

#include <cctype>
#include <charconv>
#include <string>

#include "platform/case_blind.h"
#include "standins/dblib/dblib.h"

namespace dblib {
namespace {

// ODBC type codes that sp_columns reports.
enum Odbc {
    kOdbcChar = 1,
    kOdbcNumeric = 2,
    kOdbcDecimal = 3,
    kOdbcInteger = 4,
    kOdbcSmallint = 5,
    kOdbcFloat = 6,
    kOdbcReal = 7,
    kOdbcTimestamp = 11,
    kOdbcVarchar = 12,
    // The codes from here on are negative, so whatever carries them must be signed.
    kOdbcLongVarchar = -1,
    kOdbcBinary = -2,
    kOdbcVarbinary = -3,
    kOdbcLongVarbinary = -4,
    kOdbcTinyint = -6,
    kOdbcBit = -7,
};

// One row of the type table. Rows with `has_length` carry precision 0 only as a filler, because
// the lookup overwrites it with the declared length, or with 1 when none is declared.
struct TypeName {
    const char* name;
    int code;
    int odbc_type;
    int precision;  // for types without a length; length types take theirs
    int scale;
    bool has_length;
    bool character;
};

// Synonyms such as "int" and "integer" have rows of their own with equal codes, and the lookup
// reports the spelling of the row it matched. For decimal and numeric, 18 and 0 are the defaults
// of a declaration without arguments. Both money types are reported to ODBC as decimals with 4
// places.
constexpr TypeName kTypeNames[] = {
    {"char", DB_TYPE_CHAR, kOdbcChar, 0, 0, true, true},
    {"character", DB_TYPE_CHAR, kOdbcChar, 0, 0, true, true},
    {"varchar", DB_TYPE_VARCHAR, kOdbcVarchar, 0, 0, true, true},
    {"text", DB_TYPE_TEXT, kOdbcLongVarchar, 2147483647, 0, false, true},
    {"binary", DB_TYPE_BINARY, kOdbcBinary, 0, 0, true, false},
    {"varbinary", DB_TYPE_VARBINARY, kOdbcVarbinary, 0, 0, true, false},
    {"image", DB_TYPE_IMAGE, kOdbcLongVarbinary, 2147483647, 0, false, false},
    {"int", DB_TYPE_INT, kOdbcInteger, 10, 0, false, false},
    {"integer", DB_TYPE_INT, kOdbcInteger, 10, 0, false, false},
    {"smallint", DB_TYPE_SMALLINT, kOdbcSmallint, 5, 0, false, false},
    {"tinyint", DB_TYPE_TINYINT, kOdbcTinyint, 3, 0, false, false},
    {"bit", DB_TYPE_BIT, kOdbcBit, 1, 0, false, false},
    {"float", DB_TYPE_FLOAT, kOdbcFloat, 15, 0, false, false},
    {"real", DB_TYPE_REAL, kOdbcReal, 7, 0, false, false},
    {"money", DB_TYPE_MONEY, kOdbcDecimal, 19, 4, false, false},
    {"smallmoney", DB_TYPE_SMALLMONEY, kOdbcDecimal, 10, 4, false, false},
    {"datetime", DB_TYPE_DATETIME, kOdbcTimestamp, 23, 3, false, false},
    {"smalldatetime", DB_TYPE_SMALLDATETIME, kOdbcTimestamp, 16, 0, false, false},
    {"decimal", DB_TYPE_DECIMAL, kOdbcDecimal, 18, 0, false, false},
    {"numeric", DB_TYPE_NUMERIC, kOdbcNumeric, 18, 0, false, false},
};

// Returns a view into the caller's text, so nothing is copied; text of blanks only becomes empty.
// The casts to unsigned char are needed because isspace is undefined for negative char values.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The numbers of "(a)" or "(a, b)"; false when the text is not of that form.
bool parse_arguments(std::string_view s, int& first, int& second, int& count) {
    s = trimmed(s);
    // The shortest valid form is one digit in parentheses, so "()" is refused here.
    if (s.size() < 3 || s.front() != '(' || s.back() != ')') return false;
    s = s.substr(1, s.size() - 2);
    count = 0;
    // Reads one number per pass, at most two. "(10, 2)" gives first 10, second 2 and count 2;
    // "(30)" leaves through the return in the first pass with count 1 and `second` untouched.
    for (int* target : {&first, &second}) {
        const std::size_t comma = s.find(',');
        const std::string_view part = trimmed(s.substr(0, comma));
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *target);
        // The whole part must be a number that fits an int and is not negative. An empty part
        // fails as well, so "(5,)" is refused. After a false answer the outputs may be partly
        // filled and must not be used.
        if (error != std::errc{} || end != part.data() + part.size() || *target < 0) return false;
        ++count;
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
    return false;  // a third argument
}

}  // namespace

// Splits the declaration into its leading letters and the rest, finds the name in the table, then
// lets the rest adjust the defaults of that row. "Varchar (30)" splits into "Varchar" and "(30)"
// and gives length 30. The result is empty for an unknown name and for arguments the type does not
// take, such as "int(4)".
std::optional<ServerType> server_type_of_declaration(std::string_view declaration) {
    declaration = trimmed(declaration);
    std::size_t name_end = 0;
    while (name_end < declaration.size() &&
           (std::isalpha(static_cast<unsigned char>(declaration[name_end])))) {
        ++name_end;
    }
    const std::string_view name = declaration.substr(0, name_end);
    const std::string_view rest = trimmed(declaration.substr(name_end));
    for (const TypeName& entry : kTypeNames) {
        // The whole name is compared, not a prefix, so "int" does not stop at the row for
        // "integer" or the other way round.
        if (!platform::equal_case_blind(name, entry.name)) continue;
        ServerType type;
        type.code = entry.code;
        type.odbc_type = entry.odbc_type;
        type.precision = entry.precision;
        type.scale = entry.scale;
        type.name = entry.name;
        type.character = entry.character;
        int first = 0;
        int second = 0;
        int count = 0;
        const bool decimal = entry.code == DB_TYPE_DECIMAL || entry.code == DB_TYPE_NUMERIC;
        if (rest.empty()) {
            // A length type declared without a length gets length 1, so plain "char" means
            // char(1). Other types keep the values of their row.
            if (entry.has_length) type.length = type.precision = 1;
        } else if (!parse_arguments(rest, first, second, count)) {
            // Anything after the name that is not an argument list refuses the whole declaration,
            // so "int identity" or "varchar(max)" gives no type.
            return std::nullopt;
        } else if (entry.has_length && count == 1 && first > 0) {
            // For length types the precision repeats the length. A length of 0 fails the test
            // above and is refused at the end of the chain.
            type.length = type.precision = first;
        } else if (decimal && first > 0 && (count == 1 || second <= first)) {
            // The scale may not exceed the precision: decimal(10, 2) gives 10 and 2, decimal(10)
            // gives 10 and 0, and decimal(5, 6) is refused.
            type.precision = first;
            type.scale = count == 2 ? second : 0;
        } else if (entry.code == DB_TYPE_FLOAT && count == 1 && first > 0 && first <= 53) {
            // From 25 to 53 the row's values stay, so float(30) is an 8-byte float of precision
            // 15, while float(24) turns into a 4-byte real in code, ODBC type, precision and name.
            if (first <= 24) {  // float(n) of up to 24 bits of mantissa is a real
                type.code = DB_TYPE_REAL;
                type.odbc_type = kOdbcReal;
                type.precision = 7;
                type.name = "real";
            }
        } else {
            // Reached by well-formed arguments that do not suit the type, for example "text(5)",
            // "char(0)" or "float(54)".
            return std::nullopt;
        }
        return type;
    }
    return std::nullopt;
}

// Several base types share one nullable code, so the width is lost in the mapping: tinyint and int
// both give DB_TYPE_INTN. Code that needs the size must take it from the base type first.
int nullable_type_code(int base) {
    switch (base) {
        case DB_TYPE_TINYINT:
        case DB_TYPE_SMALLINT:
        case DB_TYPE_INT:
            return DB_TYPE_INTN;
        case DB_TYPE_REAL:
        case DB_TYPE_FLOAT:
            return DB_TYPE_FLOATN;
        case DB_TYPE_MONEY:
        case DB_TYPE_SMALLMONEY:
            return DB_TYPE_MONEYN;
        case DB_TYPE_DATETIME:
        case DB_TYPE_SMALLDATETIME:
            return DB_TYPE_DATETIMN;
        case DB_TYPE_CHAR:
            return DB_TYPE_VARCHAR;
        case DB_TYPE_BINARY:
            return DB_TYPE_VARBINARY;
        default:
            // Types without a separate nullable code, such as bit, text and decimal, keep their
            // own.
            return base;
    }
}

// Gives the byte size of the binary form for types where the code alone settles it.
int fixed_size_of(int code) {
    switch (code) {
        case DB_TYPE_TINYINT:
        case DB_TYPE_BIT:
            return 1;
        case DB_TYPE_SMALLINT:
            return 2;
        case DB_TYPE_INT:
        case DB_TYPE_REAL:
        case DB_TYPE_SMALLMONEY:
        case DB_TYPE_SMALLDATETIME:
            return 4;
        case DB_TYPE_FLOAT:
        case DB_TYPE_MONEY:
        case DB_TYPE_DATETIME:
            return 8;
        default:
            // 0 means that the code does not fix a size. This covers character and binary types,
            // decimal and numeric, which travel as text, and also the nullable codes such as
            // DB_TYPE_INTN, whose values vary in width.
            return 0;
    }
}

}  // namespace dblib
