// Parsing a value expression or a statement, printing it and parsing the print again.
#include "sqldriver/parser/fuzz/round_trip_entry.h"

#include "sqldriver/parser/fuzz/lex_entry.h"
#include "sqldriver/parser/fuzz/rule_probe.h"
#include "sqldriver/parser/lexer.h"
#include "sqldriver/parser/query_errors.h"
#include "sqldriver/parser/statement_errors.h"
#include "sqldriver/parser/value_errors.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/node.h"

namespace {

// Parses a text, prints its tree, then parses and prints that print, so that the two prints can be
// compared. parse_and_print does one such leg and turns a raised code into a plain field;
// round_trip chains two legs under the same grammar rule. The second leg runs only when the first
// one succeeded.
struct PrintedValue {
    EKuvErrorCode error = 0;
    std::string text;
    CKuvUcStr sql;
};

PrintedValue parse_and_print(CKuvParserProbe::ERule rule, const CKuvUcStr& text) {
    PrintedValue out;
    CKuvParserProbe::Outcome parsed = CKuvParserProbe::Run(rule, text);
    out.error = parsed.error;
    // The value rule can return without an error before the text is used up. Such a leftover is
    // turned into the code kStatement raises for itself inside Run.
    if (out.error == 0 && parsed.end != kKuvTokenEnd) out.error = kKuvErrWrongToken;
    if (out.error != 0) return out;
    // Printing has a frame of its own, so a code raised there becomes this leg's error and text
    // stays empty.
    if (!KuvTry([&] { parsed.tree->PrintSql(out.sql); })) {
        out.error = KuvErrorCode();
        return out;
    }
    for (int i = 0; i < out.sql.Length(); ++i) {
        const char16_t unit = *out.sql.At(i);
        // Each unit from 0x80 up becomes '?', so text serves for comparing and showing only. The
        // full units stay in sql.
        out.text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

KuvRoundTrip round_trip(CKuvParserProbe::ERule rule, const CKuvUcStr& text) {
    KuvRoundTrip trip;
    PrintedValue first = parse_and_print(rule, text);
    trip.error = first.error;
    if (trip.error != 0) return trip;
    trip.printed = first.text;
    // The second leg reads first.sql, not the narrowed text. Its code goes to reparse_error,
    // because error would make Holds accept the trip as a refused text.
    const PrintedValue second = parse_and_print(rule, first.sql);
    trip.reparse_error = second.error;
    trip.reprinted = second.text;
    return trip;
}

}  // namespace

KuvRoundTrip KuvRoundTripValue(const CKuvUcStr& text) {
    return round_trip(CKuvParserProbe::kValueExpr, text);
}

KuvRoundTrip KuvRoundTripStatement(const CKuvUcStr& text) {
    return round_trip(CKuvParserProbe::kStatement, text);
}

bool KuvIsParserErrorCode(EKuvErrorCode code) {
    if (KuvIsLexerErrorCode(code)) return true;
    if (KuvIsQueryErrorCode(code)) return true;
    if (KuvIsStatementErrorCode(code)) return true;
    switch (code) {
        case kKuvErrFeatureNotSupported:
        case kKuvErrTryOverflow:
        // 14087 lies just below the range that starts at 14088, so it has to be named here.
        case kKuvErrDataTypesMismatch:
        case kKuvErrWrongToken:
        case kKuvErrMissingObjectName:
        case kKuvErrMissingAs:
        case kKuvErrWrongCast:
        case kKuvErrCharacterSetExpected:
        case kKuvErrMissingServerName:
            return true;
        default:
            // 14088..14109 and 14141..14147: the value and data-type rules' own codes.
            return (code >= kKuvErrInvalidCollate && code <= kKuvErrMissingEnd) ||
                   (code >= kKuvErrCharExpected && code <= kKuvErrMissingVaryingLength);
    }
}
