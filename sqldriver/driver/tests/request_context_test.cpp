// The request context: fields, the condition list and its items, and the packet form of every
// command code with its conditions, row count and areas, including replies that must fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sqldriver/driver/area_items.h"
#include "sqldriver/driver/descriptor_areas.h"
#include "sqldriver/driver/request_context.h"
#include "sqldriver/runtime/heap.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/syntax/statement_code.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/column_desc.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/packet_block.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_value_test::Holding;
using kuv_value_test::Literal;
using kuv_value_test::Longs;
using kuv_value_test::Text;
using kuv_value_test::Value;

constexpr EKuvErrorCode kDivisionByZero = 8716;  // 22012
constexpr EKuvErrorCode kTruncation = 8705;      // 22001

// A context written into a buffer of `capacity` bytes (its packed size when 0), ready to read.
struct Reply {
    std::vector<std::uint8_t> bytes;
    CKuvPacket packet;
    explicit Reply(CKuvRequestContext& context, std::size_t capacity = 0) {
        bytes.resize(capacity ? capacity : context.PackedSize());
        packet.Attach(bytes.data(), bytes.size());
        EXPECT_EQ(Raised([&] { context.WriteTo(packet); }), 0);
        packet.Attach(bytes.data(), bytes.size());
    }
};

CKuvRequestContext ReadBack(Reply& reply) {
    CKuvRequestContext read;
    EXPECT_EQ(Raised([&] { read.ReadFrom(reply.packet); }), 0);
    return read;
}

TEST(RequestContextTest, CapacitiesAndFields) {
    for (int asked : {0, 500, -3}) {
        CKuvRequestContext context;
        context.Create(asked);
        EXPECT_EQ(context.ConditionCapacity(), 100) << asked;
    }
    CKuvRequestContext none;
    EXPECT_EQ(none.SetRowCount(3), 0);
    EXPECT_EQ(none.RowCount(), 0);
    EXPECT_EQ(none.SetDynamicText(CKuvUcStr("x")), 0);
    EXPECT_EQ(Raised([&] { none.SetDriverId(CKuvUcStr("x")); }), kKuvErrInvalidDescriptor);
    EXPECT_EQ(Raised([&] { none.CreateDescArea(1); }), kKuvErrInvalidDescriptor);
    EXPECT_EQ(Raised([&] { none.BuildRowArea(); }), kKuvErrInternal);
    EXPECT_EQ(none.AddCondition(8716), 0);

    CKuvRequestContext context;
    context.Create(10);
    std::uint32_t mask = 0;
    context.Capabilities(&mask);
    EXPECT_EQ(mask, 0xFFFFFFFFu);
    CKuvUcStr text("stale");
    context.DynamicText(&text);
    EXPECT_EQ(text.Length(), 0);
    EXPECT_EQ(Raised([&] { context.DynamicText(nullptr); }), kKuvErrInvalidArguments);
    EXPECT_EQ(Raised([&] { context.DescAreaCount(); }), kKuvErrInvalidDescriptor);
    EXPECT_EQ(Raised([&] { context.RowArea(0); }), kKuvErrInvalidDescriptor);
    int backend = 0;
    context.SetBackendData(&backend);
    EXPECT_EQ(context.BackendData(), &backend);

    // A copy shares the body; a clone copies the fields but not the conditions.
    context.SetRowCount(5);
    context.AddCondition(kDivisionByZero);
    CKuvRequestContext shared(context);
    shared.SetRowCount(6);
    EXPECT_EQ(context.RowCount(), 6);
    std::unique_ptr<CKuvRequestContext> clone(context.Clone());
    EXPECT_EQ(clone->RowCount(), 6);
    EXPECT_EQ(clone->BackendData(), &backend);
    EXPECT_EQ(clone->ConditionCount(), 0);
    EXPECT_EQ(clone->ConditionCapacity(), 10);
}

