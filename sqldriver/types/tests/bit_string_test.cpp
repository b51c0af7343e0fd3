// Bit values: the literals B'..' and X'..', digit texts, SUBSTRING, concatenation and the
// comparisons as tables, conversions with character values, Clear, and the packet forms with
// lengths that do not fit their buffer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sqldriver/runtime/packet.h"
#include "sqldriver/types/integer.h"
#include "sqldriver/types/tests/raised.h"
#include "sqldriver/types/tests/string_fixture.h"
#include "sqldriver/types/tests/value_maker.h"

namespace {

using kuv_string_test::Bits;
using kuv_string_test::Chars;
using kuv_string_test::Conditions;
using kuv_string_test::Digits;
using kuv_string_test::Native;
using kuv_value_test::Literal;
using Codes = std::vector<EKuvErrorCode>;

// Checks bit values through tables of inputs and expected digits, then through conversions, Clear
// and hand-built packets. The helpers Bits and Digits turn digit texts into values and back, so a
// case can be read without knowing the storage. A Conditions object gathers the codes raised while
// it lives, and Take hands them over and empties it, so a test that checks codes in several steps
// must take them after each step. The packet tests write items into a buffer and attach a second
// packet to read them.
TEST(BitStringTest, HexTextTable) {
    struct Case {
        const char* text;
        std::uint32_t length;
        bool varying;
        const char* bits;
        int digits;
        // `digits` counts what was read, not what was kept: "ABC" is 12 bits for a length of 8, so
        // AB stays, the count is 3 and 8705 is raised. "ff" loses a single bit at length 7 and
        // raises it as well.
        Codes warnings;
    } cases[] = {
        {"1F", 8, false, "00011111", 2, {}},
        {"1FZ", 8, false, "00011111", 2, {}},  // counting stops at the first non-digit
        {"ABC", 8, false, "10101011", 3, {8705}},
        {"A", 8, true, "1010", 1, {}},
        {"ff", 7, false, "1111111", 2, {8705}},
        {"", 8, true, "", 0, {}},
    };
    for (const Case& c : cases) {
        Conditions conditions;
        CKuvBitString value(c.length);
        // This must come before the text is stored, so that "A" keeps its own 4 bits.
        if (c.varying) value.SetVarying();
        // Starts at -1 because 0 is a valid count; a call that does not write it is noticed.
        int digits = -1;
        EXPECT_EQ(value.SetHex(c.text, 16, &digits), 1);
        EXPECT_EQ(Digits(value), c.bits) << c.text;
        EXPECT_EQ(digits, c.digits) << c.text;
        EXPECT_EQ(conditions.Take(), c.warnings) << c.text;
    }
}

TEST(BitStringTest, LiteralsAndTypeNames) {
    struct Case {
        const char* bits;
        // The hexadecimal form needs a multiple of four bits. 8 bits give two digits, while 3 or 9
        // bits fall back to the binary form.
        const char* literal;
    } cases[] = {
        {"1010", "X'A'"},
        {"00011111", "X'1F'"},
        {"101", "B'101'"},  // not a whole number of hexadecimal digits
        {"110010101", "B'110010101'"},
    };
    for (const Case& c : cases) EXPECT_EQ(Literal(Bits(c.bits)), c.literal) << c.bits;
    CKuvBitString null_value;
    CKuvUcStr out;
    EXPECT_EQ(null_value.GetLiteral(out), 0);
    EXPECT_EQ(Native(out), "null");

    CKuvBitString varying(16);
    varying.SetVarying();
    varying.GetTypeName(out);
    EXPECT_EQ(Native(out), "BIT VARYING(16)");
    EXPECT_EQ(varying.GetTypeCode(), 15);
    CKuvBitString().GetTypeName(out);
    EXPECT_EQ(Native(out), "BIT");
    // A declared length above the maximum is cut to 2048.
    EXPECT_EQ(CKuvBitString(5000).GetLength(), 2048);
}

TEST(BitStringTest, DigitOutputIsCutToTheBuffer) {
    Conditions conditions;
    const CKuvBitString value = Bits("1010101111001101");
    char text[8];
    int digits = 0;
    EXPECT_EQ(value.GetHex(text, sizeof text, &digits), 1);
    EXPECT_STREQ(text, "ABCD");
    // A buffer of 3 holds two digits and the terminator, and the count tells the digits written,
    // not the digits the value has.
    EXPECT_EQ(value.GetHex(text, 3, &digits), 1);
    EXPECT_STREQ(text, "AB");
    EXPECT_EQ(digits, 2);
    // Sixteen digits do not fit a buffer of 8 either, so seven are written.
    EXPECT_EQ(value.GetBinaryDigits(text, sizeof text, &digits), 1);
    EXPECT_STREQ(text, "1010101");
    // Two codes for three calls before the last check: the first GetHex fitted and raised nothing.
    EXPECT_EQ(conditions.Take(), (Codes{8705, 8705}));
}

TEST(BitStringTest, SubstringTable) {
    struct Case {
        const char* bits;
        // Positions count from 1: start 3 and count 4 in 11001010 take bits 3 to 6, 0010. A count
        // past the end is clipped, and a start past the end gives an empty value, not NULL.
        int start, count;  // count -1: to the end
        const char* expected;
    } cases[] = {
        {"11001010", 3, 4, "0010"},
        {"11001010", 1, 8, "11001010"},
        {"11001010", 6, 10, "010"},
        {"11001010", 9, 2, ""},
        {"11001010", 2, 0, ""},
        {"1100101011110000", 5, 9, "101011110"},  // across a byte boundary
        {"1100101011110000", 9, -1, "11110000"},  // byte-aligned
        {"1100101011110000", 4, -1, "0101011110000"},
    };
    for (const Case& c : cases) {
        const CKuvBitString source = Bits(c.bits);
        CKuvBitString result;
        if (c.count < 0) {
            source.SubstringFrom(result, c.start);
        } else {
            source.Substring(result, c.start, c.count);
        }
        EXPECT_FALSE(result.IsNull());
        EXPECT_EQ(Digits(result), c.expected) << c.bits << " " << c.start;
        // The source must come out unchanged, since the shifting is meant for the result alone.
        EXPECT_EQ(Digits(source), c.bits);
    }
    CKuvBitString result;
    // A NULL source makes the result NULL, unlike the empty results in the table.
    CKuvBitString().Substring(result, 1, 1);
    EXPECT_TRUE(result.IsNull());
}

TEST(BitStringTest, ConcatenationTable) {
    // The left lengths of 3, 0, 8, 1 and 7 bits make the right operand start at different places
    // within a byte; 7 + 9 bits fill two bytes exactly.
    struct Case {
        const char* a;
        const char* b;
    } cases[] = {{"101", "11"},
                 {"", "1"},
                 {"11110000", "1010"},
                 {"1", "1111111111111111"},
                 {"1010101", "110011001"}};
    for (const Case& c : cases) {
        CKuvBitString result;
        Bits(c.a).Concat(result, Bits(c.b));
        EXPECT_EQ(Digits(result), std::string(c.a) + c.b);
    }
    CKuvBitString result;
    Bits("101").Concat(result, Bits("11"));
    std::uint8_t byte = 0;
    EXPECT_EQ(result.GetBinary(&byte, 0, 1), 1);
    // 101 and 11 make 10111. Bits fill a byte from its high end, so the byte is 10111000, or B8.
    EXPECT_EQ(byte, 0xB8);
    Bits("1").Concat(result, CKuvBitString());
    EXPECT_TRUE(result.IsNull());
    const CKuvBitString right = Bits("1", 100);
    std::unique_ptr<CKuvValue> type(Bits("1", 2000).ConcatResultType(&right));
    // 2000 + 100 would be 2100, so the result type is cut to the maximum length.
    EXPECT_EQ(type->GetLength(), 2048);
}

TEST(BitStringTest, ComparisonTable) {
    struct Case {
        const char* a;
        const char* b;
        // The first differing bit decides, and nothing is padded: 0000000011 is below 00000001
        // because of bit 8, although it is longer. If one value is the start of the other, the
        // shorter is the smaller.
        int sign;
    } cases[] = {{"0", "00", -1},
                 {"1", "0111", 1},
                 {"1010", "1010", 0},
                 {"10100000", "1010", 1},
                 {"0000000011", "00000001", -1},
                 {"", "0", -1}};
    for (const Case& c : cases) {
        const CKuvBitString a = Bits(c.a), b = Bits(c.b);
        EXPECT_EQ(a.Equal(b), c.sign == 0) << c.a << " " << c.b;
        EXPECT_EQ(a.NotEqual(b), c.sign != 0) << c.a << " " << c.b;
        EXPECT_EQ(a.LessThan(b), c.sign < 0) << c.a << " " << c.b;
        EXPECT_EQ(a.GreaterThan(b), c.sign > 0) << c.a << " " << c.b;
        EXPECT_EQ(a.LessOrEqual(b), c.sign <= 0) << c.a << " " << c.b;
        EXPECT_EQ(a.GreaterOrEqual(b), c.sign >= 0) << c.a << " " << c.b;
    }
    // NULL is neither equal nor unequal to a value, so the answer is 0 here too.
    EXPECT_EQ(CKuvBitString().NotEqual(Bits("1")), 0);
}

TEST(BitStringTest, AssignFromCharactersAndOtherFamilies) {
    Conditions conditions;
    CKuvBitString narrow(16);
    // Two characters are 32 bits, twice what the target holds, so the second is lost and 8705 is
    // raised.
    narrow.Assign(Chars("AB", 2));
    EXPECT_EQ(Digits(narrow), "0100000100000000");  // 'A' as it lies in memory: 41 00
    EXPECT_EQ(conditions.Take(), Codes{8705});
    CKuvBitString wide(64);
    wide.SetVarying();
    wide.Assign(Chars("A", 1));
    // A varying target of 64 keeps just the 16 bits of the one character.
    EXPECT_EQ(wide.GetActualLength(), 16);
    EXPECT_EQ(conditions.Take(), Codes{264});
    wide.Assign(CKuvCharString(3));
    EXPECT_TRUE(wide.IsNull());
    CKuvInteger number;
    number.SetLong(1);
    EXPECT_EQ(Raised([&] { wide.Assign(number); }), 14235);
    // Drops the code left by the refused assignment, so the last check of this test sees its own
    // alone.
    conditions.Take();

    CKuvBitString cut(4);
    int stored = 0;
    const std::uint8_t byte = 0xFF;
    cut.SetBits(&byte, 8, &stored);
    // The count is the bits that went in, 4 of the 8 offered.
    EXPECT_EQ(stored, 4);
    EXPECT_EQ(Digits(cut), "1111");
    EXPECT_EQ(conditions.Take(), Codes{8705});
}

TEST(BitStringTest, ClearFreesTheBufferAndItsCapacity) {
    CKuvBitString value = Bits("1010101010101010");
    ASSERT_EQ(value.GetBinarySize(), 2);
    value.Clear();
    EXPECT_EQ(value.GetBinarySize(), 0);
    std::uint8_t bytes[2];
    EXPECT_EQ(value.GetBinary(bytes, 0, 2), 0);
    int copied = -1;
    // After Clear the call still succeeds; it reports that no bits were copied.
    EXPECT_EQ(value.GetBits(bytes, 16, &copied), 1);
    EXPECT_EQ(copied, 0);
    // Storing again must work from an emptied value, and the digit count may be left out with a
    // null pointer.
    EXPECT_EQ(value.SetBinaryDigits("11", 2, nullptr), 1);
    EXPECT_EQ(Digits(value), "11");
}

template <class Write>
std::vector<std::uint8_t> Packet(Write&& write) {
    // The buffer is returned at its full 1,024 bytes; a reader finds the end through the end item,
    // not through the size.
    std::vector<std::uint8_t> buffer(1024);
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    write(packet);
    return buffer;
}

TEST(BitStringTest, PacketFormsRoundTrip) {
    CKuvBitString value = Bits("1011001110001", 20, true);
    for (bool full : {true, false}) {
        auto buffer = Packet([&](CKuvPacket& p) {
            EXPECT_EQ(full ? value.WriteTo(p) : value.WriteTo2(p),
                      full ? value.PackedSize() : value.PackedSize2());
        });
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        // The target starts with other bits, so that a read which leaves something behind shows
        // up. Its length of 20 matters for the short form, where the type must already match.
        CKuvBitString back = Bits("1111", 20, true);
        EXPECT_EQ(full ? back.ReadFrom(packet) : back.ReadFrom2(packet), 1);
        EXPECT_EQ(Digits(back), "1011001110001");
        EXPECT_EQ(back.GetLength(), 20);
        EXPECT_EQ(back.GetTypeCode(), 15);
    }
    CKuvBitString null_value(8);
    auto buffer = Packet([&](CKuvPacket& p) { null_value.WriteTo(p); });
    CKuvPacket packet;
    packet.Attach(buffer.data(), buffer.size());
    // The target starts as a non-NULL value of another length: the full form has to bring both the
    // NULL and the length of 8.
    CKuvBitString back = Bits("1");
    back.ReadFrom(packet);
    EXPECT_TRUE(back.IsNull());
    EXPECT_EQ(back.GetLength(), 8);
}

// Rows read one after another into one value reuse its buffer: a row whose data is shorter than
// its capacity reads zeros beyond it, never the bits of the row before.
TEST(BitStringTest, RowsReadIntoOneValueKeepNothingOfTheRowBefore) {
    const auto row = [](std::int32_t actual, std::int32_t capacity,
                        std::vector<std::uint8_t> data) {
        return Packet([&](CKuvPacket& p) {
            // Item 2 counts bits and item 3 counts bytes; the data in item 4 may be shorter than
            // that capacity.
            p.PutLong(2, actual);
            p.PutLong(3, capacity);
            p.PutBytes(4, data.data(), static_cast<std::uint32_t>(data.size()));
            p.PutLong(kKuvPacketEnd, 14);
        });
    };
    CKuvBitString value = Bits("0", 24, true);
    const auto read = [&](std::vector<std::uint8_t> buffer) {
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        return Raised([&] { value.ReadFrom2(packet); });
    };
    // The first row sets 24 ones, so stale bits in a later row would be seen as ones.
    EXPECT_EQ(read(row(24, 3, {0xFF, 0xFF, 0xFF})), 0);
    EXPECT_EQ(Digits(value), "111111111111111111111111");
    EXPECT_EQ(read(row(24, 3, {0xA5})), 0);
    // A5 is 10100101; the sixteen bits behind it were not sent and have to be zeros.
    EXPECT_EQ(Digits(value), "101001010000000000000000");
    EXPECT_EQ(read(row(4, 1, {0x90})), 0);
    // The high half of 90 is 1001, and the length of 4 ends the value there.
    EXPECT_EQ(Digits(value), "1001");
    EXPECT_EQ(value.GetBinarySize(), 1);
    // 64 bits cannot lie in 3 bytes, which hold 24. The refusal also gives up the buffer and
    // leaves NULL.
    EXPECT_EQ(read(row(64, 3, {0xFF})), 40972);
    EXPECT_TRUE(value.IsNull());
    EXPECT_EQ(value.GetBinarySize(), 0);
    CKuvBitString null_value(24);
    EXPECT_EQ(read(Packet([&](CKuvPacket& p) { null_value.WriteTo2(p); })), 0);
    EXPECT_TRUE(value.IsNull());
}

TEST(BitStringTest, PacketLengthsBeyondTheCapacityAreRefused) {
    struct Case {
        const char* what;
        // Two bytes hold 16 bits, so a length of 64 would read past the data. The other rows hold
        // a capacity or length that no real value can have.
        std::int32_t actual, capacity;
    } cases[] = {{"more bits than bytes", 64, 2},
                 {"no capacity", 8, 0},
                 {"capacity no value has", 8, 1 << 20},
                 {"negative length", -1, 2}};
    for (const Case& c : cases) {
        auto buffer = Packet([&](CKuvPacket& p) {
            p.PutLong(2, c.actual);
            p.PutLong(3, c.capacity);
            const std::uint8_t bytes[2] = {0xFF, 0xFF};
            p.PutBytes(4, bytes, 2);
            p.PutLong(kKuvPacketEnd, 14);
        });
        CKuvPacket packet;
        packet.Attach(buffer.data(), buffer.size());
        CKuvBitString value;
        EXPECT_EQ(Raised([&] { value.ReadFrom(packet); }), 40972) << c.what;
        EXPECT_TRUE(value.IsNull()) << c.what;
        // No buffer may remain after a refusal, so an oversized capacity leaves nothing allocated
        // in the value.
        EXPECT_EQ(value.GetBinarySize(), 0) << c.what;
    }
}

}  // namespace
