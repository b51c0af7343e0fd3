// The printing and copying of LIKE, MATCH and OVERLAPS.
#include "sqldriver/syntax/predicates/pattern_predicates.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// The words carry their own trailing blank because the subquery follows directly; a mode other
// than 1 or 2 adds nothing.
const char* match_mode_word(int mode) {
    switch (mode) {
        case 1:
            return "PARTIAL ";
        case 2:
            return "FULL ";
        default:
            return "";
    }
}

}  // namespace

// The destructor deletes the escape, so the copy needs its own clone; a shared pointer would be
// deleted twice.
CKuvLike::CKuvLike(const CKuvLike& other)
    : CKuvKindOf(other), escape_(KuvCloneNode(other.escape_)) {}

CKuvLike::~CKuvLike() {
    delete escape_;
}

int CKuvLike::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        KuvAppendInfix(out, GetLeft(), " LIKE ", GetRight());
        if (escape_) KuvAppendCall(out, " ESCAPE ", escape_, "");
    });
}

int CKuvMatch::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The right operand is held back because UNIQUE and the mode word go before it: unique 1
        // with mode 2 prints row MATCH UNIQUE FULL subquery.
        KuvAppendInfix(out, GetLeft(), " MATCH ", nullptr);
        if (unique_ == 1) out.Append("UNIQUE ");
        out.Append(match_mode_word(mode_));
        if (GetRight()) GetRight()->PrintSql(out);
    });
}

int CKuvOverlaps::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendInfix(out, GetLeft(), " OVERLAPS ", GetRight()); });
}
