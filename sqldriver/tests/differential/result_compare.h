// Comparing the rows of one query as two sides give them.
//
// Without sort keys the rows compare as multisets. With sort keys (the result columns the query's
// ORDER BY names, in order) they compare as sequences of runs of equal keys, each run a multiset
// under the keys that follow; the run whose key is NULL may stand first on one side and last on
// the other (our engine sorts NULL first ascending, PostgreSQL last), so it is compared wherever
// each side puts it.
//
//   keys {0}:  (1 a) (1 b) (2 c) (NULL d)   matches   (NULL d) (1 b) (1 a) (2 c)
//              but not                                (2 c) (1 a) (1 b) (NULL d)
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuv_differential {

// One row: each value its text, nullopt for NULL.
using ResultRow = std::vector<std::optional<std::string>>;
using ResultRows = std::vector<ResultRow>;

// Writes each value of the columns whose letter in `types` is R (floating point) as "%.15g", so
// both sides' doubles read alike; a value that is no number stays as it is.
void NormaliseDoubles(ResultRows& rows, std::string_view types);

// Empty when `actual` holds the rows of `expected` under the rules above; else what differs.
std::string CompareRows(const ResultRows& expected, const ResultRows& actual,
                        const std::vector<std::size_t>& key_columns);

// "(1, abc, NULL)".
std::string FormatRow(const ResultRow& row);

}  // namespace kuv_differential
