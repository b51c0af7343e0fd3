// Handler frames: nesting up to and past the depth limit, raises inside and outside frames, the
// pending code and arguments, warnings into the current request context, frames on threads.
#include <gtest/gtest.h>

#include "sqldriver/runtime/raise.h"
#include "sqldriver/runtime/request_context.h"
#include "sqldriver/runtime/tests/on_new_thread.h"

namespace {

// Opens `depth` nested frames and raises `code` in the innermost body; returns how many frames
// were opened.
int nest(int depth, EKuvErrorCode code) {
    if (depth == 0) {
        if (code) KuvRaise(code);
        return 0;
    }
    int opened = 0;
    if (KuvTry([&] { opened = 1 + nest(depth - 1, code); })) return opened;
    return opened;
}

struct DepthCase {
    int frames;
    EKuvErrorCode raised;
    EKuvErrorCode pending_after;
};

TEST(RaiseTest, NestedFramesUpToAndPastTheLimit) {
    const DepthCase cases[] = {
        {1, 0, 0},         {1, 40971, 40971},
        {200, 0, 0},       {201, 0, 0},                   // depths 0..200
        {201, 8725, 8725}, {202, 0, kKuvErrTryOverflow},  // the 202nd push is refused
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.frames);
        nest(c.frames, c.raised);
        EXPECT_EQ(KuvErrorCode(), c.pending_after);
        EXPECT_EQ(KuvTryDepth(), -1);
        EXPECT_EQ(KuvInTry(), 0);
    }
}

TEST(RaiseTest, RaiseFromCleanUpReachesOuterFrameWithFirstArguments) {
    static const char kText[] = "first";
    EKuvErrorCode inner_seen = 0;
    const int outer = KuvTry([&] {
        if (!KuvTry([] { KuvRaise(40971, 7, kText); })) {
            inner_seen = KuvErrorCode();
            EXPECT_EQ(KuvTryDepth(), 0);
            KuvRaise(40977);
        }
    });
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner_seen, 40971);
    EXPECT_EQ(KuvErrorCode(), 40977);
    EXPECT_EQ(KuvRaiseValue(), 7);
    EXPECT_STREQ(KuvRaiseText(), kText);
    // The next outermost frame starts with nothing pending.
    EXPECT_TRUE(KuvTry([] { EXPECT_EQ(KuvErrorCode(), 0); }));
}

TEST(RaiseTest, DestructorsRunOnTheWayToTheFrame) {
    int destroyed = 0;
    struct Guard {
        int* count;
        ~Guard() { ++*count; }
    };
    EXPECT_FALSE(KuvTry([&] {
        Guard guard{&destroyed};
        KuvRaise(40968);
    }));
    EXPECT_EQ(destroyed, 1);
}

TEST(RaiseTest, ForeignExceptionClosesTheFrame) {
    EXPECT_THROW(KuvTry([] { throw std::runtime_error("other"); }), std::runtime_error);
    EXPECT_EQ(KuvTryDepth(), -1);
}

TEST(RaiseTest, RaiseOutsideAnyFrameReturns) {
    int raised = -1;
    EKuvErrorCode pending = 0;
    on_new_thread([&] {
        raised = KuvRaise(40971);
        pending = KuvErrorCode();
    });
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(pending, kKuvErrInternal);  // a thread that never opened a frame
}

TEST(RaiseTest, RaiseErrorAndWarnRecordInTheCurrentContext) {
    KuvRaiseError(40971);  // no context, no frame: returns
    KuvWarn(260);
    CKuvRequestContextBase context;
    context.Create(10);
    KuvSetThreadSlot(kKuvSlotContext, &context);
    KuvWarn(260);
    EXPECT_FALSE(KuvTry([] { KuvRaiseError(8716); }));
    KuvSetThreadSlot(kKuvSlotContext, nullptr);
    ASSERT_EQ(context.ConditionCount(), 2);
    EXPECT_EQ(context.ConditionCode(0), 8716);
    EXPECT_EQ(context.ConditionCode(1), 260);
    EXPECT_STREQ(context.ConditionAt(0)->sqlstate, "01004");  // the oldest
}

TEST(RaiseTest, ThreadBodyRunsUnderAFrameAndFreesItsWords) {
    EKuvErrorCode code = -1;
    void* word_after = &code;
    on_new_thread([&] {
        code = KuvRunThreadBody([] { KuvRaise(45079); });
        word_after = KuvGetThreadSlot(kKuvSlotTryStack);
    });
    EXPECT_EQ(code, 45079);
    EXPECT_EQ(word_after, nullptr);
}

TEST(ThreadSlotsTest, WordsStartNullAndRejectBadNumbers) {
    void* seen[4] = {seen, seen, seen, seen};
    on_new_thread([&] {
        for (int i = 0; i < 4; ++i) seen[i] = KuvGetThreadSlot(i);
    });
    for (void* word : seen) EXPECT_EQ(word, nullptr);
    EXPECT_EQ(KuvGetThreadSlot(4), nullptr);
    EXPECT_EQ(KuvGetThreadSlot(-1), nullptr);
    EXPECT_EQ(KuvSetThreadSlot(4, seen), 0);
    EXPECT_EQ(KuvSetThreadSlot(3, seen), 1);
    EXPECT_EQ(KuvGetThreadSlot(3), seen);
    KuvSetThreadSlot(3, nullptr);
}

}  // namespace
