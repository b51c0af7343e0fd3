// The typed packet: the exact bytes of the wire layout, read back by a decoder written here
// from the item table, the sizing pass, and truncated and corrupted packets.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An independent reader of the layout: id, type, [length], value for each item.
struct Item {
    std::uint16_t id, type;
    Bytes value;
};

std::vector<Item> decode(const Bytes& packet) {
    auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>(packet[at] | packet[at + 1] << 8);
    };
    const std::uint32_t total = packet[4] | packet[5] << 8 | packet[6] << 16 | packet[7] << 24;
    std::vector<Item> items;
    for (std::size_t at = 8; at < total;) {
        Item item{u16(at), u16(at + 2), {}};
        at += 4;
        std::size_t length = 0;
        switch (item.type) {
            case 1:
            case 2:
                length = 1;
                break;
            case 3:
            case 4:
                length = 2;
                break;
            case 5:
            case 6:
            case 7:
            case 8:
                length = 4;
                break;
            case 9:
                length = 8;
                break;
            default:
                length = u16(at);
                at += 2;
        }
        item.value.assign(packet.begin() + at, packet.begin() + at + length);
        at += length;
        items.push_back(item);
    }
    return items;
}

Bytes written(const std::function<void(CKuvPacket&)>& puts) {
    CKuvPacket sizing;
    puts(sizing);
    Bytes buffer(sizing.Size() + 4, 0xEE);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    puts(packet);
    EXPECT_EQ(packet.Size(), sizing.Size());
    buffer.resize(packet.Size());
    return buffer;
}

TEST(PacketTest, ExactBytes) {
    EXPECT_EQ(written([](CKuvPacket& p) { p.PutLong(3, 2); }),
              (Bytes{4, 3, 2, 1, 0x10, 0, 0, 0, 3, 0, 7, 0, 2, 0, 0, 0}));
    const Bytes strings = written([](CKuvPacket& p) {
        p.PutString(5, "ab");
        p.PutString(5, nullptr);
        p.PutUcStr(6, CKuvUcStr());
        p.PutUcStr(6, CKuvUcStr("ab"));
    });
    EXPECT_EQ(Bytes(strings.begin() + 8, strings.end()),
              (Bytes{5, 0, 10, 0, 3, 0, 'a', 'b', 0,  // PutString "ab"
                     5, 0, 10, 0, 0, 0,               // null text
                     6, 0, 12, 0, 2, 0, 0,   0,       // empty string: one zero unit
                     6, 0, 12, 0, 6, 0, 'a', 0,   'b', 0, 0, 0}));
    CKuvPacket empty;
    Bytes untouched(16, 0xEE);
    empty.Attach(untouched.data(), untouched.size());
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(untouched, Bytes(16, 0xEE));
}

