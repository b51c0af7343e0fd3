// Column descriptors and the value factory (every type through both packet forms), column and
// index lists, named binary values, row values and rows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/column_list.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/decimal.h"
#include "sqldriver/types/double.h"
#include "sqldriver/types/float.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/numeric.h"
#include "sqldriver/types/real.h"
#include "sqldriver/types/row_value.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/packet_block.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/value_factory.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_value_test::Block;
using kuv_value_test::Holding;
using kuv_value_test::Literal;
using kuv_value_test::Longs;
using kuv_value_test::Of;
using kuv_value_test::TypeName;
using kuv_value_test::Value;
using kuv_value_test::VaryingOf;
using kuv_value_test::ZonedTimeOf;

// make builds a new value on each call, so a test may set one to NULL without affecting the next.
// type_name is the text that TypeName has to print for it.
struct TypeCase {
    const char* type_name;
    std::function<Value()> make;  // a value of the type holding data
};

std::function<Value()> ZonedTimestamp() {
    return [] {
        auto* value = new CKuvTimestamp(0);
        // The local midnight with displacement -11:30 corresponds to 11:30 UTC on the same day.
        value->SetWithTimeZone(1);
        return Holding(value, "1970-01-01 00:00:00-11:30");
    };
}

std::function<Value()> National(const char* text) {
    // The lambda copies the pointer, not the characters, so the text has to outlive the returned
    // function; the string literals in Types do. Bits relies on the same.
    return [=] {
        auto* value = new CKuvCharString(4);
        value->SetNational();
        return Holding(value, text);
    };
}

std::function<Value()> Bits(std::uint32_t length, bool varying, const char* digits) {
    return [=] {
        auto* value = new CKuvBitString(length);
        // A varying string may hold fewer bits than its length, such as the 5 of BIT VARYING(40)
        // below.
        if (varying) value->SetVarying();
        value->SetBinaryDigits(digits, static_cast<int>(std::strlen(digits)), nullptr);
        return Value(value);
    };
}

