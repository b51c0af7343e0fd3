// The shipped parser. Until the grammar exists every parse raises 40975.
#include "sqldriver/parser/parser.h"

#include "sqldriver/runtime/raise.h"

CKuvStatementNode* CKuvParser::Parse() {
    factory_ = nullptr;
    KuvRefuseOperation();
    return nullptr;
}

int CKuvParser::CheckSyntax() {
    factory_ = nullptr;
    return KuvRefuseOperation();
}

int CKuvParser::Translate(CKuvUcStr&, CKuvNodeFactory*) {
    factory_ = nullptr;
    return KuvRefuseOperation();
}
