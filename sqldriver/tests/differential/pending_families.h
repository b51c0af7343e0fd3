// The families of queries that our engine does not run yet, each with the issue that builds it.
// A case names one with `pending <family>` before its statement: the engine check must then
// still fail on it (refuse it, or give other rows), so a mark that no longer holds is noticed
// and removed when its family is built.
#pragma once

#include <span>
#include <string_view>

namespace kuv_differential {

struct PendingFamily {
    std::string_view name;
    int issue;  // the issue that builds the family
    std::string_view what;
};

std::span<const PendingFamily> PendingFamilies();

// The family of that name; null when there is none.
const PendingFamily* FindPendingFamily(std::string_view name);

// The name of the check that pending marks concern.
inline constexpr std::string_view kPendingCheck = "engine";

}  // namespace kuv_differential
