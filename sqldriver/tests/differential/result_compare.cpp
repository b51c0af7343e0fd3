// Multisets, ordered runs and the "%.15g" form of doubles.
#include "sqldriver/tests/differential/result_compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace kuv_differential {

namespace {

// The rows of one side split into runs of equal values of one key column, in order, with the
// run of NULL keys apart.
struct KeyRuns {
    // No run is ever empty, so front() may be read on each. A key that comes back after another
    // key opens a second run instead of joining its first.
    std::vector<ResultRows> runs;  // the runs of non-NULL keys
    ResultRows null_run;           // the rows whose key is NULL
    std::string misplaced;         // a NULL key inside the order: the side is not sorted by it
};

// Walks the rows once and compares each key with that of the last run only. Keys 1, 1, 2, 1 give
// three runs: two rows, one row, one row. Every row needs a value at `column`; compare_runs checks
// this first.
KeyRuns split_runs(const ResultRows& rows, std::size_t column) {
    KeyRuns split;
    // Starting past the end lets std::min take the index of the first NULL. Without NULLs neither
    // index is used, as the test below asks for `nulls` first.
    std::size_t first_null = rows.size(), last_null = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& key = rows[i][column];
        if (!key) {
            first_null = std::min(first_null, i);
            last_null = i;
            split.null_run.push_back(rows[i]);
            continue;
        }
        if (split.runs.empty() || split.runs.back().front()[column] != key)
            split.runs.emplace_back();
        split.runs.back().push_back(rows[i]);
    }
    const std::size_t nulls = split.null_run.size();
    // NULL keys must be adjacent and touch one end. NULLs at rows 0 and 2 of three span 3 places
    // but count 2, so they are misplaced; a single NULL at row 1 of three is adjacent but touches
    // neither end.
    if (nulls && (last_null - first_null + 1 != nulls ||
                  (first_null != 0 && last_null != rows.size() - 1))) {
        split.misplaced = "the NULL sort keys stand neither first nor last";
    }
    return split;
}

// Takes both sides by value because sorting would otherwise change the caller's order.
// std::set_difference needs sorted input and respects repeats: a row expected twice and given once
// is reported missing once.
std::string compare_multisets(ResultRows expected, ResultRows actual) {
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    if (expected == actual) return "";
    ResultRows missing, extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::string text = std::to_string(expected.size()) + " rows expected, " +
                       std::to_string(actual.size()) + " given";
    constexpr std::size_t kShown = 5;
    for (std::size_t i = 0; i < missing.size() && i < kShown; ++i)
        text += "; missing " + FormatRow(missing[i]);
    for (std::size_t i = 0; i < extra.size() && i < kShown; ++i)
        text += "; unexpected " + FormatRow(extra[i]);
    return text;
}

// Each level splits both sides by one key and calls itself on the paired runs with the next key.
// Past the last key, or at once when there are no keys, the order no longer counts and the rows
// compare as multisets.
std::string compare_runs(const ResultRows& expected, const ResultRows& actual,
                         const std::vector<std::size_t>& keys, std::size_t level) {
    if (level == keys.size()) return compare_multisets(expected, actual);
    const std::size_t column = keys[level];
    // Must come before split_runs, which indexes every row by `column` unchecked.
    for (const ResultRows* side : {&expected, &actual}) {
        for (const ResultRow& row : *side) {
            if (column >= row.size())
                return "a row has no sort column " + std::to_string(column + 1);
        }
    }
    const KeyRuns ours = split_runs(expected, column), theirs = split_runs(actual, column);
    const std::string where = "sort key " + std::to_string(level + 1) + ": ";
    if (!ours.misplaced.empty()) return where + "expected side: " + ours.misplaced;
    if (!theirs.misplaced.empty()) return where + theirs.misplaced;
    // Equal counts let the loop below use one index for both sides.
    if (ours.runs.size() != theirs.runs.size()) {
        return where + std::to_string(ours.runs.size()) + " runs of equal keys expected, " +
               std::to_string(theirs.runs.size()) + " given";
    }
    // Two empty NULL runs pass through all further levels and compare equal. If only one side has
    // NULL keys, the difference shows at the next level or in the multisets.
    std::string found = compare_runs(ours.null_run, theirs.null_run, keys, level + 1);
    if (!found.empty()) return where + "the run of NULL keys: " + found;
    // Runs are paired by position, so both sides must give the same sequence of keys; whether that
    // sequence ascends or descends is not looked at.
    for (std::size_t i = 0; i < ours.runs.size(); ++i) {
        const std::string& key = *ours.runs[i].front()[column];
        if (*theirs.runs[i].front()[column] != key) {
            return where + "run " + std::to_string(i + 1) + " has key " + key + " expected, " +
                   *theirs.runs[i].front()[column] + " given";
        }
        found = compare_runs(ours.runs[i], theirs.runs[i], keys, level + 1);
        if (!found.empty()) return where + "the run of key " + key + ": " + found;
    }
    return "";
}

}  // namespace

void NormaliseDoubles(ResultRows& rows, std::string_view types) {
    for (ResultRow& row : rows) {
        for (std::size_t i = 0; i < row.size() && i < types.size(); ++i) {
            // An empty text is left out here because strtod would stop at its end at once, and the
            // test below would then take it for the number 0.
            if (types[i] != 'R' || !row[i] || row[i]->empty()) continue;
            char* end = nullptr;
            const double value = std::strtod(row[i]->c_str(), &end);
            // A stop before the end means that only part of the text is a number, so "1.5x" keeps
            // its form, while "2.50" becomes "2.5".
            if (*end != '\0') continue;
            char text[40];
            std::snprintf(text, sizeof text, "%.15g", value);
            row[i] = text;
        }
    }
}

std::string CompareRows(const ResultRows& expected, const ResultRows& actual,
                        const std::vector<std::size_t>& key_columns) {
    return compare_runs(expected, actual, key_columns, 0);
}

std::string FormatRow(const ResultRow& row) {
    std::string text = "(";
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i) text += ", ";
        text += row[i] ? *row[i] : "NULL";
    }
    return text + ")";
}

}  // namespace kuv_differential
