// The implementations of the store functions.
#include "standins/dblib/store_functions.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "standins/dblib/datetime_text.h"
#include "standins/dblib/dblib.h"
#include "standins/dblib/server_types.h"

namespace dblib {
namespace {

// Carries out, inside SQLite, the Transact-SQL functions that translated statements call.
// Registration binds each name to a callback; SQLite then passes it the argument values, and the
// callback sets a result, an error, or nothing, which SQLite reads as NULL. Failures go through
// one helper that puts a server message number in front of the text. Date arguments are parsed
// into parts first, and dates are written back in one common text form. The name functions share a
// SessionNames object, reached through the user data pointer given at registration.
std::string_view text_argument(sqlite3_value* value) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes == nullptr ? std::string_view{}
                            : std::string_view(bytes, sqlite3_value_bytes(value));
}

bool any_null(int count, sqlite3_value** values) {
    return std::any_of(values, values + count,
                       [](sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; });
}

void result_text(sqlite3_context* context, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, which callers need because
    // they pass local strings.
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Fails the call with server message `number` (see server_errors.h for the "#n " form).
void fail(sqlite3_context* context, int number, const std::string& text) {
    const std::string message = "#" + std::to_string(number) + " " + text;
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

void convert_function(sqlite3_context* context, int, sqlite3_value** values) {
    const std::string declaration(text_argument(values[0]));
    // The type is looked up before the NULL test, so an unknown type fails with 243 even when the
    // value is NULL.
    const std::optional<ServerType> type = server_type_of_declaration(declaration);
    if (!type) {
        fail(context, 243, "Type " + declaration + " is not a defined system type.");
        return;
    }
    sqlite3_value* value = values[1];
    if (sqlite3_value_type(value) == SQLITE_NULL) return;
    const bool has_length = declaration.find('(') != std::string::npos;
    // Text that reads as a number counts as one here: '12' is reported as an integer, while 'abc'
    // stays text and ends in message 8114 for the number types below.
    const int numeric_type = sqlite3_value_numeric_type(value);
    const bool numeric = numeric_type == SQLITE_INTEGER || numeric_type == SQLITE_FLOAT;
    switch (type->code) {
        case DB_TYPE_CHAR:
        case DB_TYPE_VARCHAR:
        case DB_TYPE_TEXT:
        case DB_TYPE_BINARY:
        case DB_TYPE_VARBINARY:
        case DB_TYPE_IMAGE: {
            // Among the types of this case, those not marked as character are handled as blobs;
            // the flag picks both how the value is read and how the result is returned.
            const bool binary = !type->character;
            const auto* bytes = static_cast<const char*>(
                binary ? sqlite3_value_blob(value)
                       : static_cast<const void*>(sqlite3_value_text(value)));
            std::string result(bytes == nullptr ? "" : bytes,
                               bytes == nullptr ? 0 : sqlite3_value_bytes(value));
            // The declared length counts only when the declaration has parentheses; otherwise it
            // is 30, for char and binary as well as for varchar.
            const std::size_t length = has_length ? type->length : 30;
            // Text and image are neither cut nor padded. For the others the cut comes first and
            // the fixed-length types are then filled up: char(5) turns 'ab' into 'ab' and three
            // spaces, varchar(5) leaves 'ab' alone, and both turn 'abcdefg' into 'abcde'. Binary
            // is filled with zero bytes.
            if (type->code != DB_TYPE_TEXT && type->code != DB_TYPE_IMAGE) {
                if (result.size() > length) result.resize(length);
                if (type->code == DB_TYPE_CHAR || type->code == DB_TYPE_BINARY) {
                    result.resize(length, binary ? '\0' : ' ');
                }
            }
            if (binary) {
                sqlite3_result_blob(context, result.data(), static_cast<int>(result.size()),
                                    SQLITE_TRANSIENT);
            } else {
                result_text(context, result);
            }
            return;
        }
        case DB_TYPE_DATETIME:
        case DB_TYPE_SMALLDATETIME: {
            const std::optional<DateTimeParts> parts = parse_datetime_text(text_argument(value));
            if (!parts) {
                fail(context, 241,
                     "Conversion failed when converting datetime from character string.");
                return;
            }
            result_text(context, format_datetime_text(*parts));
            return;
        }
        default:
            break;
    }
    // Only types outside the character, binary and datetime groups get here, and they need a
    // numeric value.
    if (!numeric) {
        fail(context, 8114,
             "Error converting data type varchar to " + std::string(type->name) + ".");
        return;
    }
    switch (type->code) {
        case DB_TYPE_INT:
        case DB_TYPE_SMALLINT:
        case DB_TYPE_TINYINT:
            // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
            sqlite3_result_int64(context, static_cast<sqlite3_int64>(sqlite3_value_double(value)));
            return;
        case DB_TYPE_BIT:
            // Every nonzero number becomes 1, so 0.5 gives 1 and not 0.
            sqlite3_result_int(context, sqlite3_value_double(value) != 0);
            return;
        default:
            sqlite3_result_double(context, sqlite3_value_double(value));
            return;
    }
}

void charindex_function(sqlite3_context* context, int count, sqlite3_value** values) {
    if (any_null(count, values)) return;
    const std::string pattern(text_argument(values[0]));
    const std::string_view text = text_argument(values[1]);
    // find would report an empty pattern at offset 0, hence position 1; the test makes it count as
    // absent. For 'lo' in 'hello' the offset is 3 and the answer 4.
    const std::size_t found = pattern.empty() ? std::string_view::npos : text.find(pattern);
    sqlite3_result_int64(context, found == std::string_view::npos ? 0 : found + 1);
}

// Transact-SQL's SUBSTRING: the characters (bytes of a binary) from `start` to
// start + length - 1, counted from 1; a start below 1 shortens the part, where the store's own
// substr would count a negative start from the end.
void substring_function(sqlite3_context* context, int count, sqlite3_value** values) {
    if (any_null(count, values)) return;
    const sqlite3_int64 start = sqlite3_value_int64(values[1]);
    const sqlite3_int64 length = sqlite3_value_int64(values[2]);
    if (length < 0) {
        fail(context, 536, "Invalid length parameter passed to the substring function.");
        return;
    }
    const sqlite3_int64 first = std::max<sqlite3_int64>(start, 1);
    // The end is computed from the start as given, not from the clamped one, which is how a low
    // start shortens the part: start -1 with length 4 gives first 1 and last 3, so characters 1
    // and 2. The comparison keeps the sum from overflowing when a caller passes a huge length.
    const sqlite3_int64 last = start > INT64_MAX - length ? INT64_MAX : start + length;  // past
    const bool binary = sqlite3_value_type(values[0]) == SQLITE_BLOB;
    const auto* data = static_cast<const char*>(binary ? sqlite3_value_blob(values[0])
                                                       : sqlite3_value_text(values[0]));
    const std::string_view text(data ? data : "", sqlite3_value_bytes(values[0]));
    // The byte offsets of characters `first` and `last`, UTF-8 continuation bytes skipped.
    std::size_t begin = text.size(), end = text.size();
    // Both offsets start at the end of the text, so a start past the end gives an empty part and a
    // long length stops at the end. For 'hello', 2, 3 the bounds are 2 and 5, the offsets become 1
    // and 4, and the part is 'ell'.
    sqlite3_int64 position = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx. Skipping them counts a two-byte letter
        // once and keeps the cut on character borders; in a blob each byte counts.
        if (!binary && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        ++position;
        if (position == first) begin = at;
        if (position == last) {
            end = at;
            break;
        }
    }
    // An empty range needs its own step: start -5 with length 3 gives last -2, which the loop
    // never meets, so end would still be the whole size.
    if (last <= first) begin = end;
    const std::string_view part = text.substr(begin, end - begin);
    if (binary) {
        sqlite3_result_blob(context, part.data(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
    } else {
        result_text(context, part);
    }
}

void datalength_function(sqlite3_context* context, int, sqlite3_value** values) {
    switch (sqlite3_value_type(values[0])) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            // The answer is 4 for an integer of any magnitude, because SQLite has a single integer
            // type and the declared one is not known here.
            sqlite3_result_int(context, 4);
            return;
        case SQLITE_FLOAT:
            sqlite3_result_int(context, 8);
            return;
        default:
            sqlite3_result_int(context, sqlite3_value_bytes(values[0]));
            return;
    }
}

void datepart_function(sqlite3_context* context, int count, sqlite3_value** values) {
    if (any_null(count, values)) return;
    std::string part(text_argument(values[0]));
    std::transform(part.begin(), part.end(), part.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // The date is parsed before the part name is checked, so when both are bad the message is 241
    // and not 155.
    const std::optional<DateTimeParts> parts = parse_datetime_text(text_argument(values[1]));
    if (!parts) {
        fail(context, 241, "Conversion failed when converting datetime from character string.");
        return;
    }
    const auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), part) != names.end();
    };
    // Two parts are derived from this day number. The day of the year is the distance from 1
    // January plus 1, so 1 February gives 32. For the weekday, day 0 is Monday 1 January 1900 and
    // gives 2; the extra + 7 handles earlier dates, where % can be negative: day -2 gives -1, then
    // 6, then 7 for Saturday.
    const std::int32_t days = days_since_1900(parts->year, parts->month, parts->day);
    int result = 0;
    if (is({"year", "yy", "yyyy"}))
        result = parts->year;
    else if (is({"month", "mm", "m"}))
        result = parts->month;
    else if (is({"day", "dd", "d"}))
        result = parts->day;
    else if (is({"hour", "hh"}))
        result = parts->hour;
    else if (is({"minute", "mi", "n"}))
        result = parts->minute;
    else if (is({"second", "ss", "s"}))
        result = parts->second;
    else if (is({"millisecond", "ms"}))
        result = parts->millisecond;
    else if (is({"dayofyear", "dy", "y"}))
        result = days - days_since_1900(parts->year, 1, 1) + 1;
    else if (is({"weekday", "dw"}))
        result = ((days + 1) % 7 + 7) % 7 + 1;
    else {
        fail(context, 155, "'" + part + "' is not a recognized datepart option.");
        return;
    }
    sqlite3_result_int(context, result);
}

void getdate_function(sqlite3_context* context, int, sqlite3_value**) {
    using namespace std::chrono;
    // One clock reading supplies both the seconds and the milliseconds, so they cannot come from
    // different moments.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    DateTimeParts parts{
        local.tm_year + 1900,
        local.tm_mon + 1,
        local.tm_mday,
        local.tm_hour,
        local.tm_min,
        local.tm_sec,
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000)};
    result_text(context, format_datetime_text(parts));
}

