// Free table names and valid names, written only within the caller's buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/modelx/tests/exchange_host.h"
#include "render/modelx/xch.h"

namespace {

class HostUtilitiesTest : public ExchangeHostTest {};

TEST_F(HostUtilitiesTest, UniqueNameSkipsTakenRecordsAndNeverOverrunsTheBuffer) {
    host().table_records = {"LAYER/LAYER1", "LAYER/LAYER2", "LAYER/WALL1"};
    char name[16];
    EXPECT_STREQ(xch_unique_name("LAYER", nullptr, name, sizeof name), "LAYER3");
    EXPECT_STREQ(xch_unique_name("LAYER", "WALL", name, sizeof name), "WALL2");
    // Guard bytes after a 7-byte buffer: "LAYER3" fits, a longer stem does not.
    char guarded[12];
    std::memset(guarded, '#', sizeof guarded);
    EXPECT_STREQ(xch_unique_name("LAYER", nullptr, guarded, 7), "LAYER3");
    EXPECT_EQ(xch_unique_name("LAYER", "LONGSTEM", guarded, 7), nullptr);
    EXPECT_STREQ(guarded, "");
    EXPECT_EQ(std::string(guarded + 7, 5), "#####");
}

TEST_F(HostUtilitiesTest, ValidNameUpperCasesKeepsAndReplaces) {
    struct Case {
        const char* source;
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"box 1  ", 16, "BOX_1"}, {"a$b-c_d.e/f", 16, "A$B-C_D_E_F"},
        {"caf\xe9", 16, "CAF_"},  {"longer name", 7, "LONGER"},
        {"   ", 16, ""},
    };
    for (const Case& c : cases) {
        char target[20];
        std::memset(target, '#', sizeof target);
        xch_valid_name(c.source, target, c.size);
        EXPECT_STREQ(target, c.expected) << c.source;
        EXPECT_EQ(target[c.size], '#') << c.source;
    }
}

TEST_F(HostUtilitiesTest, ErrnoIsReadAndReset) {
    host().variables["ERRNO"] = {RV_SHORT, 13, ""};
    EXPECT_EQ(xch_get_errno(), 13);
    xch_reset_errno();
    EXPECT_EQ(xch_get_errno(), 0);
}

}  // namespace
