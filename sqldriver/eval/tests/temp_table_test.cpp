// Result tables: packing and unpacking rows of every class, the pages of the row store, large
// rows and the layout limit, the pool's chunks, positioning, sorting and key search.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <random>

#include "sqldriver/eval/sort_keys.h"
#include "sqldriver/eval/row_packing.h"
#include "sqldriver/eval/row_pool.h"
#include "sqldriver/eval/row_store.h"
#include "sqldriver/eval/sort_key_program.h"
#include "sqldriver/eval/tests/table_fixture.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

using namespace eval_test;

namespace {

// The fields go in as sign, days, hours, minutes and seconds, so days and seconds stay zero. The
// sign is a separate flag and the hours must not be negative: Zone(1, 5, 30) is minus 5:30.
CKuvDayTimeInterval Zone(int negative, int hours, int minutes) {
    CKuvDayTimeInterval zone(kKuvHourToMinute, 2);
    zone.SetFields(negative, 0, static_cast<std::uint32_t>(hours),
                   static_cast<std::uint32_t>(minutes), 0);
    return zone;
}

// The string class starts out as fixed length, and SetVarying turns it into the varying form. The
// caller owns the result.
std::unique_ptr<CKuvCharString> Varchar(int length) {
    auto text = std::make_unique<CKuvCharString>(length);
    text->SetVarying();
    return text;
}

std::unique_ptr<CKuvBitString> Bits(int length, bool varying) {
    auto bits = std::make_unique<CKuvBitString>(length);
    if (varying) bits->SetVarying();
    return bits;
}

// One column type of every packing class, several forms of some.
Values EveryType() {
    // The position in this list is a contract. RandomValue switches on the column index, and the
    // layout test lists its expected offsets by the same index, so inserting or moving a type
    // means changing both.
    Values types;
    types.push_back(std::make_unique<CKuvInteger>());
    types.push_back(std::make_unique<CKuvSmallint>());
    types.push_back(std::make_unique<CKuvDouble>());
    types.push_back(std::make_unique<CKuvReal>());
    types.push_back(std::make_unique<CKuvCharString>(5));
    types.push_back(Varchar(20));
    types.push_back(Bits(9, false));
    types.push_back(Bits(17, true));
    types.push_back(std::make_unique<CKuvDate>());
    types.push_back(std::make_unique<CKuvTime>(3));
    types.push_back(std::make_unique<CKuvTime>(0, Zone(1, 5, 30)));
    types.push_back(std::make_unique<CKuvTimestamp>(6));
    types.push_back(std::make_unique<CKuvTimestamp>(Zone(0, 2, 0)));
    types.push_back(std::make_unique<CKuvYearMonthInterval>(kKuvYearToMonth));
    types.push_back(std::make_unique<CKuvDayTimeInterval>(kKuvDayToSecond, 4, 3));
    return types;
}

// A random value of the column's class; NULL one time in five.
std::unique_ptr<CKuvValue> RandomValue(const CKuvValue& type, int column, std::mt19937& random) {
    // Cloning the column's type gives the value the same length, precision and zone as the column.
    // It is set to NULL first, so the early return below hands back a proper NULL of that class.
    std::unique_ptr<CKuvValue> value(static_cast<CKuvValue*>(type.Clone()));
    value->SetNull();
    if (random() % 5 == 0) return value;
    const int pick = static_cast<int>(random() % 4);
    switch (column) {
        case 0: {
            // Half of the non-null integers (pick 0 or 1) come from these edges, the others from
            // the whole generator.
            const std::int32_t edges[] = {INT_MIN + 1, INT_MAX, 0, -1};
            value->SetLong(pick < 2 ? edges[random() % 4] : static_cast<std::int32_t>(random()));
            break;
        }
        case 1:
            value->SetShort(static_cast<std::int16_t>(random()));
            break;
        // The fixed pattern is about 1.00000095, a plain finite number whose low word happens to
        // be all ones.
        case 2: {
            // A low word of 0xFFFFFFFF under an ordinary high word is a value, not the marker.
            const std::uint64_t bits = pick == 0 ? 0x3FF00000FFFFFFFFull
                                                 : (std::uint64_t{random()} << 32 | random());
            const double d = std::bit_cast<double>(bits);
            // Random bits can also spell an infinity or a NaN. Those are replaced by 1.5, so the
            // column holds finite numbers.
            value->SetDouble(std::isfinite(d) ? d : 1.5);
            break;
        }
        case 3:
            // An integer below 100000 divided by 64 is exact in single precision, for example
            // 99999 / 64 = 1562.484375, so no rounding can blur the comparison.
            value->SetDouble(static_cast<float>(random() % 100000) / 64.0f);
            break;
        case 4:
        case 5: {
            static const char16_t* const texts[] = {u"", u"a b", u"Zürich", u"  x", u"k\u4e2d"};
            // "Zürich" has six characters while column 4 is built with length 5. The expected
            // literal is read from the value after this call, so the test compares what the value
            // kept, not the text given here.
            value->SetUcText(texts[random() % 5]);
            break;
        }
        case 6:
        case 7: {
            const std::uint8_t bytes[] = {static_cast<std::uint8_t>(random()),
                                          static_cast<std::uint8_t>(random()),
                                          static_cast<std::uint8_t>(random())};
            // The bit count runs from 0 up to the declared 9 or 17, so empty and full strings both
            // occur. The three bytes hold 24 bits, enough for either.
            value->SetBits(bytes, static_cast<int>(random() % (column == 6 ? 10 : 18)), nullptr);
            break;
        }
        case 8:
            // The month is 1, 4, 7 or 10, and day 28 exists in each of them, so no year can make
            // the date invalid.
            static_cast<CKuvDate*>(value.get())
                ->SetFields(1 + static_cast<int>(random() % 9999), 1 + pick * 3, 28);
            break;
        case 9:
        case 10:
            static_cast<CKuvTime*>(value.get())
                ->SetFields(static_cast<int>(random() % 24), static_cast<int>(random() % 60),
                            static_cast<double>(random() % 60000) / 1000.0);
            break;
        case 11:
        case 12:
            // December 31 is valid in any year. The seconds are whole microseconds up to
            // 59.999999, which suits the precision of 6 in column 11.
            static_cast<CKuvTimestamp*>(value.get())
                ->SetFields(1 + static_cast<int>(random() % 9999), 12, 31,
                            static_cast<int>(random() % 24), 59,
                            static_cast<double>(random() % 60000000) / 1e6);
            break;
        case 13:
            static_cast<CKuvYearMonthInterval*>(value.get())
                ->SetFields(pick & 1, random() % 9999, random() % 12);
            break;
        // This branch serves column 14, the last one. A type appended to EveryType without its own
        // case would also land here and be cast to the wrong class.
        default:
            static_cast<CKuvDayTimeInterval*>(value.get())
                ->SetFields(pick & 1, random() % 9999, random() % 24, random() % 60,
                            static_cast<double>(random() % 60000) / 1000.0);
            break;
    }
    return value;
}

}  // namespace

