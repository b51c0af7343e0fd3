// Reading values from packets that arrive from outside: character-value blocks that break the
// value's own limits, and a corpus of every truncation and corruption of every class's blocks,
// read into fresh values and in place. A refused read leaves a NULL value of the type held
// before, on which every getter is safe.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/endian.h"
#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/ucstr.h"
#include "sqldriver/types/bit_string.h"
#include "sqldriver/types/char_string.h"
#include "sqldriver/types/date.h"
#include "sqldriver/types/day_time_interval.h"
#include "sqldriver/types/named_binary.h"
#include "sqldriver/types/number_operators.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/tests/value_maker.h"
#include "sqldriver/types/time_value.h"
#include "sqldriver/types/timestamp.h"
#include "sqldriver/types/year_month_interval.h"

namespace {

using kuv_string_test::Conditions;
using kuv_string_test::Native;
using kuv_string_test::Seen;
using kuv_value_test::Value;

// A packet under construction: items put through `put`, closed by the end item holding 1.
std::vector<std::uint8_t> PacketOf(const std::function<void(CKuvPacket&)>& put) {
    CKuvPacket sizing;
    put(sizing);
    sizing.PutLong(kKuvPacketEnd, 1);
    std::vector<std::uint8_t> bytes(sizing.Size());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    put(packet);
    packet.PutLong(kKuvPacketEnd, 1);
    return bytes;
}

// Calls every getter of `value` with buffers sized as the value says; under the sanitizers an
// overrun or an unbounded growth shows here.
void UseEveryGetter(const CKuvValue& value) {
    CKuvUcStr text;
    value.GetString(text);
    value.GetLiteral(text);
    value.GetTypeName(text);
    char buffer[300];
    value.GetText(buffer, sizeof buffer);
    const int size = value.GetBinarySize();
    ASSERT_GE(size, 0);
    ASSERT_LE(size, 1 << 16);
    std::vector<std::uint8_t> binary(static_cast<std::size_t>(size) + 1);
    value.GetBinary(binary.data(), 0, size);
    value.GetDisplayLength();
    std::int16_t s = 0;
    std::int32_t l = 0;
    double d = 0;
    Raised([&] { value.GetShort(&s); });
    Raised([&] { value.GetLong(&l); });
    Raised([&] { value.GetDouble(&d); });
}

// The read of `bytes` into `value` by the full or the short form: the code it raised.
EKuvErrorCode Read(CKuvValue& value, std::vector<std::uint8_t> bytes, bool full) {
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    return Raised([&] { full ? value.ReadFrom(packet) : value.ReadFrom2(packet); });
}

std::string Repeated(std::size_t count) {
    return std::string(count, 'n');
}

TEST(PacketReadTest, CharacterBlocksBeyondTheValuesLimitsAreRefused) {
    Conditions conditions;
    struct Case {
        const char* what;
        std::function<void(CKuvPacket&)> put;
        EKuvErrorCode code;
    };
    const auto text = [](int length) { return CKuvUcStr(Repeated(length).c_str()); };
    // A text of `length` units with the declared and actual lengths.
    const auto sized = [&](int length, int declared, int actual) {
        return [=](CKuvPacket& p) {
            p.PutUcStr(0, text(length));
            p.PutLong(2, declared);
            p.PutLong(4, actual);
        };
    };
    const auto named = [&](std::uint16_t id, std::size_t length) {
        return [=](CKuvPacket& p) {
            p.PutUcStr(0, CKuvUcStr("ab"));
            p.PutLong(4, 2);
            p.PutUcStr(id, CKuvUcStr(Repeated(length).c_str()));
        };
    };
    const Case cases[] = {
        {"text exactly at the declared length", sized(4, 4, 4), 0},
        {"text one over the declared length", sized(5, 4, 5), 40972},
        {"text longer than the actual length", sized(3, 4, 2), 40972},
        {"text of 300 units under the default lengths",
         [&](CKuvPacket& p) { p.PutUcStr(0, text(300)); }, 40972},
        {"actual length 0 with no text", [](CKuvPacket& p) { p.PutLong(4, 0); }, 0},
        {"actual length 256",
         [](CKuvPacket& p) {
             p.PutShort(1, 1);
             p.PutLong(2, 256);
             p.PutLong(4, 256);
         },
         0},
        {"actual length 257", [](CKuvPacket& p) { p.PutLong(4, 257); }, 40972},
        {"actual length -1", [](CKuvPacket& p) { p.PutLong(4, -1); }, 40972},
        {"set name of 255 characters", named(5, 255), 40972},
        {"set name of 256 characters", named(5, 256), 40972},
        {"collation name of 300 characters", named(6, 300), 40972},
        {"a value cut short inside an item", [](CKuvPacket& p) { p.PutShort(4, 7); }, 40972},
    };
    for (const Case& c : cases) {
        for (const bool full : {true, false}) {
            CKuvCharString value(6);
            value.SetVarying();
            value.SetText("held", 4);
            EXPECT_EQ(Read(value, PacketOf(c.put), full), c.code) << c.what;
            if (c.code != 0) {
                EXPECT_TRUE(value.IsNull()) << c.what;
                EXPECT_EQ(value.GetLength(), 6) << c.what;
                EXPECT_TRUE(value.IsVarying()) << c.what;
                EXPECT_EQ(value.GetActualLength(), 6) << c.what;
                EXPECT_EQ(value.GetBinarySize(), 14) << c.what;
            }
            UseEveryGetter(value);
        }
    }
    conditions.Take();
}

TEST(PacketReadTest, NativeTextIsAlwaysTerminatedWithinItsBuffer) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(CKuvUcStr("abcdefghij").ToNative(buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(CKuvUcStr("abc").ToNative(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
}

// A class's value holding a sample, the first one a fresh value to read into.
struct Sample {
    const char* what;
    std::function<Value()> make;
};

std::vector<Sample> Samples() {
    using kuv_value_test::Of;
    using kuv_value_test::VaryingOf;
    const auto named_binary = [] {
        auto* value = new CKuvNamedBinary;
        const std::uint8_t data[5] = {1, 2, 3, 4, 5};
        value->SetName(CKuvUcStr("shape"));
        value->SetCode(7);
        value->SetBlock(sizeof data, data);
        return Value(value);
    };
    return {
        {"SMALLINT", Of<CKuvSmallint>("-12")},
        {"INTEGER", Of<CKuvInteger>("123456")},
        {"NUMERIC", Of<CKuvNumeric>("12.5", 10, 2)},
        {"DECIMAL", Of<CKuvDecimal>("-1.25", 7, 3)},
        {"FLOAT", Of<CKuvFloat>("1.5", 20)},
        {"REAL", Of<CKuvReal>("2.5")},
        {"DOUBLE PRECISION", Of<CKuvDouble>("-3.75")},
        {"CHARACTER", Of<CKuvCharString>("abc", 8u)},
        {"CHARACTER VARYING", VaryingOf(12, "it's ")},
        {"BIT", [] { return Value(new CKuvBitString(kuv_string_test::Bits("1011001"))); }},
        {"BIT VARYING",
         [] { return Value(new CKuvBitString(kuv_string_test::Bits("10110011101", 16, true))); }},
        {"DATE", Of<CKuvDate>("2000-02-29")},
        {"TIME", Of<CKuvTime>("23:59:58.25", 2)},
        {"TIME WITH TIME ZONE", kuv_value_test::ZonedTimeOf("12:30:00+02:00", 0)},
        {"TIMESTAMP", Of<CKuvTimestamp>("1999-12-31 23:59:59.5", 1)},
        {"INTERVAL DAY TO SECOND", Of<CKuvDayTimeInterval>("-3 04:05:06.5", kKuvDayToSecond, 2, 1)},
        {"INTERVAL YEAR TO MONTH", Of<CKuvYearMonthInterval>("12-3", kKuvYearToMonth, 2)},
        {"named binary", named_binary},
    };
}

// The value's block in the full or the short form.
std::vector<std::uint8_t> BlockOf(CKuvValue& value, bool full) {
    std::vector<std::uint8_t> bytes(full ? value.PackedSize() : value.PackedSize2());
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    full ? value.WriteTo(packet) : value.WriteTo2(packet);
    return bytes;
}

// Every prefix of `block` (with its total length cut to match, and left as written) and every
// byte of it changed in three ways.
std::vector<std::vector<std::uint8_t>> Corpus(const std::vector<std::uint8_t>& block) {
    std::vector<std::vector<std::uint8_t>> corpus;
    for (std::size_t length = 0; length < block.size(); ++length) {
        std::vector<std::uint8_t> cut(block.begin(), block.begin() + length);
        corpus.push_back(cut);
        if (length >= kKuvPacketHeaderSize) {
            platform::store_le32(cut.data() + 4, static_cast<std::uint32_t>(length));
            corpus.push_back(cut);
        }
    }
    for (std::size_t i = 0; i < block.size(); ++i) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> changed = block;
            changed[i] ^= flip;
            corpus.push_back(changed);
        }
    }
    return corpus;
}

TEST(PacketReadTest, EveryTruncationAndCorruptionOfEveryClassReadsSafely) {
    Conditions conditions;
    for (const Sample& sample : Samples()) {
        for (const bool full : {true, false}) {
            const Value written = sample.make();
            for (const auto& bytes : Corpus(BlockOf(*written, full))) {
                // Read into a value that holds data, as a row area's item is read in place.
                const Value value = sample.make();
                if (Read(*value, bytes, full) != 0) {
                    EXPECT_TRUE(value->IsNull()) << sample.what;
                    EXPECT_EQ(kuv_value_test::TypeName(*value), kuv_value_test::TypeName(*written))
                        << sample.what;
                }
                UseEveryGetter(*value);
            }
        }
        conditions.Take();
    }
}

}  // namespace
