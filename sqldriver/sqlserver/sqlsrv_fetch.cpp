// Reading one row of the pending result and converting each column by its server type into
// the value object that receives it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/endian.h"
#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/value.h"

namespace {

// NextRow reads one row from DB-Library and hands its columns, in order, to ConvertColumn, which
// picks the conversion by the server type stored for that column. The receiving value objects come
// either from the row area of the current request context or from an array the caller passes.
// Money, date and time values go through the helpers below, which build exact text or cut the
// seconds to the target's precision. FetchRow wraps NextRow and turns the end of the rows into a
// condition when a context is in use. A result must already be pending on process_, with its
// column count and types recorded.
constexpr EKuvErrorCode kKuvErrSqlSrvFetchEnd = 515;           // 02003
constexpr EKuvErrorCode kKuvErrSqlSrvTypeNotSupported = 2560;  // 0A000

// The longest decimal text of a decimal or numeric column: 38 digits, sign and point.
constexpr int kDecimalTextMax = 48;

// The whole seconds with as many digits of the milliseconds as `precision` keeps, cut, never
// rounded up.
double SecondsKept(const DbDateRec& parts, int precision) {
    // The unit is the number of milliseconds in the last kept digit. With precision 2 it goes
    // 1000, 100, 10, so 987 ms becomes 980 and 5 s gives 5.98. Precision 0 keeps none, and 3 or
    // more keeps all three digits.
    int unit = 1000;
    for (int digits = 0; digits < precision && unit > 1; ++digits) unit /= 10;
    const int kept = unit == 1000 ? 0 : parts.millisecond - parts.millisecond % unit;
    return parts.second + kept / 1000.0;
}

// A money value in the server's binary form (8 bytes: i32 high, u32 low; 4 bytes: i32), in
// units of 1/10,000, as exact decimal text: a double would lose its last digit.
std::string MoneyText(const DbByte* data, DbInt length) {
    // The high half is read as signed and carries the sign; the low half is added as unsigned.
    // High -1 and low 4294954951 give -4294967296 + 4294954951 = -12345 units, printed as -1.2345.
    std::int64_t units = static_cast<std::int32_t>(platform::load_le32(data));
    if (length == 8) units = units * 4294967296LL + platform::load_le32(data + 4);
    const bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the smallest 64-bit value valid, which has no positive
    // signed counterpart.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    char text[32];
    // The fraction is padded to four digits: 10050 units print as 1.0050, not 1.50.
    std::snprintf(text, sizeof text, "%s%llu.%04llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 10000),
                  static_cast<unsigned long long>(magnitude % 10000));
    return text;
}

// Gives the cracked date to the value in the form its own datetime code asks for, so a DATE drops
// the time and a TIME drops the date. The casts hold only because the type code and then the
// datetime code are tested first; a value that is not a datetime becomes null.
void SetDatetime(CKuvValue& value, const DbDateRec& parts) {
    if (value.GetTypeCode() != kKuvTypeDatetime) {
        value.SetNull();
        return;
    }
    switch (value.GetDatetimeCode()) {
        case kKuvDate:
            static_cast<CKuvDate&>(value).SetFields(parts.year, parts.month, parts.day);
            break;
        case kKuvTime:
        case kKuvTimeWithZone:
            static_cast<CKuvTime&>(value).SetFields(
                parts.hour, parts.minute, SecondsKept(parts, value.GetTimePrecision()));
            break;
        case kKuvTimestamp:
        case kKuvTimestampWithZone:
            static_cast<CKuvTimestamp&>(value).SetFields(
                parts.year, parts.month, parts.day, parts.hour, parts.minute,
                SecondsKept(parts, value.GetTimestampPrecision()));
            break;
        default:
            break;
    }
}

}  // namespace

// Without a context the end of the rows is only the return value 0; with one, condition 515 is
// recorded and raised as well.
int CKuvSqlSrvConnection::FetchRow(CKuvValue** values, int with_context) {
    const int read = NextRow(values, with_context);
    if (read == 0 && with_context) return KuvSqlSrvRaiseCondition(kKuvErrSqlSrvFetchEnd);
    return read;
}

