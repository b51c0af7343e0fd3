// Parameter and row items and the three descriptor areas: their blocks, limits, shared bodies
// and the value form in which EXECUTE sends parameter values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/descriptor_areas.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/smallint.h"
#include "sqldriver/types/tests/packet_block.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::Block;
using kuv_value_test::Holding;
using kuv_value_test::Literal;
using kuv_value_test::LongItems;
using kuv_value_test::Longs;
using kuv_value_test::Value;

// A packet over `bytes` ready for reading.
struct Reading {
    std::vector<std::uint8_t> bytes;
    CKuvPacket packet;
    explicit Reading(std::vector<std::uint8_t> b) : bytes(std::move(b)) {
        packet.Attach(bytes.data(), bytes.size());
    }
};

TEST(ParamMessageTest, ItemsWritten) {
    CKuvParamMessage empty;
    Block bare(empty, true);
    EXPECT_EQ(bare.bytes.size(), 24u);
    EXPECT_EQ(bare.Items(), (LongItems{{0, 257}, {kKuvPacketEnd, 0}}));

    CKuvParamMessage moded;
    moded.SetMode(2);
    CKuvDate date;
    moded.SetValue(&date);
    const LongItems items = Block(moded, true).Items();
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[1], std::make_pair(std::uint16_t{3}, 2));
    EXPECT_EQ(items[2], std::make_pair(std::uint16_t{10}, 9));
    EXPECT_EQ(items[3], std::make_pair(std::uint16_t{11}, 1));
    EXPECT_EQ(items[4], std::make_pair(std::uint16_t{12}, 0));

    CKuvParamMessage small;
    CKuvSmallint smallint;
    small.SetValue(&smallint);
    const LongItems small_items = Block(small, true).Items();
    EXPECT_EQ(small_items[1], std::make_pair(std::uint16_t{10}, 5));
    EXPECT_EQ(small_items[2], std::make_pair(std::uint16_t{12}, 0));
}

TEST(ParamMessageTest, RoundTripAndTheModeDefault) {
    CKuvParamMessage written;
    written.SetName(CKuvIdentifier("P1"));
    written.SetMode(2);
    Value date = Holding(new CKuvDate(), "2001-02-03");
    written.SetValue(date.get());
    Block block(written, true);
    CKuvParamMessage read;
    ASSERT_EQ(Raised([&] { read.ReadFrom(block.packet); }), 0);
    EXPECT_EQ(kuv_value_test::Text(read.Name().Text()), "P1");
    EXPECT_EQ(read.Mode(), 2);
    ASSERT_NE(read.Value(), nullptr);
    EXPECT_EQ(Literal(*read.Value()), "DATE '2001-02-03'");

    CKuvParamMessage plain;
    Block plain_block(plain, true);
    ASSERT_EQ(Raised([&] { read.ReadFrom(plain_block.packet); }), 0);
    EXPECT_EQ(read.Mode(), 1);

    Reading wrong(Longs({{0, 256}, {kKuvPacketEnd, 0}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(wrong.packet); }), kKuvErrInternal);
    Reading first(Longs({{3, 2}, {kKuvPacketEnd, 0}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(first.packet); }), kKuvErrInternal);
}

TEST(ParamMessageTest, ReferencesNeedAValueOrASource) {
    CKuvInteger value;
    CKuvParamMessage param;
    EXPECT_EQ(param.SetReference(&value), 0);
    EXPECT_EQ(param.Reference(nullptr), 0);
    param.SetValue(&value);
    EXPECT_EQ(param.SetReference(&value), 1);
    CKuvValue* out = nullptr;
    EXPECT_EQ(param.Reference(&out), 1);
    EXPECT_EQ(out, &value);
    EXPECT_EQ(param.Clone(), nullptr);
    param.Clear();
    EXPECT_EQ(param.Value(), nullptr);

    CKuvRowItem item;
    EXPECT_EQ(item.SetReference(&value), 0);
    CKuvColumnDesc column;
    item.SetSource(&column);
    EXPECT_EQ(item.SetReference(&value), 1);
    item.SetReference(nullptr);
}

// A descriptor area of INTEGER, CHARACTER(8) and DATE columns.
std::unique_ptr<CKuvDDA> Descriptors() {
    auto area = std::make_unique<CKuvDDA>(3);
    CKuvInteger integer;
    CKuvCharString chars(8);
    CKuvDate date;
    area->Item(0)->Init(CKuvIdentifier("N"), &integer);
    area->Item(1)->Init(CKuvIdentifier("S"), &chars);
    area->Item(2)->Init(CKuvIdentifier("D"), &date);
    return area;
}