// The parser names the value area's items through the runtime's base: each item takes its
// parameter's name; an item outside the area, or a context without one, is refused.
TEST(RequestContextTest, ValueAreaItemsAreNamedThroughTheBase) {
    CKuvRequestContext context;
    context.Create(10);
    CKuvRequestContextBase& base = context;
    EXPECT_EQ(Raised([&] { base.SetValueAreaName(0, CKuvIdentifier("?")); }),
              kKuvErrInvalidDescriptor);
    base.CreateValueArea(2);
    EXPECT_EQ(base.SetValueAreaName(0, CKuvIdentifier("?")), 1);
    EXPECT_EQ(base.SetValueAreaName(1, CKuvIdentifier("RATE")), 1);
    EXPECT_EQ(Text(context.ValueAreaItem(0)->Name().Text()), "?");
    EXPECT_EQ(Text(context.ValueAreaItem(1)->Name().Text()), "RATE");
    EXPECT_NE(Raised([&] { base.SetValueAreaName(2, CKuvIdentifier("X")); }), 0);

    CKuvRequestContextBase bare;
    bare.Create(10);
    EXPECT_EQ(Raised([&] { bare.SetValueAreaName(0, CKuvIdentifier("?")); }),
              kKuvErrInvalidDescriptor);
}

TEST(RequestContextTest, ABodyThatCannotBeHadLeavesNoConditionArrayBehind) {
    // No new pages; the heap is filled up but for one hole that takes exactly the condition
    // array of capacity 100, so that the body after it cannot be had.
    static const KuvHeapPages refused = {[](std::size_t) -> void* { return nullptr; },
                                         [](void* pages) { std::free(pages); }};
    const std::uint32_t array = (kKuvMaxConditionCapacity + 1) * sizeof(KuvCondition);
    KuvTry([] {});  // the thread's frame stack exists before the heap is full
    KuvSetHeapPages(&refused);
    std::vector<void*> held;
    auto fill = [&](std::uint32_t size) {
        void* block = nullptr;
        while (KuvTry([&] { block = KuvMemAlloc(size); })) held.push_back(block);
    };
    fill(array);
    fill(8);
    // A search goes on from the last block taken: after a free it starts at the first chunk
    // again, so the small blocks also fill the holes the large ones passed by.
    ASSERT_GE(held.size(), 2u);
    KuvMemFree(held.back());
    held.pop_back();
    fill(8);
    KuvMemFree(held.front());
    held.erase(held.begin());
    const std::int32_t blocks = KuvMemBlockCount();
    CKuvRequestContext context;
    EXPECT_EQ(Raised([&] { context.Create(100); }), kKuvErrInsufficientMemory);
    EXPECT_EQ(KuvMemBlockCount(), blocks);
    KuvSetHeapPages(nullptr);
    for (void* block : held) KuvMemFree(block);
}

TEST(RequestContextTest, FullListKeepsTheNewestAndSetsTheMoreFlag) {
    CKuvRequestContext context;
    context.Create(10);
    EXPECT_EQ(context.AddCondition(0), 0);
    EXPECT_EQ(context.ConditionCount(), 0);
    for (int i = 0; i < 12; ++i) context.AddCondition(40000 + i);
    EXPECT_EQ(context.ConditionCount(), 10);
    EXPECT_EQ(context.MoreConditions(), 1);
    EXPECT_EQ(context.ConditionCode(0), 40011);
    EXPECT_EQ(context.ConditionCode(9), 40002);
    EXPECT_EQ(context.ConditionCode(10), -1);
    EXPECT_EQ(context.ConditionMessage(10), nullptr);
    EXPECT_STREQ(context.ConditionState(10), "");

    Reply reply(context);
    CKuvPacket scan;
    scan.Attach(reply.bytes.data(), reply.bytes.size());
    std::int32_t value = 0;
    ASSERT_EQ(scan.Find(19), 1);
    scan.GetLong(&value);
    EXPECT_EQ(value, 10);
    ASSERT_EQ(scan.Find(18), 1);
    scan.GetLong(&value);
    EXPECT_EQ(value, 1);
    CKuvRequestContext read = ReadBack(reply);
    EXPECT_EQ(read.ConditionCount(), 10);
    EXPECT_EQ(read.MoreConditions(), 1);
    EXPECT_EQ(read.ConditionCode(9), 40002);

    context.ClearConditions();
    Reply quiet(context);
    EXPECT_EQ(quiet.packet.Find(100), 0);
}

