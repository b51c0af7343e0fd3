// The printing of the arithmetic nodes.
#include "sqldriver/syntax/values/arithmetic_nodes.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/values/operand_print.h"

// Prints arithmetic nodes as SQL text, adding parentheses where the text would otherwise group
// differently from the tree. The dyadic operators share PrintInfix; the other nodes decide for
// each operand whether KuvAppendOperand wraps it. Operators of equal rank group to the left, so
// (a-b)-c prints as a-b-c while a-(b-c) keeps its parentheses, and a product wraps a sum on either
// side.
int CKuvArithmeticNode::PrintInfix(CKuvUcStr& out, const char* op) {
    return KuvPrintSql(out, [&] {
        const bool multiplicative = KuvIsMultiplicativeNode(this);
        CKuvNode* right = GetRight();
        KuvAppendOperand(out, GetLeft(), multiplicative && KuvIsAdditiveNode(GetLeft()), false);
        out.Append(op);
        const bool wrap_right =
            KuvIsAdditiveNode(right) || (multiplicative && KuvIsMultiplicativeNode(right));
        KuvAppendOperand(out, right, wrap_right, true);
    });
}

int CKuvAdd::PrintSql(CKuvUcStr& out) {
    return PrintInfix(out, "+");
}

int CKuvSubtract::PrintSql(CKuvUcStr& out) {
    return PrintInfix(out, "-");
}

int CKuvMultiply::PrintSql(CKuvUcStr& out) {
    return PrintInfix(out, "*");
}

int CKuvDivide::PrintSql(CKuvUcStr& out) {
    return PrintInfix(out, "/");
}

int CKuvNegate::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("-");
        // A minus before a number would be read as the number's sign: -(1) stays a negation.
        CKuvNode* operand = GetOperand();
        const bool literal = operand && operand->Kind() == kKuvNodeLiteral;
        // Without the wrap, the negation of a+b would print as -a+b, which negates a alone.
        KuvAppendOperand(out, operand, literal || KuvIsInfixNode(operand), true);
    });
}

int CKuvDatetimeDiff::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        out.Append("(");
        KuvAppendOperand(out, GetLeft(), false, false);
        out.Append("-");
        // Only the right side needs the test: a-(b+c) without parentheses would read as (a-b)+c,
        // while a sum on the left already groups first.
        KuvAppendOperand(out, GetRight(), KuvIsAdditiveNode(GetRight()), true);
        out.Append(") ");
        CKuvUcStr qualifier;
        qualifier_.FormatQualifier(qualifier);
        out.AppendStr(qualifier);
    });
}

int CKuvAtTimeZone::PrintSql(CKuvUcStr& out) {
    return KuvPrintSql(out, [&] {
        // AT binds more tightly than the infix operators: a+b AT LOCAL would shift b alone, so a
        // sum is printed as (a+b) AT LOCAL.
        KuvAppendOperand(out, GetLeft(), KuvIsInfixNode(GetLeft()), true);
        if (!GetRight()) {
            out.Append(" AT LOCAL");
            return;
        }
        out.Append(" AT TIME ZONE ");
        KuvAppendOperand(out, GetRight(), KuvIsInfixNode(GetRight()), true);
    });
}