TEST(DescAreaTest, LimitsAndEmptyHandles) {
    EXPECT_EQ(Raised([] { CKuvDDA area(1000); }), 0);
    for (int count : {0, 1001, -1}) {
        EXPECT_EQ(Raised([&] { CKuvDDA area(count); }), kKuvErrInvalidArguments) << count;
        EXPECT_EQ(Raised([&] { CKuvValueArea area(count); }), kKuvErrInvalidArguments) << count;
    }
    EXPECT_EQ(Raised([] { CKuvRowArea area(0); }), kKuvErrInvalidArguments);
    CKuvDDA empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(Raised([&] { empty.Item(0); }), kKuvErrInvalidDescriptor);
    CKuvValueArea no_values;
    EXPECT_EQ(Raised([&] { no_values.Count(); }), kKuvErrInvalidDescriptor);
    CKuvDDA two(2);
    EXPECT_EQ(Raised([&] { two.Item(2); }), kKuvErrIndexOutOfRange);
    EXPECT_EQ(Raised([&] { two.Item(-1); }), kKuvErrIndexOutOfRange);
    EXPECT_EQ(Raised([&] { two.BuildRowArea(); }), kKuvErrInternal);  // no type values
}

TEST(DescAreaTest, AnItemArrayThatCannotBeHadLeavesNoBodyBehind) {
    // Pages for the large item arrays are refused; the small bodies still come from a chunk.
    static const KuvHeapPages large_refused = {
        [](std::size_t bytes) -> void* { return bytes > 70000 ? nullptr : std::calloc(1, bytes); },
        [](void* pages) { std::free(pages); }};
    void* chunk = KuvMemAlloc(16);
    const std::int32_t blocks = KuvMemBlockCount();
    KuvSetHeapPages(&large_refused);
    EXPECT_EQ(Raised([] { CKuvDDA area(1000); }), kKuvErrInsufficientMemory);
    EXPECT_EQ(Raised([] { CKuvRowArea area(100000); }), kKuvErrInsufficientMemory);
    KuvSetHeapPages(nullptr);
    EXPECT_EQ(KuvMemBlockCount(), blocks);
    KuvMemFree(chunk);
}

TEST(DescAreaTest, RoundTripAndCountsReadFromPackets) {
    std::unique_ptr<CKuvDDA> written = Descriptors();
    Block block(*written, true);
    CKuvDDA read;
    ASSERT_EQ(Raised([&] { read.ReadFrom(block.packet); }), 0);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(kuv_value_test::TypeName(*read.Item(1)->GetType()), "CHARACTER(8)");
    EXPECT_EQ(kuv_value_test::Text(read.Item(2)->GetName().Text()), "D");

    for (std::int32_t count : {0, -5, 1001, 0x7FFFFFFF}) {
        Reading bad(Longs({{0, count}}));
        EXPECT_EQ(Raised([&] { read.ReadFrom(bad.packet); }), kKuvErrInternal) << count;
        EXPECT_EQ(read.Count(), 0);
    }
    Reading wrong_id(Longs({{1, 3}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(wrong_id.packet); }), kKuvErrInternal);
    // A count larger than the descriptors that follow fails and leaves the area empty.
    Reading short_block(Longs({{0, 2}, {0, 257}, {kKuvPacketEnd, 0}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(short_block.packet); }), kKuvErrInternal);
    EXPECT_EQ(read.Count(), 0);
}

TEST(DescAreaTest, SharedBodies) {
    std::unique_ptr<CKuvDDA> first = Descriptors();
    std::unique_ptr<CKuvDDA> second(first->Clone());
    EXPECT_EQ(second->Item(0), first->Item(0));
    first->Clear();
    EXPECT_EQ(first->Count(), 0);
    ASSERT_EQ(second->Count(), 3);
    EXPECT_EQ(kuv_value_test::Text(second->Item(0)->GetName().Text()), "N");
    second->Clear();
    EXPECT_EQ(second->Count(), 0);
}

