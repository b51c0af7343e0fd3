// The dialect's simple values.
#include "sqldriver/sqlserver/sqlsrv_dialect_values.h"

#include <cstdio>
#include <string>

#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/sqlserver/sqlsrv_parameters.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/value.h"

namespace {

// The hexadecimal digits of a bit literal X'0AFF' after "0x".
void AppendBits(CKuvUcStr& out, const CKuvUcStr& literal) {
    const int open = literal.FindChar(u'\'');
    const int close = literal.FindLastChar(u'\'');
    out.Append("0x");
    // For X'0AFF' the quotes are at 1 and 6, so the four characters from 2 on are copied and the
    // result is 0x0AFF. X'' has quotes at 1 and 2, copies nothing and gives 0x, an empty binary
    // constant in Transact-SQL.
    if (open >= 0 && close > open) out.AppendUcs(literal.Data() + open + 1, close - open - 1);
}

void AppendNumber(CKuvUcStr& out, const CKuvUcStr& literal) {
    out.AppendStr(literal);
    const bool marked = literal.FindChar(u'.') >= 0 || literal.FindChar(u'E') >= 0 ||
                        literal.FindChar(u'e') >= 0;
    // Transact-SQL reads digits alone as an integer, so 5/2 would give 2. With the point added, 5
    // becomes "5." and 5./2 gives 2.5; 5.0 and 5E3 already carry their mark and stay as they are.
    if (!marked) out.Append(".");
}

void AppendDatetimeLiteral(CKuvUcStr& out, const CKuvValue& value) {
    const int code = value.GetDatetimeCode();
    if (code == kKuvTimeWithZone || code == kKuvTimestampWithZone) {
        KuvSqlSrvMarkUnsupported();
        return;
    }
    std::string text;
    // The cast relies on the caller having seen the type code kKuvTypeDatetime first.
    KuvSqlSrvAppendDatetime(text, static_cast<const CKuvDatetime&>(value));
    out.Append(text.c_str());
}

void AppendSized(CKuvUcStr& out, const char* format, int first, int second = 0) {
    char text[64];
    // The longest format here, numeric(%d,%d), needs at most 32 characters with two 32-bit
    // numbers, so 64 bytes hold it. For a format with one %d the second argument is simply
    // ignored.
    std::snprintf(text, sizeof text, format, first, second);
    out.Append(text);
}

}  // namespace

CKuvSqlSrvLiteral* CKuvSqlSrvLiteral::Clone() const {
    return new CKuvSqlSrvLiteral(*this);
}

int CKuvSqlSrvLiteral::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        const CKuvValue* value = GetValue();
        if (!value) {
            out.Append("Literal");
            return;
        }
        CKuvUcStr literal;
        // NULL is settled before the switch on the type; a typed NULL would otherwise be handled
        // as digits and get "0x" or a trailing point.
        if (value->IsNull()) {
            value->GetLiteral(literal);
            out.AppendStr(literal);
            return;
        }
        switch (value->GetTypeCode()) {
            case kKuvTypeBit:
            case kKuvTypeBitVarying:
                value->GetLiteral(literal);
                AppendBits(out, literal);
                return;
            case kKuvTypeFloat:
            case kKuvTypeReal:
            case kKuvTypeDouble:
            case kKuvTypeNumeric:
            case kKuvTypeDecimal:
                value->GetLiteral(literal);
                AppendNumber(out, literal);
                return;
            case kKuvTypeDatetime:
                AppendDatetimeLiteral(out, *value);
                return;
            case kKuvTypeCharacter:
            case kKuvTypeCharacterVarying: {
                CKuvUcStr text;
                value->GetString(text);
                // The marker is looked for in the string's value. Execution replaces markers in
                // the finished text and could not tell one inside a literal from a real parameter.
                if (KuvSqlSrvHoldsMarker(text)) KuvSqlSrvMarkUnsupported();
                break;
            }
            default:
                break;
        }
        value->GetLiteral(literal);
        out.AppendStr(literal);
    });
}

CKuvSqlSrvDynamicParam* CKuvSqlSrvDynamicParam::Clone() const {
    return new CKuvSqlSrvDynamicParam(*this);
}

int CKuvSqlSrvDynamicParam::PrintSql(CKuvUcStr& out) {
    // No value is needed while printing; Send puts the parameters into the text just before the
    // batch goes to the server.
    return KuvPrintSql(out, [&] { KuvSqlSrvAppendMarker(out); });
}

CKuvSqlSrvUserValue* CKuvSqlSrvUserValue::Clone() const {
    return new CKuvSqlSrvUserValue(*this);
}

int CKuvSqlSrvUserValue::PrintSql(CKuvUcStr& out) {
    // SUSER_NAME gives the server login and USER_NAME the user within the current database. The
    // spaces keep the call apart from its neighbours. Any other kind appends nothing and still
    // answers 1.
    switch (GetWhich()) {
        case kKuvSystemUser:
            out.Append(" SUSER_NAME() ");
            break;
        case kKuvUser:
        case kKuvCurrentUser:
        case kKuvSessionUser:
            out.Append(" USER_NAME() ");
            break;
        default:
            break;
    }
    return 1;
}

CKuvSqlSrvDataTypeNode* CKuvSqlSrvDataTypeNode::Clone() const {
    return new CKuvSqlSrvDataTypeNode(*this);
}

int CKuvSqlSrvDataTypeNode::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        const CKuvValue* type = TypeValue();
        switch (type ? type->GetTypeCode() : 0) {
            case kKuvTypeCharacter:
                AppendSized(out, "char(%d)", type->GetLength());
                return;
            case kKuvTypeCharacterVarying:
                AppendSized(out, "varchar(%d)", type->GetLength());
                return;
            case kKuvTypeNumeric:
                AppendSized(out, "numeric(%d,%d)", type->GetPrecision(), type->GetScale());
                return;
            case kKuvTypeDecimal:
                AppendSized(out, "decimal(%d,%d)", type->GetPrecision(), type->GetScale());
                return;
            // FLOAT's own precision is not passed on: float without one is the 53-bit type, the
            // same as for DOUBLE.
            case kKuvTypeFloat:
            case kKuvTypeDouble:
                out.Append("float");
                return;
            case kKuvTypeReal:
                out.Append("real");
                return;
            case kKuvTypeInteger:
                out.Append("int");
                return;
            case kKuvTypeSmallint:
                out.Append("smallint");
                return;
            case kKuvTypeDatetime:
                // DATE, TIME and the zoned forms leave the switch here and reach the mark after
                // it.
                if (type->GetDatetimeCode() != kKuvTimestamp) break;
                out.Append("datetime");
                return;
            case kKuvTypeBit:
                // The length is in bits and is rounded up to whole bytes: 1 and 8 bits give 1
                // byte, 9 bits give (9 + 7) / 8 = 2.
                AppendSized(out, "binary(%d)", (type->GetLength() + 7) / 8);
                return;
            case kKuvTypeBitVarying:
                AppendSized(out, "varbinary(%d)", (type->GetLength() + 7) / 8);
                return;
            default:
                break;
        }
        // Each supported type has returned by now, so whatever gets here has printed nothing.
        KuvSqlSrvMarkUnsupported();
    });
}