TEST(RequestContextTest, ConditionItems) {
    CKuvRequestContext context;
    context.Create(10);
    context.SetConditionCode(kDivisionByZero);
    EXPECT_EQ(context.AddConditionItem(31, u"T\tONE"), 1);
    EXPECT_EQ(context.AddConditionItem(31, u"TWO"), 1);  // the first stays
    EXPECT_EQ(context.AddConditionItem(20, u"x"), 0);
    EXPECT_EQ(context.AddConditionItem(1024, u"user"), 1);
    context.CommitCondition();

    CKuvUcStr item;
    EXPECT_EQ(context.GetConditionItem(0, 31, &item), 1);
    EXPECT_EQ(Text(item), "T ONE");
    EXPECT_EQ(context.GetConditionItem(0, 21, &item), 1);
    EXPECT_EQ(Text(item), "22012");
    EXPECT_EQ(context.GetConditionItem(0, 22, &item), 1);
    EXPECT_EQ(Text(item), "ISO 9075");
    EXPECT_EQ(context.GetConditionItem(0, 1024, &item), 0);  // user items are not read here
    EXPECT_EQ(context.GetConditionItem(0, 24, &item), 0);
    context.SetDriverId(CKuvUcStr("KUV-DRIVER"));
    EXPECT_EQ(context.GetConditionItem(0, 24, &item), 1);
    EXPECT_EQ(Text(item), "KUV-DRIVER");
    EXPECT_EQ(context.GetConditionItem(1, 24, &item), 0);
    long number = 0;
    EXPECT_EQ(context.GetConditionNumber(0, 2, &number), 1);
    EXPECT_EQ(number, static_cast<long>(std::string("division by zero").size()));
    EXPECT_EQ(context.GetConditionNumber(0, 24, &number), 0);
    EXPECT_EQ(context.GetConditionNumber(0, 1, nullptr), 0);

    // The other context's conditions, appended to this one and to itself.
    CKuvRequestContext other;
    other.Create(3);
    other.SetConditionCode(kTruncation);
    other.SetConditionState("01004");
    other.CommitCondition();
    other.AppendConditions(context);
    other.AppendConditions(other);
    EXPECT_EQ(other.ConditionCount(), 3);
    EXPECT_EQ(other.MoreConditions(), 1);
    EXPECT_EQ(other.ConditionCode(0), kDivisionByZero);
    EXPECT_EQ(other.ConditionCode(1), kTruncation);
    EXPECT_STREQ(other.ConditionState(1), "01004");
    EXPECT_EQ(other.GetConditionItem(0, 31, &item), 1);
    EXPECT_EQ(Text(item), "T ONE");
}

TEST(RequestContextTest, RaisesRecordIntoTheCurrentContext) {
    CKuvRequestContext context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    EXPECT_EQ(Raised([] { KuvRaiseError(kDivisionByZero); }), kDivisionByZero);
    KuvWarn(kTruncation);
    EXPECT_EQ(Raised([] { KuvCurrentContext()->CreateDescArea(2); }), 0);
    EXPECT_EQ(KuvCurrentContext()->DescAreaCount(), 2);
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    EXPECT_EQ(context.ConditionCount(), 2);
    EXPECT_EQ(context.ConditionCode(0), kTruncation);
    EXPECT_STREQ(context.ConditionState(1), "22012");
}