// Returns 1 for a row and 0 at the end. With a context the receivers come from its row area and
// `values` is ignored; otherwise they come from `values`, which may be null, and then the row is
// consumed without being converted.
int CKuvSqlSrvConnection::NextRow(CKuvValue** values, int with_context) {
    if (fatal_ || !process_) return KuvSqlSrvRaiseMessage(kKuvSqlSrvMsgPreviousFatal);
    CKuvRequestContextBase* context = with_context ? KuvCurrentContext() : nullptr;
    if (with_context && !context) return KuvRaise(kKuvErrInvalidDescriptor);
    const DbRetCode read = dbnextrow(process_);
    if (read == DB_NO_MORE_ROWS) return 0;
    // The end of the rows has been dealt with, so whatever is not a regular row counts as a
    // failure.
    if (read != DB_REG_ROW) CheckResult(DB_FAIL);
    for (int i = 0; i < result_column_count_; ++i) {
        CKuvValue* value = nullptr;
        if (context) {
            CKuvRowItem* item = context->RowArea(i);
            if (!item || !item->Reference(&value)) KuvRaise(kKuvErrInvalidDescriptor);
        } else if (values) {
            value = values[i];
        }
        // A null entry in `values` skips its column.
        if (value) ConvertColumn(i, *value);
    }
    return 1;
}

// Column `i` counts from 0, as in result_column_types_, while DB-Library counts from 1, hence i +
// 1 in both calls. A length of 0 or less makes the value null before the data is looked at.
void CKuvSqlSrvConnection::ConvertColumn(int i, CKuvValue& value) {
    const DbInt length = dbdatlen(process_, i + 1);
    if (length <= 0) {
        value.SetNull();
        return;
    }
    // This points into the library's row buffer, which the next dbnextrow may overwrite, and the
    // bytes have no NUL at their end, so `length` must go with them.
    const DbByte* data = dbdata(process_, i + 1);
    const int type = result_column_types_[i];
    // Converts the column to one fixed target type and passes a result of -1 to CheckResult. The
    // byte count it returns matters only for decimal text.
    const auto convert = [&](int target, DbByte* into, DbInt size) {
        const DbInt written = dbconvert(process_, type, data, length, target, into, size);
        if (written == -1) CheckResult(DB_FAIL);
        return written;
    };
    switch (type) {
        case DB_TYPE_VARBINARY:
        case DB_TYPE_BINARY: {
            int stored = 0;
            // SetBits counts in bits: a column of 3 bytes passes 24.
            value.SetBits(data, length * 8, &stored);
            break;
        }
        case DB_TYPE_BIT: {
            // The single bit travels in the highest place of its byte, so any non-zero byte
            // becomes 0x80.
            const std::uint8_t bit = data[0] ? 0x80 : 0x00;
            int stored = 0;
            value.SetBits(&bit, 1, &stored);
            break;
        }
        case DB_TYPE_VARCHAR:
        case DB_TYPE_CHAR:
            value.SetText(reinterpret_cast<const char*>(data), length);
            break;
        case DB_TYPE_INTN:
        case DB_TYPE_TINYINT:
        case DB_TYPE_SMALLINT:
        case DB_TYPE_INT: {
            DbByte bytes[4];
            // Every integer width is first widened to the 4-byte type, so one memcpy and one
            // SetLong serve them all.
            convert(DB_TYPE_INT, bytes, sizeof bytes);
            std::int32_t number = 0;
            std::memcpy(&number, bytes, sizeof number);
            value.SetLong(number);
            break;
        }
        case DB_TYPE_MONEY:
        case DB_TYPE_MONEYN:
        case DB_TYPE_SMALLMONEY: {
            // MoneyText reads 8 bytes for length 8 and 4 bytes otherwise, so other lengths are
            // reported first.
            if (length != 4 && length != 8) CheckResult(DB_FAIL);
            const std::string text = MoneyText(data, length);
            value.SetText(text.c_str(), static_cast<int>(text.size()));
            break;
        }
        case DB_TYPE_REAL:
        case DB_TYPE_FLOAT:
        case DB_TYPE_FLOATN: {
            DbByte bytes[8];
            convert(DB_TYPE_FLOAT, bytes, sizeof bytes);
            double number = 0;
            std::memcpy(&number, bytes, sizeof number);
            value.SetDouble(number);
            break;
        }
        case DB_TYPE_SMALLDATETIME:
        case DB_TYPE_DATETIME:
        case DB_TYPE_DATETIMN: {
            DbByte bytes[8];
            // dbdatecrack takes the 8-byte datetime only, so the shorter smalldatetime is widened
            // before it is split.
            convert(DB_TYPE_DATETIME, bytes, sizeof bytes);
            DbDateRec parts{};
            CheckResult(dbdatecrack(process_, &parts, bytes));
            SetDatetime(value, parts);
            break;
        }
        case DB_TYPE_DECIMAL:
        case DB_TYPE_NUMERIC: {
            char text[kDecimalTextMax] = "";
            const DbInt written =
                convert(DB_TYPE_CHAR, reinterpret_cast<DbByte*>(text), kDecimalTextMax);
            // The length is the count the conversion returned, not one found by looking for a NUL.
            value.SetText(text, written);
            break;
        }
        default:  // text, image: nothing would arrive whole
            KuvSqlSrvRaiseCondition(kKuvErrSqlSrvTypeNotSupported);
    }
}
