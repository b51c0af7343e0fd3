// CKuvParser, the shipped SQL-92 parser (the contract of every parser: parser_base.h in
// sqldriver/syntax). Until the grammar exists the three parse operations raise 40975 "internal
// operation not supported".
#pragma once

#include "sqldriver/syntax/parser_base.h"

class CKuvParser : public CKuvParserBase {
  public:
    CKuvStatementNode* Parse() override;
    int CheckSyntax() override;
    int Translate(CKuvUcStr& out, CKuvNodeFactory* factory) override;
};
