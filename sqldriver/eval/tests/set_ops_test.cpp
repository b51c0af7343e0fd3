// Set operations, the distinct copy, the uniqueness test and the aggregates of result tables,
// against std::multiset oracles on random multisets with NULLs and on the cases that pin the
// rules; EXCEPT ALL and INTERSECT ALL also against PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "sqldriver/eval/tests/table_fixture.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/tests/support/postgres_cluster.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/year_month_interval.h"

using namespace eval_test;

namespace {

using Rows = std::vector<IntRow>;
using Operation = CKuvTempTable* (CKuvTempTable::*)(CKuvTempTable&);

// An empty optional orders before any number, so rows with NULL come first. This is the order
// std::set gives the oracle's rows, which makes the two directly comparable. The rows are taken by
// value, leaving the caller's order alone.
Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::map<IntRow, int> Counts(const Rows& rows) {
    std::map<IntRow, int> counts;
    for (const IntRow& row : rows) ++counts[row];
    return counts;
}

// What each operation gives, from the counts of a row in A and in B (NULL equal to NULL).
Rows Oracle(const Rows& a, const Rows& b, const std::function<int(int, int)>& times) {
    const std::multiset<IntRow> left(a.begin(), a.end()), right(b.begin(), b.end());
    // The set holds each distinct row of either side once, so a row that occurs only in B is also
    // asked about, as the unions need. Walking it yields the result already sorted.
    std::set<IntRow> every(a.begin(), a.end());
    every.insert(b.begin(), b.end());
    Rows result;
    for (const IntRow& row : every) {
        // The rule turns the two counts into a number of copies: a row found 3 times in A and once
        // in B gives 2 for EXCEPT ALL, 1 for INTERSECT ALL and 4 for UNION ALL.
        const int n = times(static_cast<int>(left.count(row)), static_cast<int>(right.count(row)));
        for (int i = 0; i < n; ++i) result.push_back(row);
    }
    return result;
}

// Pairs a set operation of the table with the rule for how many copies of a row it must deliver,
// given m copies in A and k in B.
struct Case {
    const char* name;
    Operation operation;
    std::function<int(int, int)> times;
};

// UNION must stay the first entry: the test of DistinctCopy picks its rule by index 0.
std::vector<Case> Cases() {
    return {
        {"UNION", &CKuvTempTable::Union, [](int m, int k) { return m + k > 0 ? 1 : 0; }},
        {"UNION ALL", &CKuvTempTable::UnionAll, [](int m, int k) { return m + k; }},
        {"EXCEPT", &CKuvTempTable::Except, [](int m, int k) { return m > 0 && k == 0 ? 1 : 0; }},
        {"EXCEPT ALL", &CKuvTempTable::ExceptAll, [](int m, int k) { return std::max(m - k, 0); }},
        {"INTERSECT", &CKuvTempTable::Intersect, [](int m, int k) { return m && k ? 1 : 0; }},
        {"INTERSECT ALL", &CKuvTempTable::IntersectAll, [](int m, int k) { return std::min(m, k); }},
    };
}

// Each of the two columns is 0 to 3 or NULL, which allows only 25 different rows. Duplicates
// within a table and matches between two tables are therefore frequent, and the multiset rules get
// exercised.
Rows RandomRows(std::mt19937& random, int max_rows) {
    // The count can be 0, so empty operands occur as well.
    Rows rows(random() % (max_rows + 1));
    for (IntRow& row : rows) {
        for (int c = 0; c < 2; ++c) {
            const int v = static_cast<int>(random() % 5);
            row.push_back(v == 4 ? std::nullopt : std::optional<int>(v));
        }
    }
    return rows;
}

// Both operands are built anew for every call, so no operation can see what an earlier one did to
// its tables. The result belongs to the caller, hence the unique_ptr.
Rows Apply(const Rows& a, const Rows& b, Operation operation, std::size_t width = 2) {
    auto left = IntegerTable(a, width);
    auto right = IntegerTable(b, width);
    std::unique_ptr<CKuvTempTable> result(((*left).*operation)(*right));
    return IntegerRows(*result, width);
}

}  // namespace

