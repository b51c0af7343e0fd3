// The diagnostics area: growth and its limit, condition items, and the catch frames.
#include <gtest/gtest.h>

#include "sqldriver/runtime/diag_area.h"
#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/ucstr.h"

namespace {

// Commits exactly 1001 conditions to reach both the growth step and the limit. Conditions are read
// newest first, so index 999 is the very first one committed: i = 0 gives 257 + 0 = 257.
TEST(DiagAreaTest, GrowsByTenAndKeepsAThousand) {
    CKuvDiagArea area;
    for (int i = 0; i < 10; ++i) {
        area.SetCode(257 + i % 10);
        EXPECT_EQ(area.Commit(), 1);
    }
    EXPECT_EQ(area.Capacity(), 10);
    area.SetCode(40971);
    area.Commit();
    EXPECT_EQ(area.Capacity(), 20);
    // Eleven conditions are in already, so counting from 11 to 999 adds 989 and brings the area to
    // exactly 1000.
    for (int i = 11; i < 1000; ++i) {
        area.SetCode(512);
        area.Commit();
    }
    // The 1001st condition: Commit still returns 1, but the count stays at 1000 and the oldest
    // entry keeps its place at index 999.
    area.SetCode(513);
    EXPECT_EQ(area.Commit(), 1);
    EXPECT_EQ(area.Count(), 1000);
    EXPECT_EQ(area.Code(999), 257);
    EXPECT_EQ(area.Code(1000), -1);
    EXPECT_EQ(area.Code(-1), -1);
    area.SetCode(0);
}

TEST(DiagAreaTest, ConditionItems) {
    CKuvDiagArea area;
    area.SetCode(40971);
    EXPECT_EQ(area.SetItem(22, CKuvUcStr("first")), 1);
    // The first value set for an item wins; this second call must not replace "first".
    area.SetItem(22, CKuvUcStr("second"));
    area.SetItem(31, CKuvUcStr("T\t1\tCOLUMN_NAME\tforged"));
    area.SetItemNumber(1030, 77);
    EXPECT_EQ(area.SetItem(20, CKuvUcStr("x")), 0);  // 40977, caught
    area.Commit();
    CKuvUcStr value;
    EXPECT_EQ(area.GetConditionItem(0, 21, &value), 1);
    // 40971 is 10 * 4096 + 11, which gives the letter A and the decimal subclass 0011.
    EXPECT_EQ(value, "A0011");
    area.GetConditionItem(0, 22, &value);
    EXPECT_EQ(value, "first");
    EXPECT_EQ(area.GetConditionItem(0, 23, &value), 1);
    EXPECT_EQ(value, "ISO 9075");
    area.GetConditionItem(0, 31, &value);
    EXPECT_EQ(value, "T 1 COLUMN_NAME forged");
    EXPECT_EQ(area.GetConditionItem(0, 32, &value), 0);  // not forged by the tab
    EXPECT_EQ(value.Length(), 0);
    area.GetConditionItem(0, 34, &value);
    EXPECT_EQ(value, "invalid function arguments");
    area.GetConditionItem(0, 2, &value);
    // Item 2 is the length of the message text read just above: "invalid function arguments" has
    // 26 characters.
    EXPECT_EQ(value, "26");
    long number = 0;
    EXPECT_EQ(area.GetNumericItem(0, 1030, &number), 1);
    EXPECT_EQ(number, 77);
    EXPECT_EQ(area.GetNumericItem(0, 1031, &number), 0);
    EXPECT_EQ(area.GetConditionItem(0, 19, &value), 0);
    EXPECT_STREQ(area.State(0), "A0011");
    EXPECT_STREQ(area.State(1), "");
    std::unique_ptr<CKuvDiagArea> copy(area.Clone());
    EXPECT_EQ(copy->Code(0), 40971);
    EXPECT_EQ(copy->Message(0)->Data(), area.Message(0)->Data());
}

// With a catch frame open KuvRaise does not return, so the rest of the inner body is skipped and
// the inner Run gives 0. The outer body continues after that and runs to its end, so the outer Run
// gives 1.
TEST(DiagAreaTest, RaiseOutsideFramesUnwindsToTheCatchFrame) {
    CKuvDiagCatchFrame outer;
    CKuvDiagCatchFrame inner;
    bool after_raise = false;
    EXPECT_EQ(outer.Run([&] {
        EXPECT_EQ(inner.Run([&] {
            KuvRaise(8716);
            after_raise = true;
        }),
                  0);
        EXPECT_TRUE(KuvDiagCatchInstalled());  // the outer frame is current again
    }),
              1);
    EXPECT_FALSE(after_raise);
    ASSERT_NE(inner.Area(), nullptr);
    EXPECT_EQ(inner.Area()->Code(0), 8716);
    // The outer frame has an area with the same condition although its own Run succeeded.
    ASSERT_NE(outer.Area(), nullptr);
    EXPECT_EQ(outer.Area()->Code(0), 8716);
    EXPECT_FALSE(KuvDiagCatchInstalled());
}

TEST(DiagAreaTest, FromContextCopiesTheContextsConditions) {
    CKuvRequestContextBase context;
    context.Create(10);
    context.AddCondition(260);
    context.AddCondition(8716);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    CKuvDiagCatchFrame frame;
    EXPECT_EQ(frame.Run([] { KuvDiagRethrowFromContext(); }), 0);
    // The slot holds a plain pointer to the local context, so it is cleared before the checks; an
    // ASSERT that fails returns at once and would leave the slot dangling.
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    ASSERT_NE(frame.Area(), nullptr);
    EXPECT_EQ(frame.Area()->Count(), 2);
    EXPECT_EQ(frame.Area()->Code(0), 8716);
    // Conditions come out newest first, so index 1 is 260, which is 1 * 256 + 4 and reads 01004.
    EXPECT_STREQ(frame.Area()->State(1), "01004");
    // Inside a handler frame the pending code is raised again instead.
    EXPECT_FALSE(KuvTry([] { KuvTry([] { KuvRaise(40972); }) || KuvDiagRethrowFromContext(); }));
    EXPECT_EQ(KuvErrorCode(), 40972);
}

// KuvDiagUnwind takes ownership of the area it is given. With no catch frame to receive it, it
// deletes the area and returns to the caller.
TEST(DiagAreaTest, UnwindWithoutCatchFrameDeletesTheArea) {
    KuvDiagUnwind(new CKuvDiagArea());  // ASan reports a leak if it is not deleted
    EXPECT_EQ(KuvDiagFromContext(), 0);
}

}  // namespace