std::function<Value()> Binary(int length) {
    return [=] {
        auto* value = new CKuvNamedBinary();
        value->SetCode(7);
        value->SetName(CKuvUcStr("GEO"));
        std::vector<std::uint8_t> bytes(length);
        // The pattern is the index times 7, cut to a byte: 0, 7, 14, and 3 at index 37, since 259
        // - 256 = 3. Tests compute expected bytes from it.
        for (int i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        value->SetBlock(length, bytes.data());
        return Value(value);
    };
}

// A leading interval precision of 4 is the default and is left out of the type name, while 2 and 6
// are printed. A new type added here is covered by the round trip in both packet forms.
const std::vector<TypeCase>& Types() {
    static const std::vector<TypeCase> types = {
        {"CHARACTER(10)", Of<CKuvCharString>("abc", 10u)},
        {"CHARACTER VARYING(20)", VaryingOf(20, "xy  ")},
        {"NATIONAL CHARACTER(4)", National("ab")},
        {"NUMERIC(10,2)", Of<CKuvNumeric>("12.25", 10u, 2u)},
        {"DECIMAL(8,3)", Of<CKuvDecimal>("-1.125", 8u, 3u)},
        {"INTEGER", Of<CKuvInteger>("-2147483647")},
        {"SMALLINT", Of<CKuvSmallint>("32767")},
        {"FLOAT(20)", Of<CKuvFloat>("0.5", 20u)},
        {"REAL", Of<CKuvReal>("1.5E10")},
        {"DOUBLE PRECISION", Of<CKuvDouble>("-2.5E-300")},
        {"DATE", Of<CKuvDate>("1999-12-31")},
        {"TIME(3) WITH TIME ZONE", ZonedTimeOf("10:30:00.125+02:00", 3)},
        {"TIME", Of<CKuvTime>("23:59:59", 0)},
        {"TIMESTAMP(2)", Of<CKuvTimestamp>("2000-02-29 23:59:59.25", 2)},
        {"TIMESTAMP(0) WITH TIME ZONE", ZonedTimestamp()},
        {"INTERVAL MONTH", Of<CKuvYearMonthInterval>("25", kKuvMonth, 4)},
        {"INTERVAL HOUR(2) TO MINUTE", Of<CKuvDayTimeInterval>("-10:30", kKuvHourToMinute, 2, 0)},
        {"INTERVAL YEAR(6) TO MONTH", Of<CKuvYearMonthInterval>("-12-11", kKuvYearToMonth, 6)},
        {"INTERVAL DAY TO SECOND(3)",
         Of<CKuvDayTimeInterval>("1 02:03:04.5", kKuvDayToSecond, 4, 3)},
        {"BIT(12)", Bits(12, false, "101100111000")},
        {"BIT VARYING(40)", Bits(40, true, "10111")},
        {".GEO", Binary(16)},
    };
    return types;
}

void ExpectSameValue(const CKuvValue& read, const CKuvValue& written, const char* type) {
    EXPECT_EQ(read.GetTypeCode(), written.GetTypeCode()) << type;
    EXPECT_EQ(TypeName(read), TypeName(written)) << type;
    EXPECT_EQ(Literal(read), Literal(written)) << type;
    EXPECT_EQ(read.IsNull(), written.IsNull()) << type;
    // The size is compared for values that hold data. It matters most for named binaries, whose
    // GetLiteral writes no text, so the literals alone would not show lost bytes.
    if (!written.IsNull()) {
        EXPECT_EQ(read.GetBinarySize(), written.GetBinarySize()) << type;
    }
}

// The full form is read into a descriptor without a type, so the factory has to build the value
// from the packet. The short form is read into one that already has the type. Each runs with data
// and with NULL.
TEST(ColumnDescTest, EveryTypeRoundTripsThroughBothForms) {
    for (const TypeCase& c : Types()) {
        for (bool null : {false, true}) {
            Value type = c.make();
            if (null) type->SetNull();
            EXPECT_EQ(TypeName(*type), c.type_name);
            // The value stays owned by this test and serves both as type and as default, so the
            // descriptor has to keep copies of its own.
            CKuvColumnDesc written(CKuvIdentifier("COL"), type.get());
            written.SetDefault(type.get());
            written.SetNullable(0);
            written.SetDirectColumn(0);
            written.SetSecondName(CKuvIdentifier("ALIAS"));
            written.SetOrdinal(3);

            Block full(written, true);
            CKuvColumnDesc read;
            ASSERT_EQ(Raised([&] { read.ReadFrom(full.packet); }), 0) << c.type_name;
            // ASSERT rather than EXPECT, because the pointer is dereferenced next.
            ASSERT_NE(read.GetType(), nullptr);
            ExpectSameValue(*read.GetType(), *type, c.type_name);
            ASSERT_NE(read.GetDefault(), nullptr);
            ExpectSameValue(*read.GetDefault(), *type, c.type_name);
            EXPECT_EQ(kuv_value_test::Text(read.GetName().Text()), "COL");
            EXPECT_EQ(kuv_value_test::Text(read.GetSecondName().Text()), "ALIAS");
            EXPECT_EQ(read.GetNullable(), 0);
            EXPECT_EQ(read.GetDirectColumn(), 0);
            EXPECT_EQ(read.GetOrdinal(), 3);

            // The short form carries data only, into a descriptor that has the type.
            Block data(written, false);
            Value empty = c.make();
            // The receiver starts as NULL, so with data in the packet a read that changed nothing
            // would fail the comparison.
            empty->SetNull();
            CKuvColumnDesc receiver(CKuvIdentifier("COL"), empty.get());
            ASSERT_EQ(Raised([&] { receiver.ReadFrom2(data.packet); }), 0) << c.type_name;
            ExpectSameValue(*receiver.GetType(), *type, c.type_name);
        }
    }
}

// Pins down the order of the items, which the reader depends on: format, name, type code, an
// optional subcode, a marker, then the value.
TEST(ColumnDescTest, ItemsOfTheFullForm) {
    CKuvCharString chars(10);
    CKuvColumnDesc column(CKuvIdentifier("A"), &chars);
    const auto items = Block(column, true).Items();
    // 257, the name's marker and its three items, the type, marker, the value, the end.
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(items[0], std::make_pair(std::uint16_t{0}, 257));
    EXPECT_EQ(items[1], std::make_pair(std::uint16_t{1}, 0));
    EXPECT_EQ(items[5], std::make_pair(std::uint16_t{10}, 1));
    EXPECT_EQ(items[6], std::make_pair(std::uint16_t{12}, 0));
    EXPECT_EQ(items.back(), std::make_pair(kKuvPacketEnd, 0));
    // Items 2 to 4 belong to the name; none of them may have id 6.
    for (std::size_t i = 2; i < 5; ++i) EXPECT_NE(items[i].first, 6);

    CKuvTime zoned;
    zoned.SetWithTimeZone(1);
    CKuvColumnDesc time_column(CKuvIdentifier("T"), &zoned);
    const auto time_items = Block(time_column, true).Items();
    EXPECT_EQ(time_items[5], std::make_pair(std::uint16_t{10}, 9));
    // Type code 9 needs a subcode, so item 11 appears between the type and the marker 12; for a
    // TIME with time zone it is 4. CHARACTER has no such item, and 12 follows at once.
    EXPECT_EQ(time_items[6], std::make_pair(std::uint16_t{11}, 4));
}

TEST(ColumnDescTest, FactoryRefusesUnknownTypesAndMissingSubcodes) {
    struct Case {
        std::vector<std::pair<std::uint16_t, std::int32_t>> items;
        EKuvErrorCode raised;
    };
    // Refused are an unknown type code, the row type, type 9 without item 11, and subcodes the
    // factory does not know for types 9 and 10. The last case is a plain type that needs no
    // subcode.
    const Case cases[] = {
        {{{10, 11}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{10, kKuvTypeRow}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{10, 9}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},  // no item 11
        {{{10, 9}, {11, 6}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{10, 10}, {11, 14}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{10, 10}, {11, 0}, {12, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{10, 4}, {12, 0}, {kKuvPacketEnd, 4}}, 0},
    };
    for (const Case& c : cases) {
        auto bytes = Longs(c.items);
        CKuvPacket packet;
        packet.Attach(bytes.data(), bytes.size());
        // KuvReadValue expects the packet to stand on the type item already.
        packet.Next();
        CKuvValue* value = nullptr;
        EXPECT_EQ(Raised([&] { value = KuvReadValue(packet); }), c.raised) << c.items[0].second;
        // When the factory raises, the assignment is not reached and value stays null, so the
        // delete below does nothing.
        EXPECT_EQ(value != nullptr, c.raised == 0);
        delete value;
    }
    // The full form opens with format 257; 256 has to be refused before anything else is read.
    auto bad_format = Longs({{0, 256}, {kKuvPacketEnd, 0}});
    CKuvPacket packet;
    packet.Attach(bad_format.data(), bad_format.size());
    CKuvColumnDesc column;
    EXPECT_EQ(Raised([&] { column.ReadFrom(packet); }), kKuvErrInternal);
}

TEST(ColumnDescTest, CopiesAndAssignments) {
    CKuvInteger integer;
    CKuvColumnDesc column(CKuvIdentifier("N"), &integer);
    CKuvDouble value;
    value.SetDouble(41.9);
    // The value is converted to the column's type, and the fraction is cut off rather than
    // rounded: 41.9 becomes 41.
    EXPECT_EQ(column.AssignValue(&value), 1);
    EXPECT_EQ(Literal(*column.GetType()), "41");
    CKuvColumnDesc copy(column);
    // Copying a descriptor clones its value, so each copy can be changed or destroyed on its own.
    EXPECT_NE(copy.GetType(), column.GetType());
    EXPECT_EQ(Literal(*copy.GetType()), "41");
    CKuvColumnDesc other;
    other.Assign(column);
    // Assigning a descriptor to itself must not release the type before it is copied; the literal
    // is checked afterwards.
    other.Assign(other);
    EXPECT_EQ(Literal(*other.GetType()), "41");
    EXPECT_EQ(other.GetTypeCollationName(), nullptr);
    other.Clear();
    EXPECT_EQ(other.GetType(), nullptr);
    EXPECT_EQ(other.GetName().Length(), 0);
}

TEST(ColumnListTest, IndexesNamesAndTheFallback) {
    CKuvColumnList list(3);
    const char* names[] = {"A", "B", "A"};
    for (int i = 0; i < 3; ++i) list.GetColumn(i).SetName(CKuvIdentifier(names[i]));
    // CheckUniqueNames gives 0 for a repeated name, 1 when the names differ, and -1 once the list
    // has been cleared.
    EXPECT_EQ(list.CheckUniqueNames(), 0);
    // Both column 0 and column 2 are named A; the search returns the first.
    EXPECT_EQ(list.FindColumn(CKuvIdentifier("A")), 0);
    EXPECT_EQ(list.FindColumn(CKuvIdentifier("C")), -1);
    list.GetColumn(2).SetName(CKuvIdentifier("C"));
    EXPECT_EQ(list.CheckUniqueNames(), 1);
    EXPECT_EQ(Raised([&] { list.GetColumn(3); }), 1801);
    EXPECT_EQ(Raised([&] { list.GetColumn(-1); }), 1801);
    // Outside any handler frame the raise returns and the fallback answers.
    EXPECT_EQ(kuv_value_test::Text(list.GetColumn(3).GetName().Text()), "Wrong Column Number");

    CKuvColumnList copy(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.FindColumn(CKuvIdentifier("C")), 2);
    // A copy of a list whose fallback was never handed out answers it named all the same.
    const CKuvColumnList unread(2);
    const CKuvColumnList unread_copy(unread);
    EXPECT_EQ(kuv_value_test::Text(unread_copy.GetColumn(2).GetName().Text()),
              "Wrong Column Number");
    CKuvColumnList empty(0);
    // A list of zero columns counts as unique, which is a different state from a cleared list.
    EXPECT_EQ(empty.CheckUniqueNames(), 1);
    empty.Clear();
    EXPECT_EQ(empty.CheckUniqueNames(), -1);
    EXPECT_EQ(empty.FindColumn(CKuvIdentifier("A")), -1);
}

TEST(IndexListTest, BeyondTheLastIsTheEmptyDescription) {
    CKuvIndexList list(2);
    list.GetIndex(0).SetName(CKuvIdentifier("I0"));
    list.GetIndex(1).SetUnique(1);
    // The new list is handed over to the index description; the test does not delete it.
    list.GetIndex(1).SetKeyColumns(new CKuvColumnList(2));
    // Unlike a column list, an index list raises nothing for a number past the end. Such numbers
    // give the same empty object, so its address is equal for 2 and 5.
    EXPECT_EQ(&list.GetIndex(5), &list.GetIndex(2));
    EXPECT_EQ(list.GetIndex(5).GetName().Length(), 0);
    EXPECT_EQ(list.GetIndex(5).GetKeyColumns(), nullptr);
    EXPECT_EQ(list.GetIndex(1).GetKeyColumns()->GetCount(), 2);
}

TEST(NamedBinaryTest, BlockLimitsAndPackets) {
    // 1 and 4096 are the smallest and largest blocks kept; 0 and 4097, tried further down, leave a
    // size of 0.
    for (int length : {1, 4096}) {
        Value value = Binary(length)();
        EXPECT_EQ(value->GetBinarySize(), length);
        Block block(*value, true);
        CKuvNamedBinary read;
        ASSERT_EQ(Raised([&] { read.ReadFrom(block.packet); }), 0);
        EXPECT_FALSE(read.IsNull());
        EXPECT_EQ(read.GetExtensionCode(), 7);
        ASSERT_EQ(read.GetBinarySize(), length);
        std::vector<std::uint8_t> bytes(length);
        // Asking for 10 bytes too many returns what is there. The last byte for 4096 is 4095 * 7 =
        // 28665, cut to 249.
        EXPECT_EQ(read.GetBinary(bytes.data(), 0, length + 10), length);
        EXPECT_EQ(bytes[length - 1], static_cast<std::uint8_t>((length - 1) * 7));
        EXPECT_EQ(read.GetBinary(bytes.data(), length, 1), 0);
    }
    for (int length : {0, 4097}) EXPECT_EQ(Binary(length)()->GetBinarySize(), 0) << length;

    // A packet item of 4097 bytes makes no block either.
    std::vector<std::uint8_t> big(4097, 1);
    // With no buffer attached, the packet just adds up the space its items need. The same items
    // then have to be written in the same way, or the buffer would not match.
    CKuvPacket sizing;
    sizing.PutLong(0, 0);
    sizing.PutBytes(3, big.data(), 4097);
    sizing.PutLong(kKuvPacketEnd, -1);
    std::vector<std::uint8_t> bytes(sizing.Size());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    packet.PutLong(0, 0);
    packet.PutBytes(3, big.data(), 4097);
    packet.PutLong(kKuvPacketEnd, -1);
    // Attaching again moves the packet back to the start, so it can be read after writing.
    packet.Attach(bytes.data(), bytes.size());
    CKuvNamedBinary read;
    ASSERT_EQ(Raised([&] { read.ReadFrom(packet); }), 0);
    // The oversized block is dropped without an error: the value is not NULL, yet it has no bytes.
    EXPECT_FALSE(read.IsNull());
    EXPECT_EQ(read.GetBinarySize(), 0);
}

TEST(NamedBinaryTest, BytesThatDoNotFitAreNotWrittenPastTheBuffer) {
    // No handler frame is open, so the packet's refusal returns instead of unwinding.
    Value value = Binary(200)();
    std::vector<std::uint8_t> bytes(400, 0xAA);
    CKuvPacket packet;
    // The packet is told of 64 bytes while the vector has 400, so a write past the limit would
    // land in memory the test owns and show up as a changed 0xAA.
    packet.Attach(bytes.data(), 64);
    value->WriteTo(packet);
    for (std::size_t at = 64; at < bytes.size(); ++at) ASSERT_EQ(bytes[at], 0xAA) << at;
}

TEST(NamedBinaryTest, CodesFromFourThousandTravelWithoutTheirBytes) {
    Value value = Binary(16)();
    static_cast<CKuvNamedBinary&>(*value).SetCode(4000);
    const auto items = Block(*value, true).Items();
    std::vector<std::uint16_t> ids;
    for (auto [id, v] : items) ids.push_back(id);
    // Item 3, which carries the bytes, is absent; the code still travels, so the reader ends up
    // with code 4000 and size 0.
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{0, 1, 2, kKuvPacketEnd}));
    Block block(*value, true);
    CKuvNamedBinary read;
    read.ReadFrom(block.packet);
    EXPECT_EQ(read.GetExtensionCode(), 4000);
    EXPECT_EQ(read.GetBinarySize(), 0);
}

TEST(NamedBinaryTest, ClonesShareTheBodyAndNamesPrint) {
    Value value = Binary(8)();
    CKuvValue* clone = value->Clone();
    // The original is destroyed before the clone is read, so the shared body has to live as long
    // as its last user.
    value.reset();
    std::uint8_t byte = 0;
    EXPECT_EQ(clone->GetBinary(&byte, 1, 1), 1);
    // Byte 1 of the pattern is 1 * 7.
    EXPECT_EQ(byte, 7);
    EXPECT_EQ(TypeName(*clone), ".GEO");
    CKuvUcStr literal("kept");
    // GetLiteral reports success but leaves the string it was given untouched, so callers must not
    // expect it to be cleared.
    EXPECT_EQ(clone->GetLiteral(literal), 1);
    EXPECT_EQ(kuv_value_test::Text(literal), "kept");
    CKuvCharString chars(3);
    // Values of other types are refused with 0 instead of a raise; another named binary is
    // accepted.
    EXPECT_EQ(clone->Assign(chars), 0);
    CKuvNamedBinary target;
    EXPECT_EQ(target.Assign(*clone), 1);
    EXPECT_EQ(target.GetBinarySize(), 8);
    delete clone;
}

TEST(RowValueTest, ColumnsAreOwnedAndTyped) {
    CKuvRowValue row(2);
    EXPECT_EQ(row.GetColumnCount(), 2);
    EXPECT_EQ(row.GetColumn(0), nullptr);
    EXPECT_EQ(row.GetColumn(2), nullptr);
    CKuvInteger integer;
    EXPECT_EQ(row.SetColumnType(0, &integer), 1);
    // An INTEGER column is held as a double, so the stored type differs from the one passed in.
    // CHARACTER(5) keeps its type and length.
    EXPECT_EQ(row.GetColumn(0)->GetTypeCode(), kKuvTypeDouble);
    CKuvCharString chars(5);
    EXPECT_EQ(row.SetColumnType(1, &chars), 1);
    EXPECT_EQ(TypeName(*row.GetColumn(1)), "CHARACTER(5)");
    // A column number out of range or a null type returns 0 rather than raising.
    EXPECT_EQ(row.SetColumnType(2, &chars), 0);
    EXPECT_EQ(row.SetColumnType(0, nullptr), 0);

    integer.SetLong(12);
    EXPECT_EQ(row.AssignColumn(0, &integer), 1);
    EXPECT_EQ(Literal(*row.GetColumn(0)), "12");
    CKuvRowValue copy(row);
    // A row value clones its columns, so the copy holds other objects with equal contents.
    EXPECT_NE(copy.GetColumn(0), row.GetColumn(0));
    EXPECT_EQ(Literal(*copy.GetColumn(0)), "12");
    EXPECT_EQ(copy.AssignColumn(5, &integer), 0);

    CKuvRowValue none;
    EXPECT_EQ(none.GetColumnCount(), 0);
    EXPECT_EQ(none.AssignColumn(0, &integer), 0);
    CKuvUcStr text;
    // A row has no type name and no packed form.
    EXPECT_EQ(row.GetTypeName(text), 0);
    EXPECT_EQ(row.PackedSize(), 0u);
}

// An INTEGER whose copies cannot be had.
class Uncopiable : public CKuvInteger {
  public:
    CKuvInteger* Clone() const override {
        KuvRaise(kKuvErrInsufficientMemory);
        // Reached when no handler frame is open, since KuvRaise returns in that case.
        return nullptr;
    }
};

TEST(RowValueTest, ACopyThatFailsLeavesNothingBehind) {
    CKuvRowValue row(3);
    CKuvInteger integer;
    row.SetColumnType(0, &integer);
    // Placed directly in the underlying row, because SetColumnType would store a value of its own
    // choosing instead of this object. The row value deletes it.
    row.GetRow()->SetValue(1, new Uncopiable());
    const std::int32_t blocks = KuvMemBlockCount();
    // Column 0 is cloned before column 1 fails, so that clone and the unfinished row have to be
    // released. The delete would free the copy if none of this raised.
    EXPECT_EQ(Raised([&] { delete row.Clone(); }), kKuvErrInsufficientMemory);
    // The count was taken just before the attempt, so an equal count means that nothing allocated
    // for the copy is left.
    EXPECT_EQ(KuvMemBlockCount(), blocks);
}

TEST(RowTest, SlotsStartNullAndIndexesAreChecked) {
    CKuvRow row(3);
    CKuvInteger value;
    EXPECT_EQ(row.GetValue(2), nullptr);
    EXPECT_EQ(row.SetValue(2, &value), 1);
    EXPECT_EQ(row.SetValue(3, &value), 0);
    EXPECT_EQ(row.SetValue(-1, &value), 0);
    EXPECT_EQ(row.GetValue(3), nullptr);
    CKuvRow copy(row);
    // CKuvRow stores the pointers it is given, and a copy holds the same ones. It does not own the
    // values, so a local object may be put in; the owning is done by CKuvRowValue.
    EXPECT_EQ(copy.GetValue(2), &value);
    row.Clear();
    EXPECT_EQ(row.GetCount(), 0);
    // A negative count is refused in the constructor, before there is a row to use.
    EXPECT_EQ(Raised([] { CKuvRow bad(-1); }), kKuvErrInvalidArguments);
}

}  // namespace