void user_name_function(sqlite3_context* context, int, sqlite3_value**) {
    // Reading through the pointer at each call means a changed name shows up without registering
    // again.
    result_text(context, static_cast<const SessionNames*>(sqlite3_user_data(context))->user);
}

void db_name_function(sqlite3_context* context, int, sqlite3_value**) {
    result_text(context, static_cast<const SessionNames*>(sqlite3_user_data(context))->database);
}

}  // namespace

int register_store_functions(sqlite3* db, const SessionNames* names) {
    using Function = void (*)(sqlite3_context*, int, sqlite3_value**);
    // Deterministic functions let SQLite reuse a result for equal arguments. GETDATE and the name
    // functions go without the flag, as their answers change while their arguments do not.
    constexpr int kPure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const struct {
        const char* name;
        int arguments;
        int flags;
        Function function;
    } functions[] = {
        {"CONVERT", 2, kPure, convert_function},
        {"CHARINDEX", 2, kPure, charindex_function},
        {"DATALENGTH", 1, kPure, datalength_function},
        {"SUBSTRING", 3, kPure, substring_function},
        {"DATEPART", 2, kPure, datepart_function},
        {"GETDATE", 0, SQLITE_UTF8, getdate_function},
        {"USER_NAME", 0, SQLITE_UTF8, user_name_function},
        {"SUSER_NAME", 0, SQLITE_UTF8, user_name_function},
        {"DB_NAME", 0, SQLITE_UTF8, db_name_function},
    };
    for (const auto& f : functions) {
        // SQLite calls a function only with the registered number of arguments, which is why the
        // callbacks index their values without checking the count.
        const int code = sqlite3_create_function_v2(db, f.name, f.arguments, f.flags,
                                                    const_cast<SessionNames*>(names), f.function,
                                                    nullptr, nullptr, nullptr);
        // The first failure stops the loop; functions registered before it stay on the connection.
        if (code != SQLITE_OK) return code;
    }
    return SQLITE_OK;
}

}  // namespace dblib
