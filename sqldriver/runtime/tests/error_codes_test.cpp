// The code table against the SQLSTATE rule, the texts, the operating-system error rows and
// KuvTrimChar.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "sqldriver/runtime/error_codes.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/thread_slots.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// A SQLSTATE fills all five characters and leaves no room for a terminator, so the length is
// passed explicitly.
std::string sqlstate(EKuvErrorCode code) {
    char text[5];
    EXPECT_EQ(KuvSqlState(code, text), 1);
    return std::string(text, 5);
}

// Reads a SQLSTATE back into a code by the scheme of the table: a class of two hexadecimal
// digits and a decimal subclass, or a letter and four decimal digits from A0000 on.
EKuvErrorCode code_of(const std::string& state) {
    // Only classes starting with A or B take the letter form. CF000 goes through the hexadecimal
    // branch below: 0xCF * 256 + 0 = 52992.
    if (state[0] == 'A' || state[0] == 'B') {
        // For B0034 this is 11 * 4096 + 34 = 45090.
        return std::stoi(state.substr(0, 1), nullptr, 16) * 4096 + std::stoi(state.substr(1));
    }
    // For 22005 this is 0x22 * 256 + 5 = 8709; the class is read as hexadecimal, the subclass as
    // decimal.
    return std::stoi(state.substr(0, 2), nullptr, 16) * 256 + std::stoi(state.substr(2));
}

// Checks each row in both directions, so a new row needs a SQLSTATE that matches its code, a
// message index of its own, a place in ascending code order, and a higher total at the end.
TEST(ErrorCodesTest, EveryCodeRoundTripsThroughItsSqlState) {
    std::set<int> indexes;
    for (int i = 0; i < KuvErrorTableSize(); ++i) {
        const KuvErrorEntry& entry = KuvErrorTable()[i];
        SCOPED_TRACE(entry.code);
        EXPECT_EQ(sqlstate(entry.code), entry.sqlstate);
        EXPECT_EQ(code_of(entry.sqlstate), entry.code);
        // Strictly ascending order also rules out duplicate codes; the first row has no
        // predecessor to compare with.
        if (i > 0) {
            EXPECT_LT(KuvErrorTable()[i - 1].code, entry.code);
        }
        EXPECT_TRUE(indexes.insert(entry.message_index).second) << "index used twice";
        CKuvUcStr text;
        KuvErrorText(entry.code, &text);
        EXPECT_EQ(text, entry.text);
    }
    EXPECT_EQ(KuvErrorTableSize(), 339);
}

TEST(ErrorCodesTest, SqlStatesOfNamedCodes) {
    // Zero is the state of success, and negative codes down to INT32_MIN all give FFFFF instead of
    // being split into class and subclass.
    const std::pair<EKuvErrorCode, const char*> cases[] = {
        {2560, "0A000"},  {8709, "22005"},      {14085, "37005"}, {40971, "A0011"},
        {45090, "B0034"}, {52992, "CF000"},     {0, "00000"},     {-1, "FFFFF"},
        {-2, "FFFFF"},    {INT32_MIN, "FFFFF"}, {13312, "34000"}, {15616, "3D000"},
        {16128, "3F000"}, {11264, "2C000"},
    };
    for (const auto& [code, state] : cases) EXPECT_EQ(sqlstate(code), state) << code;
    EXPECT_EQ(KuvSqlState(1, nullptr), 0);
}

TEST(ErrorCodesTest, TextsOfUnknownAndZeroCodes) {
    // The string starts with text in it, so the checks also show that an unknown code replaces the
    // old content and code 0 empties it.
    CKuvUcStr text("something");
    KuvErrorText(12345, &text);
    EXPECT_EQ(text, "undefined error code");
    KuvErrorText(0, &text);
    EXPECT_EQ(text.Length(), 0);
    EXPECT_EQ(KuvErrorText(1, nullptr), 0);
    KuvErrorText(13312, &text);
    EXPECT_EQ(text, "invalid cursor name");
}

TEST(ErrorCodesTest, OperatingSystemErrorsBecomeConditions) {
    // This call must leave no trace: the count of 6 below covers only the calls made once the
    // context is in the slot.
    KuvRecordOsError(2);  // no current context: nothing
    CKuvRequestContextBase context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    const std::pair<std::uint32_t, const char*> cases[] = {
        {2, "the system cannot find the file specified"},
        {29, "the system cannot write to the specified device"},
        {195, "the operating system cannot run this application program"},
        {1393, "the disk structure is corrupt and non-readable"},
        {28, "operation system error: 28"},
        {200, "operation system error: 200"},
    };
    for (const auto& [number, text] : cases) KuvRecordOsError(number);
    // Cleared before the first ASSERT, which returns from the test when it fails and would leave
    // the slot pointing at a destroyed context.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    ASSERT_EQ(context.ConditionCount(), 6);
    // ConditionAt counts from the oldest condition, so index i matches cases[i]. Numbers without a
    // text of their own, such as 28 and 200, get the general text with the number at its end.
    for (int i = 0; i < 6; ++i) {
        const KuvCondition* condition = context.ConditionAt(i);
        EXPECT_EQ(condition->code, kKuvErrOperatingSystem);
        EXPECT_STREQ(condition->sqlstate, "B0034");
        EXPECT_EQ(*condition->message, cases[i].second);
    }
}

TEST(ErrorCodesTest, TrimChar) {
    const std::pair<const char*, const char*> cases[] = {
        {"  ab  ", "ab"}, {"    ", ""}, {"", ""}, {"a", "a"}, {" a b ", "a b"}};
    for (const auto& [in, out] : cases) {
        char text[16];
        // The literals are read-only, so each input is copied into a writable buffer; the longest
        // needs 7 of its 16 bytes.
        std::strcpy(text, in);
        EXPECT_STREQ(KuvTrimChar(text, ' '), out) << '"' << in << '"';
    }
}

}  // namespace