TEST(TempTableTest, RandomRowsOfEveryClassComeBackAsTheyWent) {
    const Values types = EveryType();
    auto table = NewTable(types);
    ASSERT_EQ(table->BeginLoad(), 1);
    std::mt19937 random(7);
    std::vector<std::vector<std::string>> expected;
    for (int r = 0; r < 2000; ++r) {
        // These values are destroyed at the end of each pass, while the rows are read back after
        // the loop. The test can pass only if the table keeps its own packed copy rather than the
        // pointers.
        Values values;
        std::vector<std::string> literals;
        for (std::size_t c = 0; c < types.size(); ++c) {
            values.push_back(RandomValue(*types[c], static_cast<int>(c), random));
            // The expected text is taken before the row is inserted, so it owes nothing to packing
            // or unpacking.
            literals.push_back(Literal(*values.back()));
        }
        Insert(*table, values);
        expected.push_back(literals);
    }
    ASSERT_EQ(table->EndLoad(), 1);
    const auto rows = ReadAll(*table, types);
    // Stopping here on a size mismatch keeps the loop below from indexing past the end of
    // expected.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t r = 0; r < rows.size(); ++r) ASSERT_EQ(rows[r], expected[r]) << "row " << r;
}

TEST(TempTableTest, TheLayoutPlacesTheClassesInHeaderOrder) {
    const Values types = EveryType();
    CKuvSortKeyProgram layout;
    ASSERT_EQ(layout.Define(CKuvUcStr("tbl"), Columns(types)), 1);
    // Numbers at 0..31, the year-month interval, the datetimes, the day-time interval, the
    // text offsets, the bit entries.
    const int expected_offsets[] = {0, 8, 16, 24, 152, 154, 156, 164, 40, 48, 68, 88, 114, 32, 140};
    // The offsets are listed by column while the header is ordered by class. Column 13, the
    // year-month interval, sits at 32 behind four eight-byte numbers, and column 8, the date,
    // follows at 40.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(layout.GetInstruction(i)->offset, expected_offsets[i]) << i;
    // The two bit entries start at 156 and 164 and take eight bytes each, so the header ends at
    // 164 + 8 = 172.
    EXPECT_EQ(layout.GetHeaderSize(), 172);
    EXPECT_EQ(layout.GetInstruction(15), nullptr);

    Values unsupported;
    unsupported.push_back(std::make_unique<CKuvRowValue>());
    CKuvSortKeyProgram refused;
    // KuvTry answers false when the call inside raised an error, and KuvErrorCode then tells which
    // one.
    EXPECT_FALSE(KuvTry([&] { refused.Define(CKuvUcStr("tbl"), Columns(unsupported)); }));
    EXPECT_EQ(KuvErrorCode(), 2560);
    // A refused definition must not leave a half-built list of columns behind.
    EXPECT_EQ(refused.GetColumnCount(), 0);
}