// The server side of a prepared statement: a descriptor area of INTEGER, CHARACTER(6) and DATE,
// a value area of an INTEGER and a DATE parameter (with values), and a fetched row.
class ServerContext {
  public:
    ServerContext() {
        context.Create(50);
        context.SetRowCount(17);
        context.SetDynamicText(CKuvUcStr("SELECT * FROM T"));
        context.SetDriverId(CKuvUcStr("KUV-TEST"));
        context.SetCapabilities(0x00200000);
        context.SetConditionCode(kTruncation);
        context.AddConditionItem(32, u"C1");
        context.CommitCondition();
        context.AddCondition(kDivisionByZero);

        CKuvInteger integer;
        CKuvCharString chars(6);
        CKuvDate date;
        context.CreateDescArea(3);
        context.DescAreaItem(0)->Init(CKuvIdentifier("N"), &integer);
        context.DescAreaItem(1)->Init(CKuvIdentifier("S"), &chars);
        context.DescAreaItem(2)->Init(CKuvIdentifier("D"), &date);
        context.CreateValueArea(2);
        context.ValueAreaItem(0)->SetName(CKuvIdentifier("P"));
        context.ValueAreaItem(0)->SetValue(&integer);
        context.ValueAreaItem(1)->SetValue(&date);
        context.ValueAreaItem(0)->SetReference(number.get());
        context.ValueAreaItem(1)->SetReference(day.get());
        context.BuildRowArea();
        const char* row[] = {"5", "xyz", "2024-02-29"};
        for (int i = 0; i < 3; ++i) {
            CKuvValue* value = nullptr;
            context.RowArea(i)->Reference(&value);
            value->SetText(row[i], static_cast<int>(std::strlen(row[i])));
        }
    }

    // The context as a reply to `command` on a statement with code `statement`.
    CKuvRequestContext& For(std::int32_t command, std::int32_t statement) {
        context.SetCommandCode(command);
        context.SetStatementCode(statement);
        return context;
    }

    Value number = Holding(new CKuvInteger(), "-3");
    Value day = Holding(new CKuvDate(), "1980-06-01");
    CKuvRequestContext context;
};

// A client context that has read the reply to PREPARE of a cursor's query.
CKuvRequestContext PreparedClient() {
    static const std::vector<std::uint8_t> prepare = [] {
        ServerContext server;
        return Reply(server.For(kKuvCommandPrepare, kKuvStatementCursorSpec)).bytes;
    }();
    std::vector<std::uint8_t> bytes = prepare;
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    CKuvRequestContext client;
    client.Create(10);
    EXPECT_EQ(Raised([&] { client.ReadFrom(packet); }), 0);
    return client;
}

struct CommandCase {
    std::int32_t command, statement;
    bool identified;   // tags 7 and 8
    bool descriptors;  // tag 10
    int values;        // tag 11 in form 1 or 0, or -1
    bool row;          // tag 12
};