TEST(RowAreaTest, BuiltFromDescriptorsAndReadInPlace) {
    std::unique_ptr<CKuvDDA> descriptors = Descriptors();
    std::unique_ptr<CKuvRowArea> server(descriptors->BuildRowArea());
    ASSERT_EQ(server->Count(), 3);
    EXPECT_EQ(server->Item(1)->Source(), descriptors->Item(1));
    const char* texts[] = {"42", "abc", "2020-02-29"};
    for (int i = 0; i < 3; ++i) {
        CKuvValue* value = nullptr;
        ASSERT_EQ(server->Item(i)->Reference(&value), 1);
        value->SetText(texts[i], static_cast<int>(std::strlen(texts[i])));
    }

    std::unique_ptr<CKuvRowArea> client(descriptors->BuildRowArea());
    Block data(*server, false);
    ASSERT_EQ(Raised([&] { client->ReadFrom2(data.packet); }), 0);
    CKuvValue* date = nullptr;
    client->Item(2)->Reference(&date);
    EXPECT_EQ(Literal(*date), "DATE '2020-02-29'");

    // The first form carries the types too.
    std::unique_ptr<CKuvRowArea> typed(descriptors->BuildRowArea());
    Block full(*server, true);
    ASSERT_EQ(Raised([&] { typed->ReadFrom(full.packet); }), 0);
    CKuvValue* text = nullptr;
    typed->Item(1)->Reference(&text);
    EXPECT_EQ(Literal(*text), "'abc'");
    EXPECT_EQ(kuv_value_test::TypeName(*text), "CHARACTER(8)");

    Reading mismatch(Longs({{0, 2}}));
    EXPECT_EQ(Raised([&] { client->ReadFrom2(mismatch.packet); }), kKuvErrInternal);
    CKuvRowArea empty;
    Reading anything(Longs({{0, 2}}));
    EXPECT_EQ(empty.ReadFrom2(anything.packet), 1);
    EXPECT_EQ(Block(empty, false).bytes.size(), 0u);
}

// A value area of two parameters typed INTEGER and DATE, as PREPARE builds it.
std::unique_ptr<CKuvValueArea> Parameters() {
    auto area = std::make_unique<CKuvValueArea>(2);
    CKuvInteger integer;
    CKuvDate date;
    area->Item(0)->SetName(CKuvIdentifier("A"));
    area->Item(0)->SetValue(&integer);
    area->Item(1)->SetValue(&date);
    area->Item(1)->SetMode(2);
    return area;
}

TEST(ValueAreaTest, DescribedFormRoundTrip) {
    std::unique_ptr<CKuvValueArea> written = Parameters();
    written->SetMode(1);
    Block block(*written, true);
    CKuvValueArea read;
    ASSERT_EQ(Raised([&] { read.ReadFrom(block.packet); }), 0);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Item(0)->Value()->GetTypeCode(), kKuvTypeInteger);
    EXPECT_EQ(read.Item(1)->Mode(), 2);

    Reading none(Longs({{0, 0}, {1, 1}}));
    ASSERT_EQ(Raised([&] { read.ReadFrom(none.packet); }), 0);
    EXPECT_EQ(Raised([&] { read.Count(); }), kKuvErrInvalidDescriptor);
    Reading too_many(Longs({{0, 1001}, {1, 1}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(too_many.packet); }), kKuvErrInternal);
    Reading no_form(Longs({{0, 2}, {2, 1}}));
    EXPECT_EQ(Raised([&] { read.ReadFrom(no_form.packet); }), kKuvErrInternal);
}

TEST(ValueAreaTest, ValueFormCarriesTheReferencedValues) {
    std::unique_ptr<CKuvValueArea> client = Parameters();
    // Without referenced values only the count and the form travel.
    EXPECT_EQ(Block(*client, true).Items(), (LongItems{{0, 2}, {1, 0}}));

    Value number = Holding(new CKuvInteger(), "7");
    Value day = Holding(new CKuvDate(), "1999-01-01");
    client->Item(0)->SetReference(number.get());
    client->Item(1)->SetReference(day.get());
    Block block(*client, true);

    std::unique_ptr<CKuvValueArea> server = Parameters();
    ASSERT_EQ(Raised([&] { server->ReadFrom(block.packet); }), 0);
    CKuvValue* value = nullptr;
    ASSERT_EQ(server->Item(1)->Reference(&value), 1);
    EXPECT_EQ(Literal(*value), "DATE '1999-01-01'");
    // A second EXECUTE replaces (and frees) the values read before.
    Block again(*client, true);
    ASSERT_EQ(Raised([&] { server->ReadFrom(again.packet); }), 0);
    server->Item(0)->Reference(&value);
    EXPECT_EQ(Literal(*value), "7");

    CKuvValueArea three(3);
    Block other(*client, true);
    EXPECT_EQ(Raised([&] { three.ReadFrom(other.packet); }), kKuvErrInternal);
    EXPECT_EQ(three.Item(0)->Reference(nullptr), 0);
    CKuvValueArea empty;
    Block to_empty(*client, true);
    EXPECT_EQ(Raised([&] { empty.ReadFrom(to_empty.packet); }), kKuvErrInvalidDescriptor);
}

TEST(ValueAreaTest, SharedBodies) {
    std::unique_ptr<CKuvValueArea> first = Parameters();
    std::unique_ptr<CKuvValueArea> second(first->Clone());
    first.reset();
    ASSERT_EQ(second->Count(), 2);
    EXPECT_EQ(second->Item(1)->Mode(), 2);
}

}  // namespace
