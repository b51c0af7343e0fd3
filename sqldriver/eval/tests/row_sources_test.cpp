// The select, group, subquery and derived row sources, the row-source vector's accessors, and
// the evaluation of the predicates and column references the row sources build.
#include <gtest/gtest.h>

#include <memory>

#include "sqldriver/eval/derived_row_source.h"
#include "sqldriver/eval/group_row_source.h"
#include "sqldriver/eval/position_map.h"
#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/select_row_source.h"
#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/subquery_row_source.h"
#include "sqldriver/eval/tests/table_fixture.h"
#include "sqldriver/syntax/column_ref.h"
#include "sqldriver/syntax/int_vector.h"
#include "sqldriver/syntax/literal.h"
#include "sqldriver/syntax/predicates/predicate_nodes.h"
#include "sqldriver/syntax/prepare_context.h"
#include "sqldriver/types/double.h"

using namespace eval_test;

namespace {

// Integer columns c0..c(n-1).
CKuvColumnList* IntegerColumns(int n) {
    // The callers hand the cloned list straight to AttachColumns and never delete it themselves.
    return Columns(IntegerTypes(static_cast<std::size_t>(n))).Clone();
}

// A select row source over the rows, every column with a value object.
std::unique_ptr<CKuvSelectRowSource> SelectOver(const std::vector<IntRow>& rows, int width) {
    auto source = std::make_unique<CKuvSelectRowSource>();
    source->AttachColumns(IntegerColumns(width));
    source->CreateValues();
    // release() gives the table up to the row source as a raw pointer; nothing in this file
    // deletes it afterwards.
    source->SetTempTable(IntegerTable(rows, static_cast<std::size_t>(width)).release());
    return source;
}

// A missing value object and an SQL NULL both give nullopt, so a test that must tell them apart
// has to compare the pointer with nullptr instead. Numbers pass through double and are cut to int,
// which is exact for the small integers used here.
std::optional<int> Number(const CKuvValue* value) {
    if (!value || value->IsNull()) return std::nullopt;
    double d = 0;
    value->GetDouble(&d);
    return static_cast<int>(d);
}

// Every row the row source fetches from now, by its columns 0..width-1.
std::vector<IntRow> FetchAll(CKuvRowSource& source, int width) {
    std::vector<IntRow> rows;
    // The row source reuses its value objects from one fetch to the next, so the numbers are
    // copied out before the next Fetch overwrites them.
    while (source.Fetch() == 1) {
        IntRow row;
        for (int i = 0; i < width; ++i) row.push_back(Number(source.GetColumnValue(i)));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(RowSourcesTest, ASelectRowSourceReadsItsTableAndRewindsOnClose) {
    auto source = SelectOver({{3, 1}, {1, 2}}, 2);
    source->PrepareAccess(nullptr);
    EXPECT_EQ(source->IsAccessPrepared(), 1);
    source->Open();
    EXPECT_EQ(FetchAll(*source, 2), (std::vector<IntRow>{{3, 1}, {1, 2}}));
    EXPECT_EQ(Number(source->GetColumnValue(0)), std::nullopt);  // past the end: NULL
    EXPECT_EQ(source->Close(), 0);
    // There is no second Open: Close alone has put the row source back before its first row, and
    // fetching works again.
    EXPECT_EQ(FetchAll(*source, 2).size(), 2u);
    EXPECT_EQ(source->RowCount(), 2);

    std::unique_ptr<CKuvRowSource> copy(source->Duplicate());
    EXPECT_EQ(copy->SourceKind(), kKuvSourceSelect);
    EXPECT_EQ(copy->Fetch(), 0);  // no table
    // The duplicate has value objects of its own, so reading through one row source can't disturb
    // the values of the other.
    EXPECT_NE(copy->GetColumnValue(1), source->GetColumnValue(1));
}

TEST(RowSourcesTest, AKeyedSelectRowSourceSeeksTheKeyValuesOfTheMoment) {
    // The three rows with key 5 are scattered and one key is NULL, so the seek can rely neither on
    // the order of insertion nor on the keys being present.
    auto source = SelectOver({{5, 1}, {2, 2}, {5, 3}, {std::nullopt, 4}, {9, 5}, {5, 6}}, 2);
    CKuvDouble key;
    CKuvPositionMap keys;
    // The entry ties column 0 to the address of key, not to its value. That is why the access can
    // be prepared before key holds a number, and why key must outlive the reads.
    keys.Add(CKuvPositionMapEntry(&key, 0, 67));
    source->PrepareAccess(keys.Clone());
    key.SetDouble(5);
    source->Open();
    const auto fives = FetchAll(*source, 2);
    ASSERT_EQ(fives.size(), 3u);
    for (const IntRow& row : fives) EXPECT_EQ(row[0], 5);
    // The read that ran into the next key leaves that row's values behind no more than the end.
    EXPECT_EQ(Number(source->GetColumnValue(0)), std::nullopt);
    EXPECT_EQ(Number(source->GetColumnValue(1)), std::nullopt);
    key.SetDouble(9);
    // The new key value takes effect after Close: the next read seeks 9 without another
    // PrepareAccess.
    source->Close();
    EXPECT_EQ(FetchAll(*source, 2), (std::vector<IntRow>{{9, 5}}));
    // NULL equals nothing: a NULL key value finds no row, not the stored NULL.
    key.SetNull();
    source->Close();
    // First answers 0 when no row matches, and the column values then read as NULL.
    EXPECT_EQ(source->First(), 0);
    EXPECT_EQ(Number(source->GetColumnValue(1)), std::nullopt);
}

TEST(RowSourcesTest, PutValueAssignAndDistinctRebuild) {
    auto source = SelectOver({{1, 7}, {1, 7}, {2, 8}}, 2);
    CKuvDouble caller_double;
    CKuvInteger caller_integer;
    // The pointer is kept to show that PutValue leaves the value object of column 0 in place when
    // it is offered a CKuvDouble.
    CKuvValue* own = source->GetColumnValue(0);
    source->PutValue(0, &caller_double);
    EXPECT_EQ(source->GetColumnValue(0), own);  // a DOUBLE value stays the row source's
    // The integer object does replace the row source's own. It lives on the stack and is destroyed
    // before source is, so the row source may use it but must never delete it.
    source->PutValue(1, &caller_integer);
    EXPECT_EQ(source->GetColumnValue(1), &caller_integer);
    source->Open();
    source->Fetch();
    EXPECT_EQ(Number(&caller_integer), 7);  // the fetch wrote into the caller's object

    // The rebuild drops the second {1, 7}, so three rows become two.
    EXPECT_EQ(source->RebuildTempTable(), 1);
    EXPECT_EQ(source->RowCount(), 2);

    // A row source over columns 0 and 2 of a three-column one takes its values over.
    CKuvSelectRowSource wide;
    wide.AttachColumns(IntegerColumns(3));
    wide.CreateValues();
    CKuvValue* first = wide.GetColumnValue(0);
    CKuvValue* third = wide.GetColumnValue(2);
    CKuvSelectRowSource narrow;
    narrow.AttachColumns(IntegerColumns(2));
    // The map is indexed by the wide source's column and gives the narrow one's, with -1 for a
    // column left out. Wide column 2 thus lands in narrow column 1, yet GetColumnValue(2) below
    // still asks by the wide number and finds it.
    narrow.SetColumnMap({0, -1, 1});
    // The result 2 matches the two mapped columns; the column mapped to -1 is not carried over.
    EXPECT_EQ(narrow.Assign(wide), 2);
    EXPECT_EQ(narrow.GetColumnValue(0), first);
    EXPECT_EQ(narrow.GetColumnValue(2), third);
    EXPECT_EQ(narrow.GetColumnValue(1), nullptr);
    EXPECT_EQ(wide.GetColumnValue(0), nullptr);  // moved, not shared
}

TEST(RowSourcesTest, GroupRowSourcesWalkGroupsAndAggregate) {
    // Without a table the row source still delivers one group, with limits 0 to 0, and then ends.
    CKuvGroupRowSource no_table;
    EXPECT_EQ(no_table.Fetch(), 1);
    int first = -1, last = -1;
    no_table.GetLimits(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(no_table.Fetch(), 0);

    // An empty table: one group of no rows without keys (the set functions' one row), no
    // group with keys.
    for (const bool keyed : {false, true}) {
        CKuvGroupRowSource empty;
        empty.AttachColumns(IntegerColumns(1));
        empty.CreateTempTable();
        empty.BeginLoad();
        empty.EndLoad();
        auto empty_keys = std::make_unique<CKuvKeySpecArray>(1);
        empty_keys->Set(0, 0, 1);
        // The keys are released only in the keyed round. In the other round the unique_ptr still
        // owns them and frees them at the end of the loop body.
        empty.SetKeySpecs(keyed ? empty_keys.release() : nullptr);
        if (!keyed) {
            EXPECT_EQ(empty.Fetch(), 1);
            empty.GetLimits(&first, &last);
            // An empty group is expressed by limits whose last lies one below first, so the usual
            // last - first + 1 gives 0.
            EXPECT_EQ(last - first + 1, 0);
            CKuvInteger count;
            int null_met = 0;
            empty.Count(&count, 0, 1, &null_met);
            EXPECT_EQ(Number(&count), 0);
        }
        EXPECT_EQ(empty.Fetch(), 0) << (keyed ? "keyed" : "no keys");
    }

    CKuvGroupRowSource groups;
    groups.AttachColumns(IntegerColumns(2));
    groups.CreateValues();
    // The rows are loaded out of key order, but the groups are expected by ascending key: 1, 2, 3.
    groups.SetTempTable(
        IntegerTable({{2, 10}, {1, 5}, {2, std::nullopt}, {1, 7}, {3, 1}, {2, 30}}, 2).release());
    auto keys = std::make_unique<CKuvKeySpecArray>(1);
    keys->Set(0, 0, 1);
    groups.SetKeySpecs(keys.release());
    groups.PrepareAccess(nullptr);
    groups.Open();
    std::vector<std::vector<int>> seen;
    while (groups.Fetch() == 1) {
        groups.GetLimits(&first, &last);
        CKuvDouble sum;
        CKuvInteger count;
        // The flag is cleared for each group, or the NULL met in group 2 would still show in group
        // 3.
        int null_met = 0;
        groups.Sum(&sum, 0, 1, &null_met);
        groups.Count(&count, 0, 1, &null_met);
        // Load brings in the first row of the group and FetchNext the following ones, so the count
        // starts at 1. FetchNext must stop at the group's end, which is checked by comparing rows
        // with the width of the limits.
        int rows = 1;
        groups.Load();
        while (groups.FetchNext() == 1) ++rows;
        // The key column is read after the walk to the end of the group and must still show this
        // group's key. Dereferencing the sum is possible because each group holds at least one
        // number.
        seen.push_back({*Number(groups.GetColumnValue(0)), last - first + 1, rows, *Number(&sum),
                        *Number(&count), null_met});
    }
    // The columns are key, width of the limits, rows walked, sum, count and the NULL flag. Group 2
    // holds 10, NULL and 30: three rows, but sum 40 and count 2, with the flag set.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                        {1, 2, 2, 12, 2, 0}, {2, 3, 3, 40, 2, 1}, {3, 1, 1, 1, 1, 0}}));

    std::unique_ptr<CKuvRowSource> copy(groups.Duplicate());
    EXPECT_EQ(copy->SourceKind(), kKuvSourceGroup);
    // The duplicate doesn't bring the rows along, so it counts 0.
    EXPECT_EQ(copy->RowCount(), 0);
}

TEST(RowSourcesTest, ASubqueryRowSourceKeepsACloneOfItsValue) {
    CKuvSubqueryRowSource source;
    CKuvDouble value;
    value.SetDouble(4);
    source.SetCachedValue(&value);
    // Changing the caller's object after the call must not reach the cached value, which stays 4.
    value.SetDouble(5);
    EXPECT_EQ(Number(source.GetCachedValue()), 4);
    std::unique_ptr<CKuvRowSource> copy(source.Duplicate());
    EXPECT_EQ(Number(static_cast<CKuvSubqueryRowSource&>(*copy).GetCachedValue()), 4);
    // Passing null clears the cache.
    source.SetCachedValue(nullptr);
    EXPECT_EQ(source.GetCachedValue(), nullptr);
}

namespace {

// A prepared query node that delivers fixed rows of integers.
class RowsNode : public CKuvNode {
  public:
    explicit RowsNode(std::vector<IntRow> rows) : rows_(std::move(rows)) {}
    // Open rewinds to the first row and is counted, which lets the test see that First really
    // opens the node again.
    int Open(CKuvPrepareContext&) override {
        next_ = 0;
        ++opens;
        return 1;
    }
    // The row is given pointers to values_, members of the node, so they stay alive after Fetch
    // returns. The next Fetch overwrites them.
    int Fetch(CKuvPrepareContext&, CKuvRow* row) override {
        if (next_ >= rows_.size()) return 0;
        const IntRow& values = rows_[next_++];
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Setting NULL first keeps a number of the previous row from showing through where
            // this row has none.
            values_[i].SetNull();
            if (values[i]) values_[i].SetLong(*values[i]);
            row->SetValue(static_cast<int>(i), &values_[i]);
        }
        return 1;
    }
    int Close(CKuvPrepareContext&) override { return 1; }
    int opens = 0;

  private:
    std::vector<IntRow> rows_;
    std::size_t next_ = 0;
    // Two value objects limit the node to rows of at most two columns; a wider row would write
    // past the array.
    CKuvInteger values_[2];
};

}  // namespace

TEST(RowSourcesTest, ADerivedRowSourceKeepsOnlyRowsItsKeyConditionMakesTrue) {
    // The condition below wants c0 above 2 and c1 NULL. {1, 5} fails both parts and {4, 8} only
    // the second, while {3, NULL} and {7, NULL} pass.
    RowsNode node({{1, 5}, {std::nullopt, 6}, {3, std::nullopt}, {4, 8}, {7, std::nullopt}});
    CKuvPtrVector sources;
    auto* derived = new CKuvDerivedRowSource;
    derived->AttachColumns(IntegerColumns(2));
    derived->CreateValues();
    sources.Push(derived);
    // The own index must equal the position in sources: the condition's column references name
    // their row source by it, as the 0 before the dot in the printed text shows, and look it up
    // through the context.
    derived->SetOwnIndex(0);
    derived->SetSourceNode(&node);
    CKuvPrepareContext context(nullptr, nullptr, nullptr, &sources);
    derived->SetOwner(&context);

    CKuvDouble bound;
    bound.SetDouble(2);
    CKuvPositionMap keys;
    keys.Add(CKuvPositionMapEntry(&bound, 0, 65));   // c0 > 2
    keys.Add(CKuvPositionMapEntry(nullptr, 1, 99));  // c1 IS NULL
    // PrepareAccess turns the map into a condition, one predicate per entry in the order of the
    // map, joined by AND. The IS NULL entry needs no value to compare with, so its pointer is
    // null.
    derived->PrepareAccess(keys.Clone());
    CKuvUcStr text;
    derived->GetCondition()->PrintSql(text);
    EXPECT_TRUE(text == u"0.0>Literal AND 0.1 IS NULL ");
    ASSERT_EQ(derived->Open(), 1);
    // The row whose c0 is NULL makes the condition unknown: it is dropped.
    EXPECT_EQ(FetchAll(*derived, 2), (std::vector<IntRow>{{3, std::nullopt}, {7, std::nullopt}}));
    // First opens the node a second time and skips {1, 5} again, so it stops on the row whose c0
    // is 3.
    EXPECT_EQ(derived->First(), 1);  // reads again from the start
    EXPECT_EQ(node.opens, 2);
    EXPECT_EQ(Number(derived->GetColumnValue(0)), 3);

    std::unique_ptr<CKuvRowSource> copy(derived->Duplicate());
    EXPECT_EQ(static_cast<CKuvDerivedRowSource&>(*copy).GetOwnIndex(), 0);
    // The duplicate keeps the index but not the prepared access, so it needs a PrepareAccess of
    // its own before it is read.
    EXPECT_EQ(copy->IsAccessPrepared(), 0);
}

TEST(RowSourcesTest, TheVectorsAccessorsByIndex) {
    CKuvPtrVector sources;
    auto* first = new CKuvSelectRowSource;
    first->AttachColumns(IntegerColumns(2));
    first->SetCorrelationName(CKuvIdentifier("a"));
    auto* second = new CKuvSelectRowSource;
    second->SetCorrelationName(CKuvIdentifier("b"));
    sources.Push(first);
    sources.Push(second);
    EXPECT_EQ(sources.GetColumnsAt(0), first->GetColumns());
    // An index past the end gives null here, whereas GetTableNameAt below raises 40968 for one; a
    // caller can't treat the accessors alike.
    EXPECT_EQ(sources.GetColumnsAt(2), nullptr);
    EXPECT_EQ(sources.FindByCorrelationName(CKuvIdentifier("b")), 1);
    EXPECT_EQ(sources.FindByCorrelationName(CKuvIdentifier("c")), -1);
    EXPECT_EQ(*sources.GetCorrelationNameAt(0), CKuvIdentifier("a"));
    EXPECT_FALSE(KuvTry([&] { sources.GetTableNameAt(5); }));
    EXPECT_EQ(KuvErrorCode(), 40968);
    EXPECT_EQ(sources.GetIndexListAt(0), nullptr);  // no table behind a select row source
}

namespace {

// A condition of fixed truth that counts its evaluations.
class Truth : public CKuvNode {
  public:
    // The values follow the predicates' convention: 1 is true, 0 false and -1 unknown.
    explicit Truth(int value) : value_(value) {}
    int EvaluatePredicate(CKuvPrepareContext&) override {
        ++evaluations;
        return value_;
    }
    int evaluations = 0;

  private:
    int value_;
};

// Builds the connective over two Truth nodes and returns its result. The nodes are handed to the
// connective and not deleted here, so the right one's count is copied out while the connective is
// still alive.
template <class Connective>
int Evaluate(int left, int right, int* right_evaluations) {
    Connective node;
    auto* l = new Truth(left);
    auto* r = new Truth(right);
    node.SetLeft(l);
    node.SetRight(r);
    CKuvPrepareContext context(nullptr, nullptr, nullptr);
    const int result = node.EvaluatePredicate(context);
    *right_evaluations = r->evaluations;
    return result;
}

}  // namespace

TEST(RowSourcesTest, ConnectivesFollowThreeValuedLogicAndShortCut) {
    const int values[] = {1, 0, -1};
    for (int l : values) {
        for (int r : values) {
            int right = 0;
            // False on either side decides an AND even against unknown: 0 AND -1 is 0, but 1 AND
            // -1 is -1. OR mirrors this with true.
            const int expected_and = l == 0 || r == 0 ? 0 : (l == -1 || r == -1 ? -1 : 1);
            const int expected_or = l == 1 || r == 1 ? 1 : (l == -1 || r == -1 ? -1 : 0);
            EXPECT_EQ(Evaluate<CKuvAnd>(l, r, &right), expected_and) << l << " AND " << r;
            // Only a false left side spares the right one. After an unknown left the right must
            // still be evaluated, since a false there turns the result from -1 to 0.
            EXPECT_EQ(right, l == 0 ? 0 : 1);
            EXPECT_EQ(Evaluate<CKuvOr>(l, r, &right), expected_or) << l << " OR " << r;
            EXPECT_EQ(right, l == 1 ? 0 : 1);
        }
        CKuvNot negation;
        negation.SetOperand(new Truth(l));
        CKuvPrepareContext context(nullptr, nullptr, nullptr);
        // 1 - l swaps true and false; unknown stays unknown.
        EXPECT_EQ(negation.EvaluatePredicate(context), l == -1 ? -1 : 1 - l);
    }
}

TEST(RowSourcesTest, ComparisonsAndColumnReferencesEvaluateOverTheRowSources) {
    CKuvPtrVector sources;
    auto* source = new CKuvSelectRowSource;
    source->AttachColumns(IntegerColumns(1));
    source->CreateValues();
    sources.Push(source);
    CKuvPrepareContext context(nullptr, nullptr, nullptr, &sources);
    CKuvDouble bound;
    CKuvLess less;
    auto* column = new CKuvResolvedColumnRef;
    column->SetRowSourceIndex(0);
    column->SetColumnIndex(0);
    auto* literal = new CKuvBoundLiteral;
    // The literal is bound to the object, so the 3 stored in bound further down is what the
    // comparison reads.
    literal->SetBinding(&bound);
    less.SetLeft(column);
    less.SetRight(literal);
    less.SetExtra(less.CreateNumericCompareOp());
    bound.SetDouble(3);
    // The tests write straight into the row source's value object. No table or fetch is needed,
    // because the column reference reads whatever the object holds at the moment of evaluation.
    source->GetColumnValue(0)->SetDouble(2);
    EXPECT_EQ(less.EvaluatePredicate(context), 1);
    source->GetColumnValue(0)->SetDouble(3);
    EXPECT_EQ(less.EvaluatePredicate(context), 0);
    source->GetColumnValue(0)->SetNull();
    EXPECT_EQ(less.EvaluatePredicate(context), -1);
    CKuvIsNull is_null;
    // The column already belongs to the comparison, so IS NULL gets a clone; sharing the node
    // would give it two owners.
    is_null.SetOperand(column->Clone());
    EXPECT_EQ(is_null.EvaluatePredicate(context), 1);

    // The set names row source 1 while the column refers to row source 0.
    CKuvIntVector tables(1);
    tables.Push(1);
    EXPECT_EQ(column->AccessClass(&tables, context), 4);  // outside the table set
    CKuvIntVector own(1);
    own.Push(0);
    EXPECT_EQ(column->AccessClass(&own, context), 1);  // no index behind a select row source
    EXPECT_EQ(literal->AccessClass(&own, context), 5);
}