TEST(TempTableTest, EmptyTextsBitLengthsAndNullsKeepTheirForm) {
    Values types;
    types.push_back(Varchar(4));
    types.push_back(Bits(17, true));
    types.push_back(std::make_unique<CKuvDouble>());
    // The columns are declared as text, bits, double but packed with the double first: 8 bytes,
    // then a 2-byte text offset at 8 and an 8-byte bit entry at 10. The empty text therefore
    // starts at 18, a number small enough to be checked through the low byte of its offset word.
    auto table = NewTable(types);
    table->BeginLoad();
    Values values;
    values.push_back(Varchar(4));
    values.back()->SetUcText(u"");
    values.push_back(Bits(17, true));
    const std::uint8_t bytes[] = {0xAB, 0xCD, 0x80};
    // Seventeen bits need a third byte, of which a single bit counts. This checks a length that
    // does not end on a byte boundary.
    values.back()->SetBits(bytes, 17, nullptr);
    // The double is never assigned, which leaves it NULL.
    values.push_back(std::make_unique<CKuvDouble>());
    Insert(*table, values);
    table->EndLoad();
    // The double, the text's offset word, the bits' entry: the empty text right behind.
    EXPECT_EQ(table->GetStore()->RowAt(0)[8], 18);
    const auto rows = ReadAll(*table, types);
    // An empty text has to come back as an empty literal and not turn into NULL.
    EXPECT_EQ(rows[0][0], "''");
    EXPECT_EQ(rows[0][1], Literal(*values[1]));
    EXPECT_EQ(rows[0][2], "null");
}

TEST(TempTableTest, RowsLiveOnPagesAndTheDirectoryGrowsAt102400Rows) {
    // 102400 rows are exactly 100 pages of 1024, so the directory is full but has not yet had to
    // grow.
    std::vector<IntRow> rows;
    for (int i = 0; i < 102400; ++i) rows.push_back({i});
    auto table = IntegerTable(rows);
    EXPECT_EQ(table->GetStore()->GetDirectorySlots(), 100);
    // Rows 1023 and 1024 lie on either side of the first page boundary, and 102399 is the last row
    // of the last page.
    for (int n : {1023, 1024, 102399}) {
        ASSERT_EQ(table->SeekRow(n), 1);
        CKuvInteger value;
        table->GetColumnValue(0, &value);
        std::int32_t got = -1;
        value.GetLong(&got);
        EXPECT_EQ(got, n);
    }
    EXPECT_NE(table->GetStore()->RowAt(1023), table->GetStore()->RowAt(1024));

    auto more = IntegerTable({});
    // IntegerTable has already closed a load without rows, and a table left empty that way can be
    // loaded again.
    more->BeginLoad();
    CKuvInteger value;
    value.SetLong(1);
    CKuvRow row(1);
    row.SetValue(0, &value);
    // The bound is inclusive on purpose: it inserts 102401 rows, one more than 100 pages hold, and
    // so forces the 101st directory slot.
    for (int i = 0; i <= 102400; ++i) more->InsertRow(row);
    more->EndLoad();
    EXPECT_EQ(more->GetStore()->GetDirectorySlots(), 101);
    EXPECT_EQ(more->GetRowCount(), 102401);
}

