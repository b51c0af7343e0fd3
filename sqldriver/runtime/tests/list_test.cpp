// CKuvList against a std::list model, its ownership rules and the profile records.
#include <gtest/gtest.h>

#include <list>
#include <random>

#include "sqldriver/runtime/list.h"
#include "sqldriver/runtime/profile_records.h"

namespace {

// An object that counts its live instances and carries a value.
class Counted : public CKuvObject {
  public:
    explicit Counted(int v) : value(v) { ++alive; }
    // Clone goes through this constructor. Without the count here, copies would lower alive on
    // destruction without ever having raised it.
    Counted(const Counted& other) : CKuvObject(other), value(other.value) { ++alive; }
    ~Counted() override { --alive; }
    Counted* Clone() const override { return new Counted(*this); }
    int value;
    // Shared by the tests in this file, so each must leave it at 0; the absolute counts expected
    // below rely on that.
    static int alive;
};
int Counted::alive = 0;

// Null maps to -1, the value the tests expect for an empty entry or an index past the end. The
// cast requires that the lists hold only Counted objects.
int value_of(CKuvObject* object) {
    return object ? static_cast<Counted*>(object)->value : -1;
}

// First starts the list's own walk and Next continues it, so nothing else may walk the list
// meanwhile. After the last entry, or at once for an empty list, Next must give null.
void expect_same(CKuvList& list, const std::list<int>& model) {
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    auto it = model.begin();
    for (CKuvObject* o = list.First(); it != model.end(); o = list.Next(), ++it) {
        EXPECT_EQ(value_of(o), *it);
    }
    EXPECT_EQ(list.Next(), nullptr);
}

TEST(ListTest, RandomOperationsAgreeWithModel) {
    // The fixed seed repeats the same operations on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    {
        CKuvList list;
        std::list<int> model;
        for (int op = 0; op < 3000; ++op) {
            const int size = static_cast<int>(model.size());
            // The index runs from 0 to size inclusive; i == size is the out-of-range probe that
            // the list must refuse. Then `at` is end(), and the i < size checks keep it from being
            // dereferenced.
            const int i = size ? static_cast<int>(random() % (size + 1)) : 0;
            auto at = std::next(model.begin(), std::min(i, size));
            switch (random() % 7) {
                case 0:
                    list.AddHead(new Counted(op));
                    model.push_front(op);
                    break;
                case 1:
                case 2:
                    list.AddTail(new Counted(op));
                    model.push_back(op);
                    break;
                case 3:
                    EXPECT_EQ(list.RemoveAt(i), i < size);
                    if (i < size) model.erase(at);
                    break;
                case 4: {
                    CKuvObject* o = list.GetAt(i);
                    EXPECT_EQ(value_of(o), i < size ? *at : -1);
                    if (o) {
                        // Detach unlinks the object without deleting it, so the test deletes it
                        // itself.
                        EXPECT_EQ(list.Detach(o), 1);
                        delete o;
                        model.erase(at);
                    }
                    break;
                }
                case 5:
                    // Out of range, nullptr is passed because a refused call would leave a new
                    // object without an owner.
                    EXPECT_EQ(list.ReplaceAt(i, i < size ? new Counted(-op) : nullptr), i < size);
                    if (i < size) *at = -op;
                    break;
                case 6:
                    if (random() % 8 == 0) {
                        // Truncate keeps the first i entries: with 5 entries, Truncate(2) leaves
                        // those at 0 and 1. The extra 1-in-8 draw keeps it rare enough for the
                        // list to grow.
                        EXPECT_EQ(list.Truncate(i), i < size);
                        if (i < size) model.erase(at, model.end());
                    }
                    break;
            }
            // Checked after each operation, this catches an object that was leaked or deleted too
            // early at the step that caused it.
            EXPECT_EQ(Counted::alive, static_cast<int>(model.size()));
        }
        expect_same(list, model);
        // The clone must own objects of its own, since both lists delete their entries at the end
        // of this block.
        std::unique_ptr<CKuvList> copy(list.Clone());
        expect_same(*copy, model);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ListTest, EdgeCases) {
    CKuvList list;
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.RemoveHead(), 0);
    EXPECT_EQ(list.DetachTail(), 0);
    auto* shared = new Counted(1);
    list.AddTail(shared);
    list.AddTail(new Counted(2));
    list.AddTail(shared);
    EXPECT_EQ(list.Remove(shared), 1);  // only the first entry goes (and deletes the object)
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.PutAt(1, nullptr), 1);  // the last entry still points at the deleted object
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(value_of(list.Last()), -1);
    // A null entry counts as an entry: the clone keeps it in its place and does not try to clone
    // it.
    std::unique_ptr<CKuvList> copy(list.Clone());
    EXPECT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->GetAt(1), nullptr);
    EXPECT_EQ(list.Truncate(3), 0);
    EXPECT_EQ(list.Truncate(0), 1);
    EXPECT_EQ(list.Count(), 0);
    // Cleared by hand because copy is still in scope at the count below and would otherwise hold a
    // live object.
    copy->Clear();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ListTest, DetachAllKeepsTheObjects) {
    // A stack object, entered twice: were DetachAll or the list's destructor to delete it, that
    // would be an invalid delete.
    Counted outside(5);
    CKuvList list;
    list.AddTail(&outside);
    list.AddTail(&outside);
    list.DetachAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Counted::alive, 1);
}

TEST(ProfileRecordsTest, CopiesShareTextsAndCloneKeys) {
    CKuvProfileSection section;
    section.name = "KUV";
    section.line = 3;
    auto* key = new CKuvProfileKey();
    key->key = "Names";
    key->value = "ascii";
    section.keys->AddTail(key);
    std::unique_ptr<CKuvProfileSection> copy(section.Clone());
    EXPECT_EQ(copy->line, 3);
    EXPECT_EQ(copy->name.Data(), section.name.Data());  // shared body
    ASSERT_EQ(copy->keys->Count(), 1);
    // Each section needs its own key objects because each deletes its list, while string bodies
    // can be shared.
    EXPECT_NE(copy->keys->First(), key);
    EXPECT_EQ(static_cast<CKuvProfileKey*>(copy->keys->First())->value, "ascii");
    EXPECT_STREQ(KuvWindowsFlavour(), "WinNT");
}

}  // namespace
