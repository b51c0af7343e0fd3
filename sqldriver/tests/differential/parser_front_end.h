// The front end over our parser: CKuvParser's Parse, the tree's PrintSql and its cursor's sort
// keys. Texts are 8-bit characters, one unit each.
#pragma once

#include "sqldriver/tests/differential/front_end.h"

namespace kuv_differential {

class ParserFrontEnd : public FrontEnd {
  public:
    ParsedText Parse(const std::string& text) override;
};

}  // namespace kuv_differential