TEST(TempTableTest, APoolServesChunksAndGivesLargeRowsTheirOwn) {
    CKuvRowPool pool;
    std::uint8_t* whole = pool.Allocate(CKuvRowPool::kChunkBytes);  // the first request fits
    // Each block is filled to its full size with its own byte value, so an overlap between blocks
    // would show up in the checks at the end.
    std::memset(whole, 1, CKuvRowPool::kChunkBytes);
    std::uint8_t* next = pool.Allocate(2);  // nothing left: a new chunk
    std::memset(next, 2, 2);
    std::uint8_t* large = pool.Allocate(CKuvRowPool::kChunkBytes + 1);
    std::memset(large, 3, CKuvRowPool::kChunkBytes + 1);
    std::uint8_t* after = pool.Allocate(2);  // still from the current chunk
    // The oversized request must not replace the current chunk. The next small block therefore
    // follows directly behind the previous 2-byte one.
    EXPECT_EQ(after, next + 2);
    EXPECT_EQ(whole[CKuvRowPool::kChunkBytes - 1], 1);
    // This index is the last of the kChunkBytes + 1 bytes requested.
    EXPECT_EQ(large[CKuvRowPool::kChunkBytes], 3);
}

TEST(TempTableTest, RowsOfAHundredAndTwentyLongTextsAndTheLayoutLimit) {
    Values types;
    for (int i = 0; i < 120; ++i) types.push_back(std::make_unique<CKuvCharString>(256));
    auto table = NewTable(types);  // 240 + 120 x 514 = 61,920 bytes: more than a chunk
    ASSERT_NE(table->GetLayout(), nullptr);
    table->BeginLoad();
    Values values;
    for (int i = 0; i < 120; ++i) {
        values.push_back(std::make_unique<CKuvCharString>(256));
        values.back()->SetUcText(i % 2 ? u"odd" : u"even");
    }
    // Each of the three rows exceeds a chunk, so this takes the pool's large-row path repeatedly.
    for (int r = 0; r < 3; ++r) Insert(*table, values);
    table->EndLoad();
    const auto rows = ReadAll(*table, types);
    ASSERT_EQ(rows.size(), 3u);
    // The last column of the last row is the farthest from the start, where a wrong offset would
    // be most visible.
    EXPECT_EQ(rows[2][119], Literal(*values[119]));

    Values over;
    // With 130 columns the row would need 260 + 130 x 514 = 67,080 bytes, beyond the 65,535 that a
    // two-byte offset can express.
    for (int i = 0; i < 130; ++i) over.push_back(std::make_unique<CKuvCharString>(256));
    CKuvTempTable refused;
    EXPECT_FALSE(KuvTry([&] { refused.DefineColumns(CKuvUcStr("tbl"), Columns(over)); }));
    EXPECT_EQ(KuvErrorCode(), 40968);
    EXPECT_EQ(refused.GetLayout(), nullptr);
    // Without a layout the table refuses to start loading, and does so by its return value, not by
    // raising.
    EXPECT_EQ(refused.BeginLoad(), 0);
}

