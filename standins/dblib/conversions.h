// The server binary forms (dblib.h states them): stored values encoded for dbdata, conversion
// between forms (dbconvert), the parts of a datetime (dbdatecrack), and the text and integer
// forms that bound variables receive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/dblib/dblib.h"

namespace dblib {

// A value as the store holds it, without owning its bytes.
struct ValueView {
    enum class Kind { kNull, kInteger, kReal, kText, kBlob };
    Kind kind = Kind::kNull;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;  // text or blob
};

// A value as the store holds it, owning its bytes (results held in memory).
struct StoredValue {
    ValueView::Kind kind = ValueView::Kind::kNull;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    ValueView view() const { return {kind, integer, real, bytes}; }
};

// Encodes `value` as column type `type_code` (of declared length `length` for char and binary
// padding) into `out`. An empty out means NULL. False when the value cannot take that form (a
// text that is no datetime, a number out of range); out is then empty.
bool encode_value(const ValueView& value, int type_code, int length,
                  std::vector<std::uint8_t>& out);

// dbconvert's work without the reporting: the bytes written, or -1.
int convert_value(int source_type, const std::uint8_t* source, int source_length, int dest_type,
                  std::uint8_t* dest, int dest_length);

// The parts of an 8-byte datetime in binary form.
DbDateRec crack_datetime(const std::uint8_t* datetime);

// A column in binary form as an integer (integer types and bit), or nothing.
std::optional<std::int64_t> integer_of(int type_code, const std::uint8_t* data, int length);

// A column in binary form as text: character and decimal types as they are, numbers in decimal,
// datetimes in the stored text form, binary types in hexadecimal.
std::string text_of(int type_code, const std::uint8_t* data, int length);

}  // namespace dblib
