// Dynamic parameters into statement texts.
#include "sqldriver/sqlserver/sqlsrv_parameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/sqlserver/sqlsrv_connection.h"
#include "sqldriver/sqlserver/sqlsrv_messages.h"
#include "sqldriver/sqlserver/sqlsrv_names.h"
#include "sqldriver/types/datetime.h"
#include "sqldriver/types/value.h"

namespace {

// Carries dynamic parameters from the printed statement to the text the server receives. A marker
// is printed into the 16-bit text for each parameter, KuvSqlSrvNativeText converts that text while
// keeping the markers byte for byte, and KuvSqlSrvBindParameters replaces them from left to right
// with literals. Both sides rely on the same marker constant, and the values are matched by
// position alone.
constexpr EKuvErrorCode kKuvErrSqlSrvParameterCount = 1793;  // 07001
constexpr EKuvErrorCode kKuvErrSqlSrvNotSupported = 2560;    // 0A000
// Room for the text of a number and for the hexadecimal digits of a bit string of 2048 bits.
constexpr int kSqlSrvNumberText = 256;
// One hexadecimal digit holds four bits, so 2048 bits need 512 digits; the other 8 bytes leave
// room for the NUL.
constexpr int kSqlSrvBitText = 2048 / 4 + 8;

// The text is converted before it is quoted, so the quotes are doubled in the bytes that are
// actually sent.
void AppendQuoted(std::string& out, const CKuvValue& value) {
    CKuvUcStr text;
    value.GetString(text);
    KuvSqlSrvAppendString(out, KuvSqlSrvNative(text).c_str());
}

}  // namespace

void KuvSqlSrvAppendDatetime(std::string& out, const CKuvDatetime& value) {
    const int kind = KuvDatetimeClass(value);
    // Class 2 keeps this default date and class 1 this default midnight; any other class reads
    // both halves from the value.
    int year = 1900, month = 1, day = 1, hour = 0, minute = 0;
    double second = 0;
    if (kind != 2) {
        year = value.GetYear();
        month = value.GetMonth();
        day = value.GetDay();
    }
    if (kind != 1) {
        hour = value.GetHour();
        minute = value.GetMinute();
        second = value.GetSecond();
    }
    // The server's datetime has no leap second.
    const int milliseconds = static_cast<int>(std::clamp(std::lround(second * 1000), 0L, 59999L));
    char text[64];
    // The seconds are split from whole milliseconds: 7.25 gives 7250 and prints 07.250. 59.9996
    // rounds to 60000, is held at 59999 and prints 59.999, so the minute never has to carry.
    std::snprintf(text, sizeof text, "'%04d%02d%02d %02d:%02d:%02d.%03d'", year, month, day, hour,
                  minute, milliseconds / 1000, milliseconds % 1000);
    out += text;
}

void KuvSqlSrvAppendLiteral(std::string& out, const CKuvValue* value) {
    // A missing value object and a null value both become the keyword NULL.
    if (!value || value->IsNull()) {
        out += "NULL";
        return;
    }
    switch (value->GetTypeCode()) {
        case kKuvTypeCharacter:
        case kKuvTypeCharacterVarying:
            AppendQuoted(out, *value);
            return;
        case kKuvTypeBit:
        case kKuvTypeBitVarying: {
            char digits[kSqlSrvBitText] = "";
            value->GetText(digits, sizeof digits);
            out += "0x";
            out += digits;
            return;
        }
        case kKuvTypeDatetime:
            KuvSqlSrvAppendDatetime(out, static_cast<const CKuvDatetime&>(*value));
            return;
        case kKuvTypeNumeric:
        case kKuvTypeDecimal:
        case kKuvTypeInteger:
        case kKuvTypeSmallint:
        case kKuvTypeFloat:
        case kKuvTypeReal:
        case kKuvTypeDouble: {
            char number[kSqlSrvNumberText] = "";
            value->GetText(number, sizeof number);
            // With -5, the text 3-? becomes 3-(-5) instead of 3--5, where the rest of the line
            // would be a comment.
            if (number[0] == '-') {
                out += '(';
                out += number;
                out += ')';
            } else {
                out += number;
            }
            return;
        }
        default:
            KuvSqlSrvRaiseCondition(kKuvErrSqlSrvNotSupported);
    }
}

