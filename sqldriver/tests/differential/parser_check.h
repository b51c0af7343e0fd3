// The parser's check, "parser": a query's printed text gives PostgreSQL the rows the query
// gives it, and the printed text parses to the same print again. For a query that PostgreSQL
// lacks (its case gives the expected rows) the print must instead be the case text itself,
// which is written in the printed form: its golden text.
#pragma once

#include "sqldriver/tests/differential/case_check.h"

namespace kuv_differential {

class ParserCheck : public CaseCheck {
  public:
    explicit ParserCheck(FrontEnd& front_end) : front_end_(front_end) {}

    std::string_view Name() const override { return "parser"; }
    CheckOutcome Run(const Case& c, const ParsedText& parsed, FixtureDatabase& database) override;

  private:
    FrontEnd& front_end_;
};

}  // namespace kuv_differential
