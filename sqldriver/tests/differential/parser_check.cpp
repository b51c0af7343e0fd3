// The parser's print of a case, run on PostgreSQL and parsed again.
#include "sqldriver/tests/differential/parser_check.h"

namespace kuv_differential {

// Prints a query, parses the print and prints it again to see that nothing changes. A failed parse
// or a case that is no query ends early with only the refusal code. A mismatch of the two prints
// is recorded and the run still goes on to the golden text or to PostgreSQL.
CheckOutcome ParserCheck::Run(const Case& c, const ParsedText& parsed, FixtureDatabase& database) {
    CheckOutcome outcome;
    outcome.refused = parsed.error;
    if (parsed.error != 0 || c.kind != CaseKind::kQuery) return outcome;
    const ParsedText again = front_end_.Parse(parsed.printed);
    if (again.error != 0) {
        outcome.problems.push_back("the printed text " + parsed.printed + " raises " +
                                   std::to_string(again.error));
    } else if (again.printed != parsed.printed) {
        outcome.problems.push_back("the printed text " + parsed.printed + " prints as " +
                                   again.printed);
    }
    if (c.expected) {
        if (parsed.printed != c.text)
            outcome.problems.push_back("printed as " + parsed.printed + ", not as written");
    } else {
        // Set only when the case gives no rows of its own; the golden branch compares texts and
        // leaves this member alone.
        outcome.rows = database.postgres.QueryRows(parsed.printed);
    }
    return outcome;
}

}  // namespace kuv_differential
