// Binary forms of server values: encoding stored values, converting between forms, cracking
// datetimes, and the integer and text readings of a column.
#include "standins/dblib/conversions.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/endian.h"
#include "standins/dblib/datetime_text.h"
#include "standins/dblib/server_types.h"

namespace dblib {
namespace {

// Turns stored values into the binary forms of server columns and reads those forms back as
// integers, reals, datetimes or text. Encoding goes through encode_value, which picks a form by
// type code and leans on helpers that first bring the stored value to an integer, a double or
// parsed datetime parts. Reading goes through integer_of, real_of and datetime_of, which each
// return nothing for a type or length outside their family, so convert_value and text_of can build
// on them without checking lengths first. Multi-byte numbers are little-endian, and an empty
// output stands for NULL. Nothing here keeps state between calls.
constexpr std::int64_t kTicksPerSecond = 300;
// 25,920,000 ticks, so a time of day fits easily in the unsigned 32-bit half of a datetime.
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Money is held as a whole number of ten-thousandths: 12.34 is stored as 123400.
constexpr std::int64_t kMoneyScale = 10000;

// Used by encode_value when a number goes into a character, decimal or binary column.
std::string text_of_stored(const ValueView& value) {
    char buffer[40];
    switch (value.kind) {
        case ValueView::Kind::kInteger:
            return std::to_string(value.integer);
        case ValueView::Kind::kReal:
            // Seventeen significant digits let a double be read back from the text unchanged.
            std::snprintf(buffer, sizeof buffer, "%.17g", value.real);
            return buffer;
        default:
            return std::string(value.bytes);
    }
}

// Gives the numeric reading shared by the real, money and integer encoders. NULL and blobs have
// none.
std::optional<double> number_of_stored(const ValueView& value) {
    switch (value.kind) {
        case ValueView::Kind::kInteger:
            return static_cast<double>(value.integer);
        case ValueView::Kind::kReal:
            return value.real;
        case ValueView::Kind::kText: {
            double number = 0;
            const char* begin = value.bytes.data();
            const char* end = begin + value.bytes.size();
            const auto [stop, error] = std::from_chars(begin, end, number);
            // The whole text has to be a number: "12x", "12 " and an empty text all give nothing,
            // and so does a number outside the range of double.
            if (error != std::errc{} || stop != end) return std::nullopt;
            return number;
        }
        default:
            return std::nullopt;
    }
}

// Integers pass through untouched, which keeps all 64 bits; reals and texts go by way of double,
// so beyond 2^53 they may lose low digits. The fraction is cut off, not rounded: "12.7" gives 12
// and -2.9 gives -2.
std::optional<std::int64_t> integer_of_stored(const ValueView& value) {
    if (value.kind == ValueView::Kind::kInteger) return value.integer;
    const std::optional<double> number = number_of_stored(value);
    // from_chars also accepts "inf" and "nan", hence the finite test. The bound lies just under
    // 2^63 (about 9.22e18), because casting a double outside the int64 range is undefined.
    if (!number || !std::isfinite(*number) || std::fabs(*number) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

// Appends the low `size` bytes, lowest first, after whatever `out` already holds, so successive
// calls build a form field by field. The value 258 with size 2 adds the bytes 2 and 1.
void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Sets `out` to exactly 8 bytes, overwriting from the start where put_le appends. Days before 1900
// are negative and keep their two's complement bits.
void put_datetime(std::vector<std::uint8_t>& out, std::int32_t days, std::uint32_t ticks) {
    out.resize(8);
    platform::store_le32(out.data(), static_cast<std::uint32_t>(days));
    platform::store_le32(out.data() + 4, ticks);
}

// Accepts texts alone; a number is not taken as a day count. The small form has 2 bytes of days
// and 2 of minutes, the full form 4 bytes of days and 4 of ticks.
bool encode_datetime(const ValueView& value, bool small, std::vector<std::uint8_t>& out) {
    if (value.kind != ValueView::Kind::kText) return false;
    const std::optional<DateTimeParts> parts = parse_datetime_text(value.bytes);
    if (!parts) return false;
    std::int32_t days = days_since_1900(parts->year, parts->month, parts->day);
    if (!small) {
        const std::int64_t seconds = parts->hour * 3600 + parts->minute * 60 + parts->second;
        // Milliseconds become 1/300 second ticks, rounded to nearest: 10 ms gives 35 / 10 = 3
        // ticks. For 999 ms the formula yields 300, a full second, so the result is held at 299
        // and never carries into the seconds.
        const std::int64_t fraction =
            std::min<std::int64_t>((parts->millisecond * 3 + 5) / 10, 299);
        put_datetime(out, days, static_cast<std::uint32_t>(seconds * kTicksPerSecond + fraction));
        return true;
    }
    // Rounded to the minute.
    int minutes = parts->hour * 60 + parts->minute + (parts->second >= 30 ? 1 : 0);
    // Rounding 23:59:30 up gives minute 1440, which is midnight of the next day. The carry has to
    // come before the range test below, since it can push the last representable day out of range.
    if (minutes == 1440) {
        minutes = 0;
        ++days;
    }
    // The day count is an unsigned 16-bit field, so the small form runs from 1900-01-01 to
    // 2079-06-06.
    if (days < 0 || days > 65535) return false;
    put_le(out, static_cast<std::uint32_t>(days), 2);
    put_le(out, static_cast<std::uint32_t>(minutes), 2);
    return true;
}

// `low` and `high` have to fit in `size` bytes, as put_le drops higher bytes silently. Negative
// numbers come out in two's complement: -2 in 2 bytes is FE FF.
bool encode_integer(const ValueView& value, std::int64_t low, std::int64_t high, int size,
                    std::vector<std::uint8_t>& out) {
    const std::optional<std::int64_t> number = integer_of_stored(value);
    if (!number || *number < low || *number > high) return false;
    put_le(out, static_cast<std::uint64_t>(*number), size);
    return true;
}

bool encode_money(const ValueView& value, bool small, std::vector<std::uint8_t>& out) {
    const std::optional<double> number = number_of_stored(value);
    if (!number) return false;
    // Rounds to the nearest ten-thousandth, halves away from zero, before the range test, so the
    // test sees the number that would be stored.
    const double scaled = std::round(*number * kMoneyScale);
    // The small form is bounded by the 32-bit maximum on both sides. The large bound stays below
    // 2^63 so that the cast to int64 is defined.
    const double limit = small ? 2147483647.0 : 9.2e18;
    if (!std::isfinite(scaled) || std::fabs(scaled) > limit) return false;
    const auto units = static_cast<std::int64_t>(scaled);
    if (small) {
        put_le(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(units)), 4);
    } else {
        // The 8-byte form puts its high half first, each half being little-endian in itself, so a
        // single 8-byte put_le would give the wrong order. money_units reads the halves back the
        // same way.
        put_le(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(units) >> 32), 4);
        put_le(out, static_cast<std::uint32_t>(units), 4);
    }
    return true;
}

std::int64_t money_units(const std::uint8_t* data, int length) {
    // The cast to a signed 32-bit value comes before widening, so negative small amounts stay
    // negative. Every length other than 4 is read as 8 bytes, so callers check the length
    // beforehand.
    if (length == 4) return static_cast<std::int32_t>(platform::load_le32(data));
    const std::uint64_t high = platform::load_le32(data);
    return static_cast<std::int64_t>((high << 32) | platform::load_le32(data + 4));
}

std::optional<double> real_of(int type, const std::uint8_t* data, int length) {
    switch (type) {
        case DB_TYPE_REAL:
        case DB_TYPE_FLOAT:
        case DB_TYPE_FLOATN:
            // The length, not the type code, chooses between float and double, which serves the
            // FLOATN type in both widths. A length of 0, a NULL column, falls through to nothing.
            if (length == 4) return std::bit_cast<float>(platform::load_le32(data));
            if (length == 8) return std::bit_cast<double>(platform::load_le64(data));
            return std::nullopt;
        case DB_TYPE_MONEY:
        case DB_TYPE_SMALLMONEY:
        case DB_TYPE_MONEYN:
            if (length != 4 && length != 8) return std::nullopt;
            return static_cast<double>(money_units(data, length)) / kMoneyScale;
        default:
            return std::nullopt;
    }
}

// The {days, ticks} of a datetime form of 4 (smalldatetime) or 8 bytes.
bool datetime_of(int type, const std::uint8_t* data, int length, std::int32_t& days,
                 std::uint32_t& ticks) {
    const bool family =
        type == DB_TYPE_DATETIME || type == DB_TYPE_SMALLDATETIME || type == DB_TYPE_DATETIMN;
    if (!family) return false;
    if (length == 8) {
        days = static_cast<std::int32_t>(platform::load_le32(data));
        ticks = platform::load_le32(data + 4);
        // A tick count of a full day or more marks the form as invalid. `days` and `ticks` are
        // already written by then, so callers use them only when the result is true.
        return ticks < kTicksPerDay;
    }
    if (length == 4) {
        // Both halves of the short form are unsigned 16-bit values. Minutes are widened to ticks
        // so that callers see one unit: noon is minute 720, or 12,960,000 ticks.
        days = platform::load_le16(data);
        const std::uint32_t minutes = platform::load_le16(data + 2);
        ticks = static_cast<std::uint32_t>(minutes * 60 * kTicksPerSecond);
        return minutes < 1440;
    }
    return false;
}

}  // namespace

bool encode_value(const ValueView& value, int type_code, int length,
                  std::vector<std::uint8_t>& out) {
    // Clearing first makes the appending helpers start from nothing and gives NULL its empty form.
    out.clear();
    if (value.kind == ValueView::Kind::kNull) return true;
    bool done = true;
    switch (type_code) {
        case DB_TYPE_CHAR:
        case DB_TYPE_VARCHAR:
        case DB_TYPE_TEXT:
        case DB_TYPE_DECIMAL:
        case DB_TYPE_NUMERIC:
        case DB_TYPE_BINARY:
        case DB_TYPE_VARBINARY:
        case DB_TYPE_IMAGE: {
            // Text and blob bytes are copied as they are, with no character set conversion and no
            // check that a decimal text is a number.
            if (value.kind == ValueView::Kind::kText || value.kind == ValueView::Kind::kBlob) {
                out.assign(value.bytes.begin(), value.bytes.end());
            } else {
                const std::string text = text_of_stored(value);
                out.assign(text.begin(), text.end());
            }
            const bool binary = type_code == DB_TYPE_BINARY || type_code == DB_TYPE_VARBINARY ||
                                type_code == DB_TYPE_IMAGE;
            const std::uint8_t pad = binary ? 0 : ' ';
            if (type_code == DB_TYPE_CHAR || type_code == DB_TYPE_BINARY) {
                // Fixed-length types are filled up to the declared length: "ab" in a CHAR of 5
                // gets three blanks. Longer values are not cut, and the variable-length types are
                // left unpadded.
                if (out.size() < static_cast<std::size_t>(length)) out.resize(length, pad);
            }
            if (out.empty()) out.push_back(pad);  // length 0 would mean NULL
            break;
        }
        case DB_TYPE_BIT: {
            const std::optional<std::int64_t> number = integer_of_stored(value);
            done = number.has_value();
            // Any nonzero integer becomes 1. The fraction is dropped beforehand, so 0.5 gives 0.
            if (done) out.push_back(*number != 0 ? 1 : 0);
            break;
        }
        case DB_TYPE_TINYINT:
            done = encode_integer(value, 0, 255, 1, out);
            break;
        case DB_TYPE_SMALLINT:
            done = encode_integer(value, -32768, 32767, 2, out);
            break;
        case DB_TYPE_INT:
            done = encode_integer(value, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), 4, out);
            break;
        case DB_TYPE_REAL:
        case DB_TYPE_FLOAT: {
            const std::optional<double> number = number_of_stored(value);
            done = number.has_value();
            if (!done) break;
            if (type_code == DB_TYPE_REAL) {
                put_le(out, std::bit_cast<std::uint32_t>(static_cast<float>(*number)), 4);
            } else {
                put_le(out, std::bit_cast<std::uint64_t>(*number), 8);
            }
            break;
        }
        case DB_TYPE_MONEY:
            done = encode_money(value, false, out);
            break;
        case DB_TYPE_SMALLMONEY:
            done = encode_money(value, true, out);
            break;
        case DB_TYPE_DATETIME:
            done = encode_datetime(value, false, out);
            break;
        case DB_TYPE_SMALLDATETIME:
            done = encode_datetime(value, true, out);
            break;
        default:
            // Type codes without a case above, among them INTN, FLOATN, MONEYN and DATETIMN,
            // cannot be encoded although the readers accept them.
            done = false;
    }
    // A failed encoding leaves the same empty output as NULL, so callers tell the two apart by the
    // result.
    if (!done) out.clear();
    return done;
}

