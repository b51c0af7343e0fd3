// The parser object. Until the grammar exists every parse raises 40975.
#include "sqldriver/parser/parser.h"

#include "sqldriver/runtime/raise.h"
#include "sqldriver/service/driver.h"

void CKuvParser::SetText(const CKuvUcStr& text) {
    text_ = text;
    factory_ = nullptr;
}

void CKuvParser::Reset() {
    text_.Free();
    factory_ = nullptr;
}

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
