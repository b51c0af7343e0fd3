// The row-source vector: its limit, its bounds, duplicating, taking over, select sources.
#include <gtest/gtest.h>

#include "sqldriver/eval/ptr_vector.h"
#include "sqldriver/eval/row_source.h"
#include "sqldriver/runtime/raise.h"

namespace {

// Each constructor call adds one to live and the destructor takes it off again, so a test can
// prove that the vector deleted an entry exactly once, or left it alone. Duplicate goes through
// the same constructor, so copies are counted too.
class Source : public CKuvRowSource {
  public:
    explicit Source(int kind) : kind_(kind) { ++live; }
    ~Source() override { --live; }
    int SourceKind() const override { return kind_; }
    CKuvRowSource* Duplicate() const override { return new Source(kind_); }
    static int live;

  private:
    int kind_;
};
int Source::live = 0;

}  // namespace

TEST(PtrVectorTest, The257thEntryIsRefused) {
    {
        CKuvPtrVector vector;
        for (int i = 0; i < 256; ++i) ASSERT_EQ(vector.Push(new Source(2)), i);
        // This entry sits on the stack: if the refused Push kept it, the vector would delete it on
        // destruction.
        Source extra(2);
        int index = 0;
        EXPECT_FALSE(KuvTry([&] { index = vector.Push(&extra); }));
        EXPECT_EQ(KuvErrorCode(), 40968);
        EXPECT_EQ(vector.GetCount(), 256);
        EXPECT_EQ(vector.Get(-1), nullptr);
        EXPECT_EQ(vector.Get(256), nullptr);
    }
    EXPECT_EQ(Source::live, 0);
}

TEST(PtrVectorTest, ReplaceExchangeAndRelease) {
    CKuvPtrVector vector;
    Source* kept = new Source(2);
    vector.Push(kept);
    Source* refused = new Source(1);
    EXPECT_EQ(vector.Replace(1, refused), 0);  // out of range: the entry stays the caller's
    delete refused;
    Source* other = new Source(1);
    // Exchange hands the old entry back to the caller, who must delete it.
    EXPECT_EQ(vector.Exchange(0, other), kept);
    delete kept;
    // Release empties the slot without deleting, so other has to be deleted by hand below.
    EXPECT_EQ(vector.Release(0), 1);
    EXPECT_EQ(vector.Get(0), nullptr);
    delete other;
    EXPECT_EQ(Source::live, 0);
}

TEST(PtrVectorTest, DuplicatesAndSelectSources) {
    CKuvPtrVector templates;
    templates.Push(new Source(2));
    EXPECT_EQ(templates.HasSelectSource(), 0);
    templates.Push(new Source(1));
    EXPECT_EQ(templates.HasSelectSource(), 1);
    CKuvPtrVector sources;
    sources.Push(new Source(3));
    // The entry of kind 3 is deleted first; two templates plus two copies make the 4 live objects
    // expected below.
    sources.DuplicateAll(templates);
    ASSERT_EQ(sources.GetCount(), 2);
    EXPECT_NE(sources.Get(0), templates.Get(0));
    EXPECT_EQ(sources.Get(1)->SourceKind(), 1);
    EXPECT_EQ(Source::live, 4);
    sources.DeleteAll();
    EXPECT_EQ(sources.GetCount(), 0);
    EXPECT_EQ(Source::live, 2);
}

TEST(PtrVectorTest, TakingOverMovesTheEntriesAndDeletesTheOldOnes) {
    CKuvPtrVector sources;
    auto* first = new Source(2);
    auto* second = new Source(1);
    sources.Push(first);
    sources.Push(second);
    CKuvPtrVector templates;
    templates.Push(new Source(3));
    templates.TakeAll(sources);
    ASSERT_EQ(templates.GetCount(), 2);
    EXPECT_EQ(templates.Get(0), first);
    EXPECT_EQ(templates.Get(1), second);
    EXPECT_EQ(sources.GetCount(), 0);
    EXPECT_EQ(sources.Get(0), nullptr);
    EXPECT_EQ(Source::live, 2);
    // Taking over from itself must change nothing: deleting the old entries first would destroy
    // the ones to be moved.
    templates.TakeAll(templates);
    EXPECT_EQ(templates.GetCount(), 2);
    templates.DeleteAll();
    EXPECT_EQ(Source::live, 0);
}
