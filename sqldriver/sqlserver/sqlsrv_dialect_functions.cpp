// The dialect's operators and functions.
#include "sqldriver/sqlserver/sqlsrv_dialect_functions.h"

#include "sqldriver/sqlserver/sqlsrv_dialect.h"
#include "sqldriver/syntax/data_type_node.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/values/operand_print.h"
#include "sqldriver/types/value.h"

namespace {

// Whether `node` is a character literal of the text `wanted`.
bool IsCharLiteral(const CKuvNode* node, const char* wanted) {
    if (!node || node->Kind() != kKuvNodeLiteral) return false;
    const CKuvValue* value = static_cast<const CKuvLiteral*>(node)->GetValue();
    // A NULL literal must not pass for the empty text, so it is ruled out before the text is read.
    if (!value || value->IsNull() || !value->IsCharString()) return false;
    CKuvUcStr text;
    value->GetString(text);
    return text == wanted;
}

// Whether a trim character is the blank LTRIM and RTRIM remove: none given, or the literal ' '.
bool TrimsBlanks(const CKuvNode* character) {
    // A missing trim character means the blank in standard SQL, so it counts the same as a literal
    // ' '. A character that is not a literal, such as a column, cannot be checked here and fails
    // the test.
    return !character || IsCharLiteral(character, " ");
}

// Appends "open", the operands joined by ",", and ")".
void AppendFunction(CKuvUcStr& out, const char* open, CKuvNode* first, CKuvNode* second) {
    out.Append(open);
    KuvAppendInfix(out, first, ",", second);
    out.Append(")");
}

}  // namespace

CKuvNode* CKuvSqlSrvConcat::Clone() const {
    // The copy has to be of this class: a copy made as the base class would print through the
    // base's PrintSql and lose the dialect's form.
    return new CKuvSqlSrvConcat(*this);
}

int CKuvSqlSrvConcat::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // "+" is also the numbers' addition, of the same rank: a sum on the left stays whole.
        const bool sum = KuvIsAdditiveNode(GetLeft()) && GetLeft()->Kind() != kKuvNodeConcat;
        // A concatenation on the left needs no grouping, since "+" groups from the left anyway: a
        // || b || c prints as a + b + c.
        KuvAppendOperand(out, GetLeft(), sum, false);
        out.Append(" + ");
        // On the right a concatenation is kept whole as well as a sum, because a + b + c would
        // otherwise group as (a + b) + c.
        KuvAppendOperand(out, GetRight(), KuvIsAdditiveNode(GetRight()), true);
    });
}

CKuvNode* CKuvSqlSrvCast::Clone() const {
    return new CKuvSqlSrvCast(*this);
}

int CKuvSqlSrvCast::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        CKuvNode* target = GetRight();
        // The kind is tested before the cast to CKuvDataTypeNode, so TypeCode is read from a real
        // data type node and never from null.
        if (!target || target->Kind() != kKuvNodeDataTypeNode ||
            static_cast<CKuvDataTypeNode*>(target)->TypeCode() == kKuvTypeInterval) {
            KuvSqlSrvMarkUnsupported();
            return;
        }
        // CONVERT takes the type first, so the operands change places: the right one, the type, is
        // printed before the left one, the value.
        AppendFunction(out, "CONVERT(", target, GetLeft());
    });
}

CKuvNode* CKuvSqlSrvPosition::Clone() const {
    return new CKuvSqlSrvPosition(*this);
}

int CKuvSqlSrvPosition::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // The empty text is found at 1, where CHARINDEX answers 0: 1 unless the text is NULL.
        const bool empty = IsCharLiteral(GetLeft(), "");
        // The parentheses keep the arithmetic together inside a larger expression. POSITION('' IN
        // c) prints (CHARINDEX('',c) * 0 + 1): any number becomes 1, and a NULL stays NULL. An
        // empty text that comes from a column or a parameter is not recognised here.
        if (empty) out.Append("(");
        AppendFunction(out, "CHARINDEX(", GetLeft(), GetRight());
        if (empty) out.Append(" * 0 + 1)");
    });
}

CKuvNode* CKuvSqlSrvCharLength::Clone() const {
    return new CKuvSqlSrvCharLength(*this);
}

int CKuvSqlSrvCharLength::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] { KuvAppendCall(out, "DATALENGTH (", GetOperand(), ")"); });
}

CKuvNode* CKuvSqlSrvExtract::Clone() const {
    return new CKuvSqlSrvExtract(*this);
}

int CKuvSqlSrvExtract::PrintSql(CKuvUcStr& out) {
    // Indexed by the field code itself, so the words must follow the order of the codes and
    // kKuvFieldYear must be 0.
    static const char* const kDateParts[] = {"year", "month", "day", "hour", "minute", "second"};
    return KuvPrintSql(out, [&] {
        out.Append("DATEPART(");
        // The range test also guards the array index; a field outside it marks the statement and
        // leaves the first argument of DATEPART empty.
        if (GetField() >= kKuvFieldYear && GetField() <= kKuvFieldSecond) {
            out.Append(kDateParts[GetField()]);
        } else {
            KuvSqlSrvMarkUnsupported();
        }
        // The "," belongs to this call, so it is printed even when no field word came before it.
        KuvAppendCall(out, ",", GetOperand(), ")");
    });
}

CKuvNode* CKuvSqlSrvSubstring::Clone() const {
    return new CKuvSqlSrvSubstring(*this);
}

int CKuvSqlSrvSubstring::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("SUBSTRING (");
        KuvAppendInfix(out, GetLeft(), ",", GetRight());
        out.Append(",");
        if (GetLength()) {
            GetLength()->PrintSql(out);
        } else {
            // The text then has an empty third argument and is not valid SQL; the flag is what
            // keeps it from being run.
            KuvSqlSrvMarkUnsupported();
        }
        out.Append(")");
    });
}

CKuvNode* CKuvSqlSrvTrim::Clone() const {
    return new CKuvSqlSrvTrim(*this);
}

int CKuvSqlSrvTrim::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // LTRIM and RTRIM are printed with the source alone, so another trim character would be
        // lost from the text without notice; the flag reports it.
        if (!TrimsBlanks(GetRight())) KuvSqlSrvMarkUnsupported();
        switch (GetSide()) {
            case kKuvTrimLeading:
                KuvAppendCall(out, "LTRIM(", GetLeft(), ")");
                break;
            case kKuvTrimTrailing:
                KuvAppendCall(out, "RTRIM(", GetLeft(), ")");
                break;
            default:
                KuvSqlSrvMarkUnsupported();
                KuvAppendCall(out, "", GetLeft(), ")");
                break;
        }
    });
}

CKuvNode* CKuvSqlSrvCurrentDate::Clone() const {
    return new CKuvSqlSrvCurrentDate(*this);
}

int CKuvSqlSrvCurrentDate::PrintSql(CKuvUcStr& out) {
    // Fixed text without operands, so it is appended directly and the result 1 is given here
    // instead of through KuvPrintSql.
    out.Append("GETDATE( )");
    return 1;
}