TEST(SetOpsTest, RandomMultisetsAgreeWithTheOracle) {
    // The fixed seed repeats the same multisets in every run, so the trial number in a failure
    // message is enough to find the case again.
    std::mt19937 random(103);
    for (int trial = 0; trial < 150; ++trial) {
        const Rows a = RandomRows(random, 30), b = RandomRows(random, 30);
        for (const Case& c : Cases()) {
            SCOPED_TRACE(c.name);
            // Only the result is sorted here, since the oracle's rows come out in order; the row
            // order of the operations themselves is pinned in the next test.
            ASSERT_EQ(Sorted(Apply(a, b, c.operation)), Oracle(a, b, c.times)) << "trial " << trial;
        }
        auto table = IntegerTable(a, 2);
        std::unique_ptr<CKuvTempTable> distinct(table->DistinctCopy());
        // UNION's rule with an empty B gives each row of A once. The result is compared without
        // sorting, so DistinctCopy must also deliver its rows in ascending order with NULL first.
        EXPECT_EQ(IntegerRows(*distinct, 2), Oracle(a, {}, Cases()[0].times));
        // An empty table has no last row: the range would end at -1.
        if (!a.empty()) {
            bool unique = true;
            for (const auto& [row, count] : Counts(a)) {
                // A repeated row breaks uniqueness only if both its columns hold numbers. One NULL
                // is enough to make its copies count as different.
                if (count > 1 && row[0] && row[1]) unique = false;
            }
            EXPECT_EQ(table->IsDistinct(0, table->GetRowCount() - 1), unique ? 1 : 0);
        }
    }
}

TEST(SetOpsTest, TheOrderAndTheCasesOfTheRules) {
    using R = Rows;
    EXPECT_EQ(Apply({{1}, {1}, {2}}, {{2}, {3}}, &CKuvTempTable::Union, 1), (R{{1}, {2}, {3}}));
    EXPECT_EQ(Apply({{1}, {1}, {2}}, {{2}, {3}}, &CKuvTempTable::UnionAll, 1),
              (R{{1}, {1}, {2}, {2}, {3}}));
    // A's distinct rows in order, then B's own rows in order.
    EXPECT_EQ(Apply({{5}, {3}}, {{4}, {1}, {3}}, &CKuvTempTable::Union, 1),
              (R{{3}, {5}, {1}, {4}}));
    // Three copies less one leave two, and the 2 is untouched.
    EXPECT_EQ(Apply({{1}, {1}, {1}, {2}}, {{1}}, &CKuvTempTable::ExceptAll, 1),
              (R{{1}, {1}, {2}}));
    // Without ALL, a single 1 in B removes every 1 of A.
    EXPECT_EQ(Apply({{1}, {1}, {1}, {2}}, {{1}}, &CKuvTempTable::Except, 1), (R{{2}}));
    // The smaller of 3 and 2 copies remains; the 3 has no partner in A.
    EXPECT_EQ(Apply({{1}, {1}, {1}, {2}}, {{1}, {1}, {3}}, &CKuvTempTable::IntersectAll, 1),
              (R{{1}, {1}}));
    EXPECT_EQ(Apply({{1}, {1}, {1}, {2}}, {{1}, {1}, {3}}, &CKuvTempTable::Intersect, 1),
              (R{{1}}));
    // Set operations treat NULL as equal to NULL: the two rows merge in UNION, match in INTERSECT
    // and cancel out in EXCEPT.
    const R null_row{{1, std::nullopt}};
    EXPECT_EQ(Apply(null_row, null_row, &CKuvTempTable::Union), null_row);
    EXPECT_EQ(Apply(null_row, null_row, &CKuvTempTable::Intersect), null_row);
    EXPECT_EQ(Apply(null_row, null_row, &CKuvTempTable::Except), R{});
}