TEST(RequestContextTest, EveryCommandCodeRoundTrips) {
    const CommandCase cases[] = {
        {kKuvCommandNone, 0, false, false, -1, false},
        {kKuvCommandAllocateCursor, kKuvStatementCursorSpec, true, true, 1, false},
        {kKuvCommandAllocateCursor, 5, true, false, -1, false},
        {kKuvCommandClose, 0, false, false, -1, false},
        {kKuvCommandConnect, 0, true, false, -1, false},
        {kKuvCommandDeallocatePrepare, 0, false, false, -1, false},
        {kKuvCommandDisconnect, 0, false, false, -1, false},
        {kKuvCommandExecuteImmediate, 0, false, false, -1, false},
        {kKuvCommandExecute, 0, false, false, 0, false},
        {kKuvCommandExecute, kKuvStatementSelectInto, false, false, -1, true},
        {kKuvCommandFetch, kKuvStatementCursorSpec, false, false, -1, true},
        {kKuvCommandFetch, 0, false, false, -1, false},
        {kKuvCommandOpen, 0, false, false, 0, false},
        {kKuvCommandPrepare, kKuvStatementCursorSpec, true, true, 1, false},
        {kKuvCommandPrepare, kKuvStatementSelectInto, true, true, 1, false},
        {kKuvCommandPrepare, 30, true, false, 1, false},
        {kKuvCommandPrepare, 0, true, false, -1, false},
    };
    for (const CommandCase& c : cases) {
        const std::string what = std::to_string(c.command) + "/" + std::to_string(c.statement);
        ServerContext server;
        Reply reply(server.For(c.command, c.statement));

        // Values and rows are read into what PREPARE built; the rest into a fresh context, which
        // shows what the reply left out.
        const bool prepared = c.values == 0 || c.row;
        CKuvRequestContext client = prepared ? PreparedClient() : CKuvRequestContext();
        ASSERT_EQ(Raised([&] { client.ReadFrom(reply.packet); }), 0) << what;
        // An absent tag keeps the field: PREPARE left statement code 18.
        EXPECT_EQ(client.StatementCode(), c.statement || !prepared ? c.statement : 18) << what;
        if (!prepared) {
            CKuvUcStr id;
            client.DriverId(&id);
            EXPECT_EQ(id.Length() > 0, c.identified) << what;
            std::uint32_t mask = 0;
            client.Capabilities(&mask);
            EXPECT_EQ(mask, c.identified ? 0x00200000u : 0xFFFFFFFFu) << what;
            EXPECT_EQ(client.GetDescArea() != nullptr, c.descriptors) << what;
            EXPECT_EQ(client.GetValueArea() != nullptr, c.values == 1) << what;
        }
        EXPECT_EQ(client.GetRowArea() != nullptr, c.row) << what;
        if (c.row) {
            EXPECT_EQ(client.ValueAreaItem(0)->Reference(nullptr), 0) << what;
        }
        EXPECT_EQ(client.CommandCode(), 0) << what;  // never sent
        EXPECT_EQ(client.RowCount(), 17) << what;
        CKuvUcStr text;
        client.DynamicText(&text);
        EXPECT_EQ(Text(text), "SELECT * FROM T") << what;
        ASSERT_EQ(client.ConditionCount(), 2) << what;
        EXPECT_EQ(client.ConditionCode(0), kDivisionByZero) << what;
        EXPECT_STREQ(client.ConditionState(1), "22001") << what;
        EXPECT_EQ(Text(*client.ConditionMessage(0)), "division by zero") << what;
        EXPECT_EQ(client.GetConditionItem(1, 32, &text), 1) << what;
        EXPECT_EQ(Text(text), "C1") << what;
        if (c.identified) {
            client.DriverId(&text);
            EXPECT_EQ(Text(text), "KUV-TEST") << what;
            std::uint32_t mask = 0;
            client.Capabilities(&mask);
            EXPECT_EQ(mask, 0x00200000u) << what;
        }
        if (c.descriptors) {
            ASSERT_EQ(client.DescAreaCount(), 3) << what;
            EXPECT_EQ(kuv_value_test::TypeName(*client.DescAreaItem(1)->GetType()), "CHARACTER(6)");
        }
        if (c.values == 1) {
            ASSERT_EQ(client.ValueAreaCount(), 2) << what;
            EXPECT_EQ(Text(client.ValueAreaItem(0)->Name().Text()), "P") << what;
            EXPECT_EQ(client.ValueAreaItem(1)->Value()->GetDatetimeCode(), kKuvDate) << what;
        }
        if (c.values == 0) {
            CKuvValue* value = nullptr;
            ASSERT_EQ(client.ValueAreaItem(1)->Reference(&value), 1) << what;
            EXPECT_EQ(Literal(*value), "DATE '1980-06-01'") << what;
        }
        if (c.row) {
            ASSERT_EQ(client.RowAreaCount(), 3) << what;
            CKuvValue* value = nullptr;
            client.RowArea(2)->Reference(&value);
            EXPECT_EQ(Literal(*value), "DATE '2024-02-29'") << what;
            client.RowArea(1)->Reference(&value);
            EXPECT_EQ(Literal(*value), "'xyz'") << what;
        }
    }
}

TEST(RequestContextTest, ConditionsLeftOutSoThatTheReplyFits) {
    CKuvRequestContext context;
    context.Create(50);
    context.SetRowCount(4);
    for (int i = 0; i < 50; ++i) context.AddCondition(40000 + i);
    const std::size_t full = context.PackedSize();
    Reply fitted(context, full / 2);
    CKuvRequestContext read = ReadBack(fitted);
    EXPECT_EQ(read.RowCount(), 4);
    EXPECT_GT(read.ConditionCount(), 0);
    EXPECT_LT(read.ConditionCount(), 50);
    EXPECT_EQ(read.MoreConditions(), 1);
    EXPECT_EQ(read.ConditionCode(0), 40049);  // the newest are kept

    // Even without conditions it does not fit: the packet refuses, nothing is written past it.
    std::vector<std::uint8_t> tiny(12);
    CKuvPacket packet;
    packet.Attach(tiny.data(), tiny.size());
    EXPECT_EQ(Raised([&] { context.WriteTo(packet); }), kKuvErrInternal);
}