TEST(TempTableTest, StatesAndPositioning) {
    auto empty = IntegerTable({});
    EXPECT_EQ(empty->GetState(), -1);
    EXPECT_EQ(empty->First(), 0);
    CKuvInteger value;
    // Having no current row is an ordinary answer of 0, unlike a bad column index or a null
    // target, which raise further down.
    EXPECT_EQ(empty->GetColumnValue(0, &value), 0);
    CKuvKeySpecArray keys(1);
    keys.Set(0, 0, 1);
    EXPECT_EQ(empty->PrepareSort(&keys, 4), 0);
    EXPECT_EQ(empty->GetRowNumber(), -1);

    auto table = IntegerTable({{1}, {2}});
    EXPECT_EQ(table->InsertRow(CKuvRow(1)), 0);  // loaded: no more rows
    EXPECT_EQ(table->First(), 1);
    EXPECT_EQ(table->Next(), 1);
    // Running off the end answers 0 but keeps the position on the last row, as the failed seeks
    // below do too.
    EXPECT_EQ(table->Next(), 0);
    EXPECT_EQ(table->GetRowNumber(), 1);
    EXPECT_EQ(table->SeekRow(-1), 0);
    EXPECT_EQ(table->SeekRow(2), 0);
    EXPECT_EQ(table->GetRowNumber(), 1);
    EXPECT_FALSE(KuvTry([&] { table->GetColumnValue(1, &value); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
    EXPECT_FALSE(KuvTry([&] { table->GetColumnValue(0, nullptr); }));

    // The array was made for one key, so slot 1 is out of range.
    EXPECT_FALSE(KuvTry([&] { keys.Set(1, 0, 1); }));
    EXPECT_EQ(KuvErrorCode(), 40971);
}

TEST(TempTableTest, SortsByKeysWithNullsLowestAndDescendingKeys) {
    auto table = IntegerTable({{3, 1}, {std::nullopt, 2}, {1, 3}, {3, std::nullopt}, {2, 5}}, 2);
    CKuvKeySpecArray keys(2);
    keys.Set(0, 0, 1);
    // The second key is descending, which also turns the place of NULL round: among the rows with
    // 3, the value 1 comes before NULL.
    keys.Set(1, 1, -1);
    ASSERT_EQ(table->PrepareSort(&keys, 2), 1);
    // Both bounds of the range are inclusive, hence the row count minus one.
    ASSERT_EQ(table->Sort(0, table->GetRowCount() - 1), 1);
    table->ClearMarks();
    EXPECT_EQ(IntegerRows(*table, 2),
              (std::vector<IntRow>{{std::nullopt, 2}, {1, 3}, {2, 5}, {3, 1}, {3, std::nullopt}}));
}

TEST(TempTableTest, GroupsOfEqualKeysAreMarkedAndWalked) {
    auto table = IntegerTable({{3}, {1}, {std::nullopt}, {3}, {1}, {std::nullopt}, {2}});
    CKuvKeySpecArray keys(1);
    keys.Set(0, 0, 1);
    table->PrepareSort(&keys, 4);
    // The 0 is a position, not a failure: the first group with duplicates, the two NULLs, starts
    // at row 0.
    EXPECT_EQ(table->RunSort(4, 0, 6), 0);
    std::vector<std::pair<int, int>> groups;
    for (int first = 0; first < 7;) {
        int last = 6;
        // PeekGroup writes through its arguments, so it gets copies. It must find the same end as
        // NextGroup without using up the mark, or the NextGroup call after it would run on into
        // the following group.
        int peek_first = first, peek_last = 6;
        EXPECT_EQ(table->PeekGroup(&peek_first, &peek_last), 1);
        table->NextGroup(&first, &last);
        EXPECT_EQ(last, peek_last);
        groups.emplace_back(first, last);
        // The sorted keys are NULL, NULL, 1, 1, 2, 3, 3. After the group 0 to 1 the walk goes on
        // at 2, and it stops once first reaches 7.
        first = last + 1;
    }
    // Two NULLs form one group, before every value.
    EXPECT_EQ(groups, (std::vector<std::pair<int, int>>{{0, 1}, {2, 3}, {4, 4}, {5, 6}}));
    int first = 0, last = 6;
    EXPECT_EQ(table->PeekGroup(&first, &last), 0);  // the walk consumed every mark
    EXPECT_EQ(last, 6);
}

TEST(TempTableTest, FindKeyFindsTheFirstEqualRowAndMatchesNullWithNull) {
    auto table = IntegerTable({{5, 1}, {2, 2}, {5, 3}, {std::nullopt, 4}, {5, 5}, {9, 6}}, 2);
    CKuvKeySpecArray keys(1);
    keys.Set(0, 0, 1);
    // The key is a double although the column holds integers, so the search has to compare across
    // numeric classes.
    CKuvDouble key;
    CKuvRow key_row(1);
    // The row refers to the key object and does not copy it. Later changes to key are therefore
    // seen by FindKey without setting the row again.
    key_row.SetValue(0, &key);
    key.SetDouble(5);
    EXPECT_EQ(table->FindKey(key_row), 0);  // not yet ordered by the keys

    table->PrepareSort(&keys, 2);
    table->Sort(0, table->GetRowCount() - 1);
    table->ClearMarks();
    // Starting from the last row shows that the position found comes from the search and not from
    // where the table already stood.
    table->SeekRow(5);
    ASSERT_EQ(table->FindKey(key_row), 1);
    EXPECT_EQ(table->GetRowNumber(), 2);  // null, 2, then the three fives
    // 4 would fall between 2 and 5. A search that finds nothing leaves the current row alone.
    key.SetDouble(4);
    EXPECT_EQ(table->FindKey(key_row), 0);
    EXPECT_EQ(table->GetRowNumber(), 2);
    key.SetNull();
    ASSERT_EQ(table->FindKey(key_row), 1);
    EXPECT_EQ(table->GetRowNumber(), 0);
}

TEST(TempTableTest, TextKeysCompareUnderTheColumnsCollationPadded) {
    Values types;
    types.push_back(Varchar(8));
    auto table = NewTable(types);
    table->BeginLoad();
    for (const char16_t* text : {u"b", u"a ", u"c", u"a"}) {
        Values values;
        values.push_back(Varchar(8));
        values.back()->SetUcText(text);
        Insert(*table, values);
    }
    table->EndLoad();
    CKuvKeySpecArray keys(1);
    keys.Set(0, 0, 1);
    table->PrepareSort(&keys, 4);
    // "a" and "a " are equal when padded: the first duplicate group starts at 0.
    EXPECT_EQ(table->RunSort(4, 0, 3), 0);
    table->ClearMarks();
    auto key = Varchar(8);
    // The stored text is "c". The two extra spaces show that the search pads just as the sort
    // does; the sorted order is the two forms of a, then b, then c at row 3.
    key->SetUcText(u"c  ");
    CKuvRow key_row(1);
    key_row.SetValue(0, key.get());
    ASSERT_EQ(table->FindKey(key_row), 1);
    EXPECT_EQ(table->GetRowNumber(), 3);
}

TEST(TempTableTest, IntervalAndTimeKeysOrderBySignAndIgnoreTheZone) {
    Values types;
    types.push_back(std::make_unique<CKuvYearMonthInterval>(kKuvMonth));
    types.push_back(std::make_unique<CKuvTime>(0, Zone(0, 0, 0)));
    CKuvSortKeyProgram layout;
    layout.Define(CKuvUcStr("tbl"), Columns(types));
    // Store takes the sign and the magnitude apart, so -5 becomes a negative flag and 5.
    auto months = [](int n) {
        CKuvYearMonthInterval v(kKuvMonth);
        v.Store(n < 0, static_cast<std::uint32_t>(n < 0 ? -n : n));
        return v;
    };
    // Neither class keeps data behind the header, so a block of header size holds the whole packed
    // row. The row merely points at the values, which have to live until KuvPackRow returns.
    auto pack = [&](const CKuvValue& interval, const CKuvValue& time) {
        CKuvRow row(2);
        row.SetValue(0, const_cast<CKuvValue*>(&interval));
        row.SetValue(1, const_cast<CKuvValue*>(&time));
        std::vector<std::uint8_t> block(static_cast<std::size_t>(layout.GetHeaderSize()));
        KuvPackRow(layout, row, block.data());
        return block;
    };
    CKuvTime noon(0, Zone(0, 0, 0));
    noon.SetFields(12, 0, 0);
    // 13:00 at one hour ahead is the same moment as 12:00 at zone zero, so the two times must
    // compare as equal.
    CKuvTime same_instant(0, Zone(0, 1, 0));
    same_instant.SetFields(13, 0, 0);
    const auto minus5 = pack(months(-5), noon);
    const auto minus3 = pack(months(-3), same_instant);
    const auto plus2 = pack(months(2), noon);
    const KuvCompareRoutine layout_collation = KuvCompareRoutine::Layout();
    EXPECT_LT(layout.CompareRows(minus3.data(), plus2.data(), 0, layout_collation), 0);
    // Comparing magnitudes alone would put -3 below -5. With the sign taken into account, the
    // larger magnitude is the lower value.
    EXPECT_LT(layout.CompareRows(minus5.data(), minus3.data(), 0, layout_collation), 0);
    // The third argument selects the column, so the differing intervals in column 0 play no part
    // here.
    EXPECT_EQ(layout.CompareRows(minus5.data(), minus3.data(), 1, layout_collation), 0);
}