TEST(SetOpsTest, EmptyOperandsAndMismatchedLayouts) {
    auto a = IntegerTable({{2}, {1}, {2}});
    auto empty = IntegerTable({});
    // A table loaded without rows reports state -1.
    ASSERT_EQ(empty->GetState(), -1);
    std::unique_ptr<CKuvTempTable> with_empty(a->Union(*empty));
    EXPECT_EQ(IntegerRows(*with_empty), (Rows{{1}, {2}}));
    std::unique_ptr<CKuvTempTable> none(a->Intersect(*empty));
    EXPECT_EQ(none->GetState(), -1);
    // A result without rows still carries a layout, so its columns can be asked for.
    EXPECT_NE(none->GetLayout(), nullptr);
    // With the empty table on the left, the rows must come from the right operand alone.
    std::unique_ptr<CKuvTempTable> from_right(empty->UnionAll(*a));
    EXPECT_EQ(IntegerRows(*from_right).size(), 3u);
    std::unique_ptr<CKuvTempTable> nothing(empty->Except(*a));
    EXPECT_EQ(nothing->GetRowCount(), 0);

    Values text;
    text.push_back(std::make_unique<CKuvCharString>(3));
    auto other = NewTable(text);
    other->BeginLoad();
    Insert(*other, text);
    other->EndLoad();
    // A text column can't be combined with an integer one, which raises 40972. The delete runs
    // only if Union returns after all, so that failure wouldn't leak the result.
    EXPECT_FALSE(KuvTry([&] { delete a->Union(*other); }));
    EXPECT_EQ(KuvErrorCode(), 40972);
    // A table combined with itself.
    EXPECT_EQ(IntegerRows(*std::unique_ptr<CKuvTempTable>(a->Union(*a))), (Rows{{1}, {2}}));
}

