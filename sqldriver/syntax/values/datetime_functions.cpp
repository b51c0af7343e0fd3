// The printing of the datetime value functions and CAST.
#include "sqldriver/syntax/values/datetime_functions.h"

#include <string>

#include "sqldriver/runtime/ucstr.h"

namespace {

// Turns the nodes back into SQL text: each PrintSql hands KuvPrintSql a lambda that appends the
// words in order and lets the operands print themselves in between. The word table is indexed by
// the EXTRACT field code, so its order must match EKuvExtractField.
const char* extract_field_word(int field) {
    static const char* const kWords[] = {"YEAR",   "MONTH",  "DAY",           "HOUR",
                                         "MINUTE", "SECOND", "TIMEZONE_HOUR", "TIMEZONE_MINUTE"};
    // A code outside 0 to 7 gives an empty word instead of reading past the table.
    return field >= 0 && field < 8 ? kWords[field] : "";
}

}  // namespace

int CKuvExtract::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("EXTRACT (");
        out.Append(extract_field_word(field_));
        out.Append(" FROM ");
        // An operand that is not set prints as nothing.
        if (GetOperand()) GetOperand()->PrintSql(out);
        out.Append(")");
    });
}

int CKuvCurrentDate::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { out.Append("CURRENT_DATE"); });
}

int CKuvCurrentClock::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(Word());
        if (precision_ == 0) return;
        out.Append("(");
        out.Append(std::to_string(precision_).c_str());
        out.Append(")");
    });
}

int CKuvCast::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append(" CAST (");
        if (GetLeft()) GetLeft()->PrintSql(out);
        out.Append(" AS ");
        if (GetRight()) GetRight()->PrintSql(out);
        out.Append(")");
    });
}
