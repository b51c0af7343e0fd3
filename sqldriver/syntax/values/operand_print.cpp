// The operand printing of value expressions.
#include "sqldriver/syntax/values/operand_print.h"

#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/node.h"
#include "sqldriver/syntax/node_kinds.h"

// Classifies nodes by binding level and appends operand text to a growing SQL string. The
// predicates answer false for null, so a caller can pass an optional operand unchecked and use the
// answer to choose `wrap` for KuvAppendOperand. KuvAppendCall and KuvAppendInfix add no
// parentheses of their own.
bool KuvIsAdditiveNode(const CKuvNode* node) {
    if (!node) return false;
    const int kind = node->Kind();
    return kind == kKuvNodeAdd || kind == kKuvNodeSubtract || kind == kKuvNodeConcat;
}

bool KuvIsMultiplicativeNode(const CKuvNode* node) {
    if (!node) return false;
    const int kind = node->Kind();
    return kind == kKuvNodeMultiply || kind == kKuvNodeDivide;
}

bool KuvIsInfixNode(const CKuvNode* node) {
    if (!node) return false;
    const int kind = node->Kind();
    return KuvIsAdditiveNode(node) || KuvIsMultiplicativeNode(node) || kind == kKuvNodeAtTimeZone ||
           kind == kKuvNodeCollatedValue;
}

void KuvAppendOperand(CKuvUcStr& out, CKuvNode* operand, bool wrap, bool guard_minus) {
    if (!operand) return;
    // The operand is printed into its own string first, because its first character decides
    // whether "(" must go out before it: with `guard_minus`, "-5" becomes "(-5)".
    CKuvUcStr text;
    operand->PrintSql(text);
    if (guard_minus && text.Length() > 0 && *text.At(0) == u'-') wrap = true;
    // A datetime difference ends the additive level its qualifier closes: an operator before
    // or after it would read as part of it.
    if (operand->Kind() == kKuvNodeDatetimeDiff) wrap = true;
    if (wrap) out.Append("(");
    out.AppendStr(text);
    if (wrap) out.Append(")");
}

void KuvAppendCall(CKuvUcStr& out, const char* open, CKuvNode* operand, const char* close) {
    out.Append(open);
    if (operand) operand->PrintSql(out);
    out.Append(close);
}

void KuvAppendInfix(CKuvUcStr& out, CKuvNode* left, const char* infix, CKuvNode* right) {
    if (left) left->PrintSql(out);
    out.Append(infix);
    if (right) right->PrintSql(out);
}