TEST(SetOpsTest, UniquenessOverRowsWithNulls) {
    EXPECT_EQ(IntegerTable({{1, 2}, {1, 2}}, 2)->IsDistinct(0, 1), 0);
    // The opposite of the set operations: rows that agree but contain a NULL don't count as
    // duplicates.
    EXPECT_EQ(IntegerTable({{1, std::nullopt}, {1, std::nullopt}}, 2)->IsDistinct(0, 1), 1);
    EXPECT_EQ(IntegerTable({{1, 2}, {2, 1}}, 2)->IsDistinct(0, 1), 1);
    // On an empty table the range 0 to 0 gives 0 and raises nothing, while a range that runs past
    // the last row of a filled table raises 40971.
    EXPECT_EQ(IntegerTable({})->IsDistinct(0, 0), 0);
    auto table = IntegerTable({{1}});
    EXPECT_FALSE(KuvTry([&] { table->IsDistinct(0, 1); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
}

namespace {

// An empty optional stands for a NULL result. The counts are plain integers, because a count over
// no values is 0 and not NULL.
struct Aggregates {
    std::optional<double> min, max, sum, avg, sum_distinct, avg_distinct;
    int count = 0, count_distinct = 0;
    int null_met = 0;
    bool operator==(const Aggregates&) const = default;
};

std::optional<double> Number(const CKuvValue& value) {
    if (value.IsNull()) return std::nullopt;
    double d = 0;
    value.GetDouble(&d);
    return d;
}

// Runs every aggregate over column 0 of one range, plain and distinct; the argument after the
// range switches duplicates off. The two result objects are reused, so each call must overwrite
// what the last one left.
Aggregates Compute(CKuvTempTable& table, int first, int last) {
    Aggregates out;
    CKuvInteger integer;
    CKuvDouble number;
    int nulls[8] = {};
    table.Min(0, &integer, first, last, &nulls[0]);
    out.min = Number(integer);
    table.Max(0, &integer, first, last, &nulls[1]);
    out.max = Number(integer);
    table.Sum(0, &number, first, last, 0, &nulls[2]);
    out.sum = Number(number);
    table.Avg(0, &number, first, last, 0, &nulls[3]);
    out.avg = Number(number);
    table.Count(0, &out.count, first, last, 0, &nulls[4]);
    table.Sum(0, &number, first, last, 1, &nulls[5]);
    out.sum_distinct = Number(number);
    table.Avg(0, &number, first, last, 1, &nulls[6]);
    out.avg_distinct = Number(number);
    table.Count(0, &out.count_distinct, first, last, 1, &nulls[7]);
    out.null_met = nulls[0];
    // All eight calls see the same rows, so they must agree on whether a NULL was met; one flag
    // can then stand for them all.
    for (int n : nulls) EXPECT_EQ(n, nulls[0]);
    return out;
}

// Works out the same aggregates from plain integers. NULLs only set the flag and take no part in
// the sums, counts or averages.
Aggregates Expected(const std::vector<std::optional<int>>& values) {
    Aggregates out;
    std::multiset<int> present;
    for (const auto& v : values) {
        if (v) {
            present.insert(*v);
        } else {
            out.null_met = 1;
        }
    }
    const std::set<int> distinct(present.begin(), present.end());
    out.count = static_cast<int>(present.size());
    out.count_distinct = static_cast<int>(distinct.size());
    // With nothing but NULLs the counts stay 0 and the other results stay NULL. Going on would
    // read the first element of an empty set and divide by zero.
    if (present.empty()) return out;
    out.min = *present.begin();
    out.max = *present.rbegin();
    double sum = 0, distinct_sum = 0;
    for (int v : present) sum += v;
    for (int v : distinct) distinct_sum += v;
    out.sum = sum;
    out.avg = sum / present.size();
    out.sum_distinct = distinct_sum;
    out.avg_distinct = distinct_sum / distinct.size();
    return out;
}

}  // namespace

TEST(SetOpsTest, AggregatesOverRandomRangesAgreeWithTheOracle) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        // At least one row is needed, since the row numbers below are taken modulo the size.
        Rows rows(1 + random() % 25);
        for (IntRow& row : rows) {
            // Gives -2 to 5, where 5 becomes NULL, so negative numbers and zero take part in the
            // sums.
            const int v = static_cast<int>(random() % 8) - 2;
            row.push_back(v == 5 ? std::nullopt : std::optional<int>(v));
        }
        auto table = IntegerTable(rows);
        // first may be greater than last. The aggregates must accept the range in either
        // direction, which is why the oracle orders the two ends itself.
        int first = static_cast<int>(random() % rows.size());
        int last = static_cast<int>(random() % rows.size());
        std::vector<std::optional<int>> range;
        for (int i = std::min(first, last); i <= std::max(first, last); ++i) {
            range.push_back(IntegerRows(*table)[i][0]);
        }
        // The position is set after the table has been read back above, so the check below
        // compares with a known row.
        table->SeekRow(0);
        ASSERT_EQ(Compute(*table, first, last), Expected(range)) << "trial " << trial;
        EXPECT_EQ(table->GetRowNumber(), 0);  // the position is kept
    }
}

TEST(SetOpsTest, TheAggregateCasesOfTheRules) {
    auto min_case = IntegerTable({{5}, {std::nullopt}, {3}});
    CKuvInteger value;
    int null_met = 0;
    min_case->Min(0, &value, 0, 2, &null_met);
    EXPECT_EQ(Number(value), 3);
    EXPECT_EQ(null_met, 1);
    auto nulls = IntegerTable({{std::nullopt}, {std::nullopt}});
    nulls->Max(0, &value, 0, 1, &null_met);
    EXPECT_TRUE(value.IsNull());
    CKuvDouble sum;
    nulls->Sum(0, &sum, 0, 1, 0, &null_met);
    EXPECT_TRUE(sum.IsNull());
    EXPECT_EQ(null_met, 1);
    // The table has one column, so column 1 is out of range.
    EXPECT_FALSE(KuvTry([&] { nulls->Min(1, &value, 0, 1, &null_met); }));
    EXPECT_EQ(KuvErrorCode(), 40971);

    // Among texts equal under the collation, MIN and MAX answer the first in row order.
    Values text;
    auto varchar = std::make_unique<CKuvCharString>(4);
    varchar->SetVarying();
    text.push_back(std::move(varchar));
    auto table = NewTable(text);
    table->BeginLoad();
    for (const char16_t* t : {u"b", u"a ", u"a", u"b "}) {
        text[0]->SetUcText(t);
        Insert(*table, text);
    }
    table->EndLoad();
    // The clone gives a result object of the column's own type, separate from the one used for
    // loading.
    auto got = std::unique_ptr<CKuvValue>(static_cast<CKuvValue*>(text[0]->Clone()));
    table->Min(0, got.get(), 0, 3, &null_met);
    EXPECT_EQ(Literal(*got), "'a '");
    // The range runs backwards from 3 to 0, yet the answer is 'b' from row 0 and not 'b ' from row
    // 3: the first in row order doesn't depend on the direction.
    table->Max(0, got.get(), 3, 0, &null_met);
    EXPECT_EQ(Literal(*got), "'b'");

    // Intervals accumulate in the result value itself.
    Values months;
    months.push_back(std::make_unique<CKuvYearMonthInterval>(kKuvMonth));
    auto intervals = NewTable(months);
    intervals->BeginLoad();
    for (int n : {-1, 5, 0}) {  // 0: NULL
        months[0]->SetNull();
        // Store takes the sign and the magnitude apart, so -1 becomes true and 1. For 0 the call
        // is skipped and the NULL set before remains.
        if (n) static_cast<CKuvYearMonthInterval&>(*months[0]).Store(n < 0, n < 0 ? -n : n);
        Insert(*intervals, months);
    }
    intervals->EndLoad();
    CKuvYearMonthInterval result(kKuvMonth);
    intervals->Sum(0, &result, 0, 2, 0, &null_met);
    // -1 and 5 make 4 months. The average below divides by the 2 values present, not by the 3
    // rows, and gives 2.
    EXPECT_EQ(result.SignedMonths(), 4);
    EXPECT_EQ(null_met, 1);
    intervals->Avg(0, &result, 0, 2, 0, &null_met);
    EXPECT_EQ(result.SignedMonths(), 2);
    // A double can't take the sum of intervals: the call raises 40971 and doesn't convert.
    EXPECT_FALSE(KuvTry([&] { intervals->Sum(0, &sum, 0, 2, 0, &null_met); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
}

// The same EXCEPT ALL and INTERSECT ALL multisets computed by PostgreSQL.
TEST(SetOpsPostgresTest, ExceptAllAndIntersectAllAgreeWithPostgres) {
    const std::string unavailable = PostgresCluster::Unavailable();
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    PostgresCluster cluster;
    ASSERT_EQ(cluster.Start(), "");
    auto values = [](const Rows& rows) {
        // The leading row of typed NULLs makes both columns integers even if a column holds
        // nothing but NULL, and keeps VALUES valid when there are no rows at all. OFFSET 1 drops
        // it again.
        std::string text = "SELECT a, b FROM (VALUES (NULL::int, NULL::int)";
        for (const IntRow& row : rows) {
            text += ", (";
            for (std::size_t c = 0; c < row.size(); ++c) {
                text += (c ? ", " : "") + (row[c] ? std::to_string(*row[c]) : std::string("NULL"));
            }
            text += ")";
        }
        return text + ") AS t(a, b) OFFSET 1";
    };
    auto read = [](const PostgresRows& result) {
        Rows rows;
        for (const auto& row : result.rows) {
            IntRow r;
            // The cells arrive as optional text, where an empty optional is NULL.
            for (const auto& v : row) r.push_back(v ? std::optional<int>(std::stoi(*v)) : std::nullopt);
            rows.push_back(r);
        }
        // The queries ask for no order, so both sides are sorted before they are compared.
        return Sorted(rows);
    };
    std::mt19937 random(29);
    for (int trial = 0; trial < 20; ++trial) {
        const Rows a = RandomRows(random, 40), b = RandomRows(random, 40);
        for (const char* name : {"EXCEPT ALL", "INTERSECT ALL"}) {
            SCOPED_TRACE(name);
            const PostgresRows theirs =
                cluster.QueryRows("(" + values(a) + ") " + name + " (" + values(b) + ")");
            // An empty state means that the query ran; without this check a failed query could
            // pass for an empty result.
            ASSERT_EQ(theirs.sqlstate, "");
            const Operation operation = std::string(name) == "EXCEPT ALL"
                                            ? &CKuvTempTable::ExceptAll
                                            : &CKuvTempTable::IntersectAll;
            EXPECT_EQ(Sorted(Apply(a, b, operation)), read(theirs)) << "trial " << trial;
        }
    }
}
