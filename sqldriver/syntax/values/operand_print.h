// How value expressions print their operands so that the text reads back as the same tree: an
// operand that binds looser than its place is wrapped in parentheses, and so is an operand whose
// text begins with "-" after an operator, so that no text holds two adjacent minus signs (which
// would start a comment), and a datetime difference, whose qualifier ends the level it stands
// at.
#pragma once

class CKuvNode;
class CKuvUcStr;

// +, - and concatenation.
bool KuvIsAdditiveNode(const CKuvNode* node);
// * and /.
bool KuvIsMultiplicativeNode(const CKuvNode* node);
// Any infix form: additive, multiplicative, AT TIME ZONE / AT LOCAL and COLLATE.
bool KuvIsInfixNode(const CKuvNode* node);

// Appends `operand`'s SQL text (nothing for null), in parentheses when `wrap` is set, when
// `guard_minus` is set and the text begins with "-", or when it is a datetime difference.
void KuvAppendOperand(CKuvUcStr& out, CKuvNode* operand, bool wrap, bool guard_minus);

// Appends `open`, `operand` and `close`: the text of a function of one argument.
void KuvAppendCall(CKuvUcStr& out, const char* open, CKuvNode* operand, const char* close);

// Appends `left`, `infix` and `right` (nothing for a null operand): a text between two operands.
void KuvAppendInfix(CKuvUcStr& out, CKuvNode* left, const char* infix, CKuvNode* right);
