// The rows a PostgreSQL SCROLL cursor answers to a sequence of fetches: the oracle of kuvsql's
// \scroll and \fetch directives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sqldriver/tests/support/postgres_cluster.h"

// One cursor: its query, the names of the columns it selects, and its fetches, each written as
// kuvsql's \fetch takes it ("next", "absolute -1", …).
struct FetchSequence {
    std::string query;
    std::vector<std::string> columns;
    std::vector<std::string> fetches;
};

// For every fetch of every sequence, in order, the row PostgreSQL answered (its columns as
// text, NULL as "NULL", joined by "|") or nothing when there was none. Each sequence runs on a
// cursor of its own, opened with SCROLL in the cluster's database "postgres". Fails the test
// and answers nothing when PostgreSQL refused.
std::vector<std::optional<std::string>> PostgresFetches(
    PostgresCluster& cluster, const std::vector<FetchSequence>& sequences);