std::optional<std::int64_t> integer_of(int type_code, const std::uint8_t* data, int length) {
    switch (type_code) {
        case DB_TYPE_TINYINT:
        case DB_TYPE_BIT:
            // Each case checks the length before it reads, which also turns a zero-length NULL
            // column into nothing. These one-byte values are unsigned, 0 to 255.
            if (length != 1) return std::nullopt;
            return data[0];
        case DB_TYPE_SMALLINT:
            if (length != 2) return std::nullopt;
            // The signed cast restores the sign before widening: the bytes FF FF give -1, not
            // 65535.
            return static_cast<std::int16_t>(platform::load_le16(data));
        case DB_TYPE_INT:
            if (length != 4) return std::nullopt;
            return static_cast<std::int32_t>(platform::load_le32(data));
        case DB_TYPE_INTN:
            // INTN leaves its width to the length, so this one code covers all four integer sizes.
            switch (length) {
                case 1:
                    return data[0];
                case 2:
                    return static_cast<std::int16_t>(platform::load_le16(data));
                case 4:
                    return static_cast<std::int32_t>(platform::load_le32(data));
                case 8:
                    return static_cast<std::int64_t>(platform::load_le64(data));
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

int convert_value(int source_type, const std::uint8_t* source, int source_length, int dest_type,
                  std::uint8_t* dest, int dest_length) {
    if (source == nullptr || dest == nullptr) return -1;
    // A negative source length asks for the fixed size of the type. If that gives nothing
    // positive, or the caller passes 0, the conversion fails instead of writing a NULL.
    if (source_length < 0) source_length = fixed_size_of(source_type);
    if (source_length <= 0) return -1;
    // A negative destination length means the caller vouches for the room; otherwise the whole
    // result has to fit, as nothing is truncated.
    const auto fits = [&](int size) { return dest_length < 0 || dest_length >= size; };
    if (dest_type == DB_TYPE_INT) {
        const std::optional<std::int64_t> number = integer_of(source_type, source, source_length);
        // Only an 8-byte INTN can exceed these bounds; the narrower sources fit by their width.
        if (!number || *number < std::numeric_limits<std::int32_t>::min() ||
            *number > std::numeric_limits<std::int32_t>::max() || !fits(4)) {
            return -1;
        }
        const auto value = static_cast<std::int32_t>(*number);
        std::memcpy(dest, &value, sizeof value);
        return 4;
    }
    if (dest_type == DB_TYPE_FLOAT) {
        // real_of covers floating and money sources, so an integer source ends here with -1.
        const std::optional<double> number = real_of(source_type, source, source_length);
        if (!number || !fits(8)) return -1;
        std::memcpy(dest, &*number, sizeof(double));
        return 8;
    }
    if (dest_type == DB_TYPE_DATETIME) {
        std::int32_t days = 0;
        std::uint32_t ticks = 0;
        // A smalldatetime source is widened to the 8-byte form here; an 8-byte source is checked
        // and written out again.
        if (!datetime_of(source_type, source, source_length, days, ticks) || !fits(8)) return -1;
        platform::store_le32(dest, static_cast<std::uint32_t>(days));
        platform::store_le32(dest + 4, ticks);
        return 8;
    }
    if (dest_type == DB_TYPE_CHAR &&
        (source_type == DB_TYPE_DECIMAL || source_type == DB_TYPE_NUMERIC)) {
        if (!fits(source_length)) return -1;
        std::memcpy(dest, source, static_cast<std::size_t>(source_length));  // the decimal text
        // The count returned is the only mark of where the text ends, as no terminating null is
        // written.
        return source_length;
    }
    // Reached by types without a branch of their own above, such as CHAR to CHAR. The bytes are
    // copied unchanged.
    if (dest_type == source_type && fits(source_length)) {
        std::memcpy(dest, source, static_cast<std::size_t>(source_length));
        return source_length;
    }
    return -1;
}

DbDateRec crack_datetime(const std::uint8_t* datetime) {
    const auto days = static_cast<std::int32_t>(platform::load_le32(datetime));
    // Reads 8 bytes without a null check. The remainder keeps the time within one day even for a
    // tick count that datetime_of would reject.
    const std::uint32_t ticks = platform::load_le32(datetime + 4) % kTicksPerDay;
    DbDateRec parts{};
    date_from_days_since_1900(days, parts.year, parts.month, parts.day);
    // Counted from 1, so January 1 is day 1.
    parts.day_of_year = days - days_since_1900(parts.year, 1, 1) + 1;
    // Sunday is 0. The second remainder keeps dates before 1900 in range: day -3 gives -2, then 5,
    // a Friday.
    parts.weekday = static_cast<int>(((days + 1) % 7 + 7) % 7);  // 1900-01-01 was a Monday
    const std::uint32_t seconds = ticks / kTicksPerSecond;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    // Rounds ticks to the nearest millisecond: 1, 2 and 3 ticks give 3, 7 and 10, and 299 gives
    // 997, so the result stays below 1000.
    parts.millisecond = static_cast<int>(((ticks % kTicksPerSecond) * 10 + 1) / 3);
    return parts;
}

std::string text_of(int type_code, const std::uint8_t* data, int length) {
    // The readers are tried in turn, each declining types outside its family, and whatever none of
    // them takes is handled as binary or plain text below.
    if (const std::optional<std::int64_t> number = integer_of(type_code, data, length)) {
        return std::to_string(*number);
    }
    char buffer[40];
    if (const std::optional<double> number = real_of(type_code, data, length)) {
        const bool money = type_code == DB_TYPE_MONEY || type_code == DB_TYPE_SMALLMONEY ||
                           type_code == DB_TYPE_MONEYN;
        // Money shows its four decimals. Fifteen digits keep a double such as 0.1 from printing as
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, money ? "%.4f" : "%.15g", *number);
        return buffer;
    }
    std::int32_t days = 0;
    std::uint32_t ticks = 0;
    if (datetime_of(type_code, data, length, days, ticks)) {
        // Rebuilds the 8-byte form so that short datetimes go through crack_datetime as well.
        std::uint8_t form[8];
        platform::store_le32(form, static_cast<std::uint32_t>(days));
        platform::store_le32(form + 4, ticks);
        const DbDateRec parts = crack_datetime(form);
        return format_datetime_text({parts.year, parts.month, parts.day, parts.hour, parts.minute,
                                     parts.second, parts.millisecond});
    }
    if (type_code == DB_TYPE_BINARY || type_code == DB_TYPE_VARBINARY ||
        type_code == DB_TYPE_IMAGE) {
        std::string hex;
        for (int i = 0; i < length; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", data[i]);
            hex += buffer;
        }
        return hex;
    }
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
}

}  // namespace dblib
