// The comparison rules: multisets, ordered runs of equal keys, the run of NULL keys on either
// end, and doubles as "%.15g".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqldriver/tests/differential/result_compare.h"

namespace {

using kuv_differential::CompareRows;
using kuv_differential::ResultRows;

// The NULL cell of the tables below; it is no value, and so differs from the text "NULL".
constexpr auto N = std::nullopt;

TEST(ResultCompareTest, TablesOfRowsUnderTheirKeys) {
    // `keys` are column indexes from 0, most significant first; without any, the rows compare as a
    // multiset. No direction is passed: the expected side's own order of runs is what the actual
    // side must follow, so 3, 2, 1 against 1, 2, 3 is a difference.
    const struct {
        const char* what;
        ResultRows expected, actual;
        std::vector<std::size_t> keys;
        bool same;
    } cases[] = {
        {"a multiset in any order",
         {{"1", "a"}, {"2", N}, {"1", "a"}},
         {{"2", N}, {"1", "a"}, {"1", "a"}},
         {},
         true},
        {"a duplicate lost", {{"1", "a"}, {"1", "a"}}, {{"1", "a"}}, {}, false},
        {"NULL is no text", {{"1", N}}, {{"1", "NULL"}}, {}, false},
        {"empty sides", {}, {}, {}, true},
        {"runs in order, each a multiset",
         {{"1", "a"}, {"1", "b"}, {"2", "c"}},
         {{"1", "b"}, {"1", "a"}, {"2", "c"}},
         {0},
         true},
        {"runs out of order", {{"1", "a"}, {"2", "c"}}, {{"2", "c"}, {"1", "a"}}, {0}, false},
        {"a row moved between runs",
         {{"1", "a"}, {"2", "b"}, {"2", "c"}},
         {{"1", "a"}, {"1", "b"}, {"2", "c"}},
         {0},
         false},
        {"the NULL run first on one side, last on the other",
         {{"1", "a"}, {"2", "b"}, {N, "c"}, {N, "d"}},
         {{N, "d"}, {N, "c"}, {"1", "a"}, {"2", "b"}},
         {0},
         true},
        {"the NULL run in the middle",
         {{"1", "a"}, {"2", "b"}, {N, "c"}},
         {{"1", "a"}, {N, "c"}, {"2", "b"}},
         {0},
         false},
        {"NULL rows differ", {{"1", "a"}, {N, "c"}}, {{N, "d"}, {"1", "a"}}, {0}, false},
        {"a second key orders each run",
         {{"1", "x", "p"}, {"1", "y", "q"}, {"2", "x", "r"}},
         {{"1", "x", "p"}, {"1", "y", "q"}, {"2", "x", "r"}},
         {0, 1},
         true},
        {"the second key out of order",
         {{"1", "x", "p"}, {"1", "y", "q"}},
         {{"1", "y", "q"}, {"1", "x", "p"}},
         {0, 1},
         false},
        {"the NULL run of the second key inside a run",
         {{"1", "x"}, {"1", N}, {"2", N}, {"2", "y"}},
         {{"1", N}, {"1", "x"}, {"2", "y"}, {"2", N}},
         {0, 1},
         true},
        {"descending keys keep their order",
         {{"3"}, {"2"}, {"1"}},
         {{"1"}, {"2"}, {"3"}},
         {0},
         false},
    };
    // An empty text means the sides agree; otherwise it is the report, shown when a case goes the
    // wrong way.
    for (const auto& c : cases) {
        const std::string difference = CompareRows(c.expected, c.actual, c.keys);
        EXPECT_EQ(difference.empty(), c.same) << c.what << ": " << difference;
    }
}

// Equal counts do not hide a difference: the row (1, a) pairs off and one row is left on each
// side. In the second comparison the rows are the same and just their order differs, so the report
// names the first run at fault. It counts keys from 1, so index 0 is "sort key 1".
TEST(ResultCompareTest, AReportNamesTheRowsThatDiffer) {
    EXPECT_EQ(CompareRows({{"1", "a"}, {"2", N}}, {{"1", "a"}, {"3", "b"}}, {}),
              "2 rows expected, 2 given; missing (2, NULL); unexpected (3, b)");
    EXPECT_EQ(CompareRows({{"1"}, {"2"}}, {{"2"}, {"1"}}, {0}),
              "sort key 1: run 1 has key 1 expected, 2 given");
}

TEST(ResultCompareTest, DoublesAsFifteenDigits) {
    // The letters of "RTRR" stand for the columns, and just the R columns are rewritten. The same
    // 0.30000000000000004 becomes 0.3 in the first column and stays whole in the second. In R
    // columns 2.50 loses its zero, 1e300 gains the sign of "%.15g" and Infinity becomes inf, while
    // NULL, the empty text and "abc" are no numbers and stay.
    ResultRows rows = {{"0.30000000000000004", "0.30000000000000004", "1e300", N},
                       {"-0", "x1", "2.50", "abc"},
                       {"", "3", "Infinity", "1.0"}};
    kuv_differential::NormaliseDoubles(rows, "RTRR");
    const ResultRows expected = {{"0.3", "0.30000000000000004", "1e+300", N},
                                 {"-0", "x1", "2.5", "abc"},
                                 {"", "3", "inf", "1"}};
    EXPECT_EQ(rows, expected);
}

}  // namespace
