// The differences between our side and PostgreSQL 15 that the differential cases expect, listed
// once with their reasons. A case names one with `deviation <name>` before its statement; the
// runner then requires the difference to show, so a mark that no longer holds is noticed.
#pragma once

#include <span>
#include <string_view>

namespace kuv_differential {

enum class DifferenceKind {
    kRefusal,  // we refuse a statement that PostgreSQL accepts (marks a `statement error`)
    kResult,   // one check's result differs from PostgreSQL's (marks a `query`)
    kPostgresLacks,  // PostgreSQL refuses a statement our side accepts (marks a `statement ok`)
    kOutcome,  // one check's outcome of a statement differs from the case's (marks a statement)
};

struct KnownDifference {
    std::string_view name;
    DifferenceKind kind;
    std::string_view check;  // the check whose outcome differs (CaseCheck::Name)
    std::string_view reason;
};

std::span<const KnownDifference> KnownDifferences();

// The difference of that name; null when there is none.
const KnownDifference* FindKnownDifference(std::string_view name);

}  // namespace kuv_differential
