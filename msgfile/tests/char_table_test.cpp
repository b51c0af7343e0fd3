// The character table: its plain ASCII start, the two-byte kinds, and the setters.
#include <gtest/gtest.h>

#include <cstdlib>

#include "msgfile/xmf.h"
#include "msgfile/xmx_format.h"

namespace {

// The entries that differ from plain ASCII, and a wrong alphabetic mode.
int ascii_mismatches() {
    struct Case {
        int c, flags, partner;
    };
    const Case cases[] = {
        {0x00, 0x20, 0x00}, {0x09, 0x28, 0x09}, {0x0D, 0x28, 0x0D}, {0x1F, 0x20, 0x1F},
        {' ', 0x88, ' '},   {'!', 0x10, '!'},   {'0', 0x04, '0'},   {'9', 0x04, '9'},
        {'A', 0x41, 'a'},   {'F', 0x41, 'f'},   {'G', 0x01, 'g'},   {'Z', 0x01, 'z'},
        {'a', 0x42, 'A'},   {'f', 0x42, 'F'},   {'g', 0x02, 'G'},   {'~', 0x10, '~'},
        {0x7F, 0x20, 0x7F}, {0x80, 0x00, 0x80}, {0xFF, 0x00, 0xFF},
    };
    int wrong = 0;
    for (const Case& c : cases) {
        wrong += xmf_char_type(c.c) != c.flags || xmf_char_partner(c.c) != c.partner;
    }
    for (int c = 0; c < 256; ++c) wrong += xmf_char_class(c) != c;
    return wrong + (xmf_alpha_mode() != 1);
}

// The table before any file is opened, checked in a fresh process so no other test's file
// has replaced it.
TEST(CharTable, StartsAsPlainAscii) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ascii_mismatches()), testing::ExitedWithCode(0), "");
}

class CharKind : public testing::Test {
  protected:
    // A two-byte alphabet: 0x81 leads valid pairs, 0x82 is a lead byte of no valid pair, 0x40
    // may follow a lead byte.
    void SetUp() override {
        xmf_set_ctype(0x81, xmx::kCharLeadByte | xmx::kCharPairFirst, 0x81, 0x81);
        xmf_set_ctype(0x82, xmx::kCharLeadByte, 0x82, 0x82);
        xmf_set_ctype(0x40, xmx::kCharPunct | xmx::kCharPairSecond, 0x40, 0x40);
    }
    void TearDown() override {
        xmf_set_ctype(0x81, 0, 0x81, 0x81);
        xmf_set_ctype(0x82, 0, 0x82, 0x82);
        xmf_set_ctype(0x40, xmx::kCharPunct, 0x40, 0x40);
        xmf_set_alpha_mode(1);
    }
};

TEST_F(CharKind, AnswersOnlyInTheTwoByteMode) {
    struct Case {
        int code, kind;
    };
    const Case cases[] = {
        {0x8140, 3},  // a valid pair
        {0x8141, 2},  // a lead byte before a byte that cannot follow it
        {0x8240, 2},  // a lead byte of no valid pair
        {0x0081, 1},  // a lone lead byte
        {0x0040, 0}, {0x4081, 0}, {0x0041, 0},
    };
    ASSERT_EQ(xmf_set_alpha_mode(2), 2);
    for (const Case& c : cases) EXPECT_EQ(xmf_char_kind(c.code), c.kind) << std::hex << c.code;
    for (int mode : {1, 3}) {
        ASSERT_EQ(xmf_set_alpha_mode(mode), mode);
        for (const Case& c : cases) EXPECT_EQ(xmf_char_kind(c.code), 0) << std::hex << c.code;
    }
}

TEST(CharTableSetters, KeepPartnerAndClassAsBytesAndRefuseOtherModes) {
    xmf_set_ctype(0x1C1, 0x1234, 0x161, 0x2FF);  // byte 0xC1
    EXPECT_EQ(xmf_char_type(0xC1), 0x1234);
    EXPECT_EQ(xmf_char_partner(0xC1), 0x61);
    EXPECT_EQ(xmf_char_class(0xC1), 0xFF);
    EXPECT_EQ(xmf_char_class(-63), 0xFF);  // the same byte, as a signed char
    xmf_set_ctype(0xC1, 0, 0xC1, 0xC1);

    ASSERT_EQ(xmf_set_alpha_mode(3), 3);
    for (int mode : {0, 4, -1, 0x10002}) EXPECT_EQ(xmf_set_alpha_mode(mode), -1) << mode;
    EXPECT_EQ(xmf_alpha_mode(), 3);
    xmf_set_alpha_mode(1);
}

}  // namespace
