// The driver's text routines: lengths, forward copies and their result.
#include "dldriver/dl_strings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DlStrings, LengthCountsUpToTheTerminator) {
    EXPECT_EQ(DL_String_Length(""), 0);
    EXPECT_EQ(DL_String_Length("Window Size"), 11);
    EXPECT_EQ(DL_String_Length("ab\0cd"), 2);
}

TEST(DlStrings, CopyGoesFirstByteFirstAndReturnsTrue) {
    char buffer[] = "abcdef";
    EXPECT_EQ(DL_Copy_Bytes(3, "XYZ", buffer), -1);
    EXPECT_STREQ(buffer, "XYZdef");
    // Forward order: copying onto the following byte repeats the first one.
    char run[] = "a.....";
    DL_Copy_Bytes(5, run, run + 1);
    EXPECT_STREQ(run, "aaaaaa");
    EXPECT_EQ(DL_Copy_Bytes(0, "Q", buffer), -1);
    EXPECT_STREQ(buffer, "XYZdef");
}

}  // namespace
