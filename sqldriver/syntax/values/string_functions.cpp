// The printing and copying of the string value functions.
#include "sqldriver/syntax/values/string_functions.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

namespace {

// The node's text, nothing for null.
void append_string_operand(CKuvUcStr& out, CKuvNode* node) {
    if (node) node->PrintSql(out);
}

const char* trim_side_word(int side) {
    switch (side) {
        case kKuvTrimLeading:
            return "LEADING";
        case kKuvTrimTrailing:
            return "TRAILING";
        case kKuvTrimBoth:
            return "BOTH";
        default:
            return "";
    }
}

// Whether `unit` would join a word written right before it into one token.
bool is_word_unit(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'_' || unit > 0x7f;
}

// The trim character follows the LEADING, TRAILING or BOTH word directly; a blank keeps a character
// that begins like a word (a column, a parameter name) from running into it.
void append_trim_character(CKuvUcStr& out, CKuvNode& character, int side) {
    CKuvUcStr text;
    character.PrintSql(text);
    if (*trim_side_word(side) && text.Length() > 0 && is_word_unit(*text.At(0))) out.Append(" ");
    out.AppendStr(text);
}

}  // namespace

CKuvSubstring::CKuvSubstring(const CKuvSubstring& other)
    : CKuvKindOf(other), length_(KuvCloneNode(other.length_)) {}

CKuvSubstring::~CKuvSubstring() {
    delete length_;
}

int CKuvSubstring::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("SUBSTRING (");
        append_string_operand(out, GetLeft());
        out.Append(" FROM ");
        append_string_operand(out, GetRight());
        if (length_) {
            out.Append(" FOR ");
            length_->PrintSql(out);
        }
        out.Append(")");
    });
}

int CKuvTrim::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("TRIM (");
        out.Append(trim_side_word(side_));
        if (GetRight())
            append_trim_character(out, *GetRight(), side_);
        else
            out.Append("' '");
        out.Append(" FROM ");
        append_string_operand(out, GetLeft());
        out.Append(")");
    });
}

int CKuvPosition::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("POSITION (");
        append_string_operand(out, GetLeft());
        out.Append(" IN ");
        append_string_operand(out, GetRight());
        out.Append(")");
    });
}

int CKuvCharLength::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "CHAR_LENGTH (", GetOperand(), ")"); });
}

int CKuvOctetLength::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "OCTET_LENGTH (", GetOperand(), ")"); });
}

int CKuvBitLength::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "BIT_LENGTH (", GetOperand(), ")"); });
}