void KuvSqlSrvAppendMarker(CKuvUcStr& out) {
    out.AppendUcs(KuvSqlSrvMarkerUnits(), kKuvSqlSrvMarkerSize);
}

const char16_t* KuvSqlSrvMarkerUnits() {
    // A constant, not a string: connection threads print at once, and strings share bodies
    // without a lock.
    static constexpr std::array<char16_t, kKuvSqlSrvMarkerSize + 1> kUnits = [] {
        // The array has one unit more than the marker and starts zeroed, which supplies the ending
        // NUL.
        std::array<char16_t, kKuvSqlSrvMarkerSize + 1> units{};
        for (int i = 0; i < kKuvSqlSrvMarkerSize; ++i) {
            units[i] = static_cast<unsigned char>(kKuvSqlSrvMarker[i]);
        }
        return units;
    }();
    return kUnits.data();
}

// The markers bypass the character set conversion, which could change their bytes and hide them
// from the later search. For "a", a marker of ten units and "b", the pieces are units 0 to 1 and
// 11 to 12, with the marker's bytes between them.
std::string KuvSqlSrvNativeText(const CKuvUcStr& text) {
    const char16_t* marker = KuvSqlSrvMarkerUnits();
    const char16_t* units = text.Data();
    const int length = text.Length();
    std::string native;
    auto append_piece = [&](int from, int to) {
        CKuvUcStr piece;
        piece.AppendUcs(units + from, to - from);
        native += KuvSqlSrvNative(piece);
    };
    int start = 0;
    // The bound keeps the comparison inside the text. A mismatch moves on by one unit, since a
    // marker may start anywhere.
    for (int i = 0; i + kKuvSqlSrvMarkerSize <= length;) {
        if (!std::equal(marker, marker + kKuvSqlSrvMarkerSize, units + i)) {
            ++i;
            continue;
        }
        append_piece(start, i);
        native.append(kKuvSqlSrvMarker, kKuvSqlSrvMarkerSize);
        i += kKuvSqlSrvMarkerSize;
        start = i;
    }
    append_piece(start, length);
    return native;
}

const CKuvValue* KuvSqlSrvParameterValue(const CKuvParamMessage* item) {
    if (!item) return nullptr;
    CKuvValue* sent = nullptr;
    return item->Reference(&sent) ? sent : item->Value();
}

std::string KuvSqlSrvBindParameters(const char* text, CKuvRequestContext& context) {
    std::string out;
    // Without a value area the count is 0, so a text without markers passes through unchanged.
    const int values = context.GetValueArea() ? context.ValueAreaCount() : 0;
    int used = 0;
    const char* rest = text;
    // The search goes on in the source text behind the marker, never in `out`, so a value that
    // contains the marker's bytes is not replaced again.
    for (const char* marker = std::strstr(rest, kKuvSqlSrvMarker); marker;
         marker = std::strstr(rest, kKuvSqlSrvMarker)) {
        out.append(rest, static_cast<std::size_t>(marker - rest));
        // Tested before the item is fetched: with two markers and one value, the second marker
        // finds used = 1 and raises.
        if (used >= values) KuvSqlSrvRaiseCondition(kKuvErrSqlSrvParameterCount);
        KuvSqlSrvAppendLiteral(out, KuvSqlSrvParameterValue(context.ValueAreaItem(used++)));
        rest = marker + kKuvSqlSrvMarkerSize;
    }
    // Values left over after the last marker are an error too.
    if (used != values) KuvSqlSrvRaiseCondition(kKuvErrSqlSrvParameterCount);
    out += rest;
    return out;
}
