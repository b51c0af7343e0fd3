// Described server columns as value types and names.
#include "sqldriver/sqlserver/sqlsrv_column_types.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "sqldriver/runtime/identifier.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_column_cache.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/timestamp.h"
#include "standins/dblib/dblib.h"

namespace {

// Maps a column description from the server to the driver's own type objects. The list builder
// walks the entries in order and, for each, asks for a type value and a name, then stores both in
// the descriptor at the same index. The type choice starts from the server type number and falls
// back on the ODBC type where that number covers two cases. Counts pass through a clamp before
// they become lengths.
constexpr int kOdbcVarbinary = -3;
constexpr int kOdbcInteger = 4;
constexpr int kOdbcVarchar = 12;

// A count the server gave, as a length: never negative.
std::uint32_t ServerCount(std::int32_t n) {
    // The clamp comes before the cast: -1 gives 0, where a bare cast would give 4294967295.
    return static_cast<std::uint32_t>(std::max(n, 0));
}

// The server counts bytes and the bit string counts bits, so 10 bytes become a length of 80. The
// caller owns the result.
CKuvValue* NewBits(std::int32_t bytes, bool varying) {
    auto* bits = new CKuvBitString(8 * ServerCount(bytes));
    if (varying) bits->SetVarying();
    return bits;
}

CKuvValue* NewCharacters(std::int32_t length, bool varying) {
    auto* text = new CKuvCharString(ServerCount(length));
    if (varying) text->SetVarying();
    return text;
}

}  // namespace

CKuvValue* KuvSqlSrvNewColumnType(const KuvSqlSrvColumnEntry& column) {
    switch (column.server_type) {
        case DB_TYPE_VARBINARY:
            // The server type alone does not tell varying from fixed here. With precision 16, ODBC
            // type -3 gives BIT VARYING(128) and another ODBC type gives BIT(128).
            return NewBits(column.precision, column.odbc_type == kOdbcVarbinary);
        case DB_TYPE_BINARY:
            return NewBits(column.precision, false);
        case DB_TYPE_INTN:
        case DB_TYPE_INT:
            if (column.odbc_type == kOdbcInteger) return new CKuvInteger;
            return new CKuvSmallint;
        case DB_TYPE_TINYINT:
        case DB_TYPE_SMALLINT:
            return new CKuvSmallint;
        case DB_TYPE_VARCHAR:
            return NewCharacters(column.precision, column.odbc_type == kOdbcVarchar);
        case DB_TYPE_CHAR:
            return NewCharacters(column.precision, false);
        case DB_TYPE_BIT:
            return new CKuvBitString(1);
        case DB_TYPE_SMALLDATETIME:
        case DB_TYPE_DATETIME:
        case DB_TYPE_DATETIMN:
            return new CKuvTimestamp;
        case DB_TYPE_REAL:
        case DB_TYPE_FLOAT:
        case DB_TYPE_FLOATN:
            return new CKuvDouble;
        case DB_TYPE_MONEY:
        case DB_TYPE_MONEYN:
            return new CKuvNumeric(18, 4);
        case DB_TYPE_SMALLMONEY:
            // Smallmoney reaches 214748.3647: six digits before the point and four after fill the
            // 10.
            return new CKuvNumeric(10, 4);
        case DB_TYPE_DECIMAL:
            return new CKuvDecimal(ServerCount(column.precision), ServerCount(column.scale));
        case DB_TYPE_NUMERIC:
            return new CKuvNumeric(ServerCount(column.precision), ServerCount(column.scale));
        default:
            // An unlisted type still gets a value object, so a new server type shows up as
            // CHARACTER(1) and not as an error.
            return new CKuvCharString(1);
    }
}

CKuvIdentifier KuvSqlSrvColumnName(const KuvSqlSrvColumnEntry& column) {
    CKuvIdentifier name;
    // The flag is set before the text, so the identifier is already marked as delimited when it
    // receives the name.
    if (!KuvSqlSrvIsRegularName(column.name.c_str())) name.SetDelimited(1);
    name.SetText(CKuvUcStr(column.name.c_str()));
    return name;
}

CKuvColumnList* KuvSqlSrvNewColumnList(const std::vector<KuvSqlSrvColumnEntry>& columns) {
    // Held by a unique_ptr until the end, so that a raise while a column is being built frees the
    // partial list.
    auto list = std::make_unique<CKuvColumnList>(static_cast<int>(columns.size()));
    for (int i = 0; i < list->GetCount(); ++i) {
        const KuvSqlSrvColumnEntry& column = columns[static_cast<std::size_t>(i)];
        // The type value stays owned here and is freed at the end of each turn, after the
        // descriptor has been given it.
        const std::unique_ptr<CKuvValue> type(KuvSqlSrvNewColumnType(column));
        CKuvColumnDesc& descriptor = list->GetColumn(i);
        descriptor.SetName(KuvSqlSrvColumnName(column));
        descriptor.SetOrdinal(i);
        descriptor.SetType(type.get());
    }
    return list.release();
}
