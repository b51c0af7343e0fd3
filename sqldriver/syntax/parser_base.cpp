// The text and factory that every parser keeps.
#include "sqldriver/syntax/parser_base.h"

void CKuvParserBase::SetText(const CKuvUcStr& text) {
    text_ = text;
    factory_ = nullptr;
}

void CKuvParserBase::Reset() {
    text_.Free();
    factory_ = nullptr;
}