TEST(PacketTest, MixedItemsReadBackByIndependentDecoder) {
    const Bytes bytes = written([](CKuvPacket& p) {
        p.PutByte(1, 0xAB);
        p.PutShort(2, -2, kKuvPacketShort2);
        p.PutPointer(3, 0xDEADBEEF);
        p.PutDouble(4, 1.5);
        p.PutBytes(5, "\x01\x02\x03", 3);
        p.PutString(6, "x", kKuvPacketString2);
        p.PutLong(0xFFFF, 0);
    });
    const std::vector<Item> items = decode(bytes);
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].value, Bytes{0xAB});
    EXPECT_EQ(items[1].type, 4);
    EXPECT_EQ(items[1].value, (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(items[2].value, (Bytes{0xEF, 0xBE, 0xAD, 0xDE}));
    double d;
    std::memcpy(&d, items[3].value.data(), 8);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(items[4].value, (Bytes{1, 2, 3}));
    EXPECT_EQ(items[5].type, 11);
    EXPECT_EQ(items[6].id, 0xFFFF);

    Bytes copy = bytes;
    CKuvPacket reader;
    reader.Attach(copy.data(), copy.size());
    EXPECT_EQ(reader.Find(4), 1);
    double read = 0;
    EXPECT_EQ(reader.GetDouble(&read), 1);
    EXPECT_EQ(read, 1.5);
    EXPECT_EQ(reader.Next(), 5);  // the item after the found one
    EXPECT_EQ(reader.Find(0x10003), 0);
    EXPECT_EQ(reader.Value(), nullptr);
    EXPECT_EQ(reader.Find(3), 1);
    std::int32_t handle = 0;
    EXPECT_EQ(reader.GetLong(&handle), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(handle), 0xDEADBEEF);
    EXPECT_EQ(reader.Find(6), 1);
    EXPECT_EQ(reader.Next(), 0xFFFF);  // the end item stays current
    EXPECT_EQ(reader.ValueLength(), 4u);
    EXPECT_EQ(reader.Next(), 0xFFFF);
    EXPECT_EQ(reader.Value(), nullptr);
}

TEST(PacketTest, UnknownTypeEndsTheScan) {
    for (std::uint16_t type : {0, 14}) {
        Bytes bytes = written([](CKuvPacket& p) { p.PutLong(1, 1); });
        bytes[10] = static_cast<std::uint8_t>(type);
        CKuvPacket reader;
        reader.Attach(bytes.data(), bytes.size());
        EXPECT_EQ(reader.Next(), 0xFFFF);
        EXPECT_EQ(reader.Value(), nullptr);
    }
}

// Reads every item with the getter its width suggests; any outcome but a clean 40972 or a
// complete read is a fault (and the sanitizers catch reads past the buffer).
EKuvErrorCode read_all(Bytes bytes) {
    CKuvPacket reader;
    reader.Attach(bytes.data(), bytes.size());
    if (KuvTry([&] {
            while (reader.Next() != 0xFFFF) {
                std::int32_t l;
                std::int16_t s;
                double d;
                CKuvUcStr text;
                reader.GetShort(&s);
                if (reader.ValueLength() >= 4) reader.GetLong(&l);
                if (reader.ValueLength() == 8) reader.GetDouble(&d);
                reader.GetUcStr(&text);
            }
        })) {
        return 0;
    }
    return KuvErrorCode();
}

TEST(PacketTest, TruncatedAndCorruptedPacketsRaiseMalformed) {
    const Bytes good = written([](CKuvPacket& p) {
        p.PutLong(1, 7);
        p.PutString(2, "hello");
        p.PutDouble(3, 2.0);
        p.PutUcStr(4, CKuvUcStr("text"));
    });
    EXPECT_EQ(read_all(good), 0);
    for (std::size_t cut = 1; cut < good.size(); ++cut) {  // 0 bytes: no buffer at all
        const Bytes truncated(good.begin(), good.begin() + cut);
        EXPECT_EQ(read_all(truncated), kKuvErrInternal) << cut;
    }
    Bytes long_string = good;
    long_string[8 + 8 + 4] = 0xFF;  // the string's length field
    EXPECT_EQ(read_all(long_string), kKuvErrInternal);
    Bytes short_total = good;
    short_total[4] = 4;
    EXPECT_EQ(read_all(short_total), kKuvErrInternal);
    Bytes byte_as_long = written([](CKuvPacket& p) { p.PutByte(1, 1); });
    CKuvPacket reader;
    reader.Attach(byte_as_long.data(), byte_as_long.size());
    reader.Next();
    std::int32_t l;
    EXPECT_FALSE(KuvTry([&] { reader.GetLong(&l); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrInternal);
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        Bytes noisy = good;
        noisy[8 + random() % (noisy.size() - 8)] = static_cast<std::uint8_t>(random());
        const EKuvErrorCode code = read_all(noisy);
        EXPECT_TRUE(code == 0 || code == kKuvErrInternal) << code;
    }
}

// Texts of every length class, at an odd offset and without their terminator, read in both
// forms; the pointer form reuses the target's own body but never one it shares.
TEST(PacketTest, TextsReadBackInBothForms) {
    std::u16string long_text(300, u'x');
    long_text[299] = u'\u20AC';
    for (const std::u16string& text : {std::u16string(), std::u16string(u"a\u00E9"), long_text}) {
        const Bytes bytes = written([&](CKuvPacket& p) {
            p.PutByte(1, 0);  // puts the text at an odd offset
            p.PutUcStr(2, CKuvUcStr(text.c_str()));
        });
        Bytes copy = bytes;
        CKuvPacket reader;
        reader.Attach(copy.data(), copy.size());
        ASSERT_EQ(reader.Find(2), 1);
        EXPECT_EQ(reader.GetUcStr().Compare(text.c_str()), 0);
        CKuvUcStr into("an earlier text that is long enough");
        EXPECT_EQ(reader.GetUcStr(&into), 1);
        EXPECT_EQ(into.Compare(text.c_str()), 0);
    }

    // A value without its 0 unit, and an odd byte at its end: the whole units count.
    Bytes bytes = written([](CKuvPacket& p) { p.PutBytes(1, "a\0b\0c", 5); });
    CKuvPacket reader;
    reader.Attach(bytes.data(), bytes.size());
    reader.Next();
    EXPECT_EQ(reader.GetUcStr().Compare(u"ab"), 0);

    Bytes short_text = written([](CKuvPacket& p) { p.PutUcStr(1, CKuvUcStr("new")); });
    reader.Attach(short_text.data(), short_text.size());
    reader.Next();
    CKuvUcStr own("a longer old text");
    const char16_t* own_body = own.Data();
    reader.GetUcStr(&own);
    EXPECT_EQ(own.Data(), own_body);
    EXPECT_EQ(own.Compare(u"new"), 0);
    CKuvUcStr shared("a longer old text");
    const CKuvUcStr sharer(shared);
    reader.GetUcStr(&shared);
    EXPECT_EQ(shared.Compare(u"new"), 0);
    EXPECT_EQ(sharer.Compare(u"a longer old text"), 0);
}

// Text read into a string: the units up to their 0 or the value's end, short and longer than
// a row's text; a string that shares its text with another leaves the other's alone.
TEST(PacketTest, TextReadIntoAStringKeepsTheTextItShared) {
    const std::u16string long_text(300, u'x');
    Bytes long_value;
    for (std::size_t i = 0; i < long_text.size(); ++i)
        long_value.insert(long_value.end(), {'x', 0});
    struct Case {
        Bytes value;
        std::u16string text;
    };
    const std::vector<Case> all = {
        {{'a', 0, 'b', 0, 0, 0}, u"ab"},
        {{'a', 0, 0, 0, 'b', 0}, u"a"},  // up to the 0
        {{'a', 0, 'b', 0, 'c'}, u"ab"},  // an odd last byte is no unit
        {{0xAC, 0x20}, u"\u20AC"},       // unterminated
        {{}, u""},
        {Bytes(600, 0), u""},  // a 0 at once
        {long_value, long_text},
    };
    for (const Case& c : all) {
        Bytes copy = written([&](CKuvPacket& p) {
            p.PutBytes(1, c.value.data(), static_cast<std::uint32_t>(c.value.size()));
        });
        CKuvPacket reader;
        reader.Attach(copy.data(), copy.size());
        ASSERT_EQ(reader.Next(), 1);
        CKuvUcStr into(u"an earlier text, longer than most");
        const CKuvUcStr sharer(into);
        EXPECT_EQ(reader.GetUcStr(&into), 1);
        EXPECT_EQ(std::u16string(into.Data(), into.Length()), c.text);
        EXPECT_EQ(std::u16string(sharer.Data()), u"an earlier text, longer than most");
        EXPECT_EQ(reader.GetUcStr(&into), 1);  // again, into its own buffer
        EXPECT_EQ(std::u16string(into.Data(), into.Length()), c.text);
        EXPECT_EQ(std::u16string(reader.GetUcStr().Data()), c.text);
    }
}

TEST(PacketTest, RootObjectWritesNothingAndReadsNothing) {
    CKuvObject object;
    EXPECT_EQ(object.PackedSize(), 0u);
    EXPECT_EQ(object.Clone(), nullptr);
    Bytes bytes = written([](CKuvPacket& p) { p.PutLong(9, 1); });
    CKuvPacket packet;
    packet.Attach(bytes.data(), bytes.size());
    EXPECT_EQ(object.WriteTo(packet), 0u);
    EXPECT_EQ(object.ReadFrom(packet), 1);
    EXPECT_EQ(packet.Next(), 9);  // nothing was consumed
    const std::int32_t live = KuvLiveObjectCount();
    {
        CKuvPacket another;
        EXPECT_EQ(KuvLiveObjectCount(), live + 1);
    }
    EXPECT_EQ(KuvLiveObjectCount(), live);
}

TEST(PacketTest, PutsPastTheBufferAreRefused) {
    Bytes small(12);
    CKuvPacket packet;
    packet.Attach(small.data(), small.size());
    EXPECT_FALSE(KuvTry([&] { packet.PutLong(1, 1); }));
    EXPECT_EQ(KuvErrorCode(), kKuvErrInternal);
    EXPECT_EQ(packet.Size(), 0u);
}

}  // namespace
