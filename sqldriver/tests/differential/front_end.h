// The harness's link to a parser: a statement text parsed and printed again, with the ORDER BY
// keys of the parsed query. The runner knows our parser only through this, so its own tests
// run over a fake.
#pragma once

#include <string>
#include <vector>

namespace kuv_differential {

// One sort key of ORDER BY: a result column by name or by number.
struct SortKey {
    std::string column_name;  // when column_number is -1
    int column_number = -1;   // 1-based
    int direction = 1;        // 1 ascending, -1 descending
};

struct ParsedText {
    int error = 0;        // the code the parse or the print raised; 0 when it parsed
    std::string printed;  // the tree's SQL text
    std::vector<SortKey> sort_keys;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    virtual ParsedText Parse(const std::string& text) = 0;
};

}  // namespace kuv_differential
