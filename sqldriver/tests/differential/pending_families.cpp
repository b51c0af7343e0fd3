// The list of query families our engine does not run yet.
#include "sqldriver/tests/differential/pending_families.h"

#include <array>

#include "sqldriver/tests/differential/find_named.h"

namespace kuv_differential {

namespace {

// Holds the families in one constant table that both functions below read, the one as a span and
// the other by name. The table lives as long as the program, so the span stays valid; a new family
// needs only an entry here.
constexpr std::array kFamilies = {
    PendingFamily{"expressions", 34,
                  "arithmetic, concatenation, CASE, COALESCE, NULLIF, CAST and the functions"},
    PendingFamily{"derived-tables", 36, "a subquery or VALUES in FROM"},
    PendingFamily{"joined-tables", 36, "JOIN in FROM: inner, outer, natural and cross joins"},
    PendingFamily{"set-operations", 36, "UNION, EXCEPT and INTERSECT"},
};

}  // namespace

std::span<const PendingFamily> PendingFamilies() {
    return kFamilies;
}

const PendingFamily* FindPendingFamily(std::string_view name) {
    return FindNamed<PendingFamily>(kFamilies, name);
}

}  // namespace kuv_differential