TEST(RequestContextTest, MalformedBlocks) {
    using kuv_value_test::LongItems;
    struct Case {
        LongItems items;
        EKuvErrorCode raised;
    };
    const Case cases[] = {
        {{{0, 256}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{1, 3}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{0, 257}, {100, 0}, {0, 8716}, {kKuvPacketEnd, 0}}, kKuvErrInternal},  // no count
        {{{0, 257}, {100, 0}, {19, 0}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{0, 257}, {100, 0}, {19, 101}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        {{{0, 257}, {11, 0}, {0, 2}, {1, 0}, {kKuvPacketEnd, 0}}, kKuvErrInvalidDescriptor},
        {{{0, 257}, {12, 0}, {0, 1}, {kKuvPacketEnd, 0}}, kKuvErrInvalidDescriptor},
        {{{0, 257}, {10, 0}, {0, 5000}, {kKuvPacketEnd, 0}}, kKuvErrInternal},
        // More conditions than the count: the oldest are dropped, within the array.
        {{{0, 257},
          {100, 0},
          {19, 1},
          {0, 8716},
          {kKuvPacketEnd, 0},
          {0, 8705},
          {kKuvPacketEnd, 0},
          {kKuvPacketEnd, 0},
          {2, 9},
          {kKuvPacketEnd, 0}},
         0},
    };
    for (const Case& c : cases) {
        auto bytes = Longs(c.items);
        CKuvPacket packet;
        packet.Attach(bytes.data(), bytes.size());
        CKuvRequestContext context;
        EXPECT_EQ(Raised([&] { context.ReadFrom(packet); }), c.raised) << c.items.size();
        if (c.raised == 0) {
            EXPECT_EQ(context.ConditionCount(), 1);
            EXPECT_EQ(context.ConditionCode(0), 8705);
            EXPECT_EQ(context.MoreConditions(), 1);
            EXPECT_EQ(context.RowCount(), 9);
        }
    }
}

}  // namespace

namespace {

// Every truncation and every byte replaced by a few values: reading a corrupted reply raises or
// succeeds, and never reads or writes outside the buffer (the sanitizers watch).
TEST(RequestContextTest, CorruptedRepliesAreRefusedCleanly) {
    struct Kind {
        std::int32_t command, statement;
        bool prepared;  // read into a client that has read PREPARE (values and rows)
    };
    for (const Kind kind : {Kind{kKuvCommandPrepare, kKuvStatementCursorSpec, false},
                            Kind{kKuvCommandFetch, kKuvStatementCursorSpec, true},
                            Kind{kKuvCommandExecute, 0, true}}) {
        ServerContext server;
        Reply reply(server.For(kind.command, kind.statement));
        const std::vector<std::uint8_t> good = reply.bytes;
        auto read = [&](std::vector<std::uint8_t> bytes) {
            CKuvPacket packet;
            packet.Attach(bytes.data(), bytes.size());
            CKuvRequestContext client = kind.prepared ? PreparedClient() : CKuvRequestContext();
            const EKuvErrorCode raised = Raised([&] { client.ReadFrom(packet); });
            EXPECT_TRUE(raised == 0 || raised == kKuvErrInternal ||
                        raised == kKuvErrInvalidDescriptor || raised == kKuvErrInvalidArguments ||
                        raised == kKuvErrIndexOutOfRange)
                << raised;
        };
        for (std::size_t n = 0; n < good.size(); ++n) {
            read(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
        }
        for (std::size_t at = 8; at < good.size(); ++at) {
            for (std::uint8_t byte : {0x00, 0x01, 0x0B, 0x7F, 0xFF}) {
                std::vector<std::uint8_t> bytes = good;
                bytes[at] = byte;
                read(bytes);
            }
        }
    }
}

}  // namespace
