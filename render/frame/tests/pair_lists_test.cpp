// The record lists, block definition, point transformation and the arbitrary axis against the
// fake host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/frame/tests/fake_host.h"

namespace {

class PairListsTest : public MessageFileHostTest {
  protected:
    // The handle comes before the name here, while the pair list stores the name first. The caller
    // frees the list.
    QelItem* record(const char* name, const char* handle) {
        return qel_buildlist(5, handle, 1000, name, 0);
    }
    // Reads the string member of every item, so it suits only lists made up of texts.
    std::vector<std::string> strings(const QelItem* list) {
        std::vector<std::string> texts;
        for (; list != nullptr; list = list->next) texts.push_back(list->value.string);
        return texts;
    }
};

TEST_F(PairListsTest, PairsStayInNameOrder) {
    QelItem* pairs = nullptr;
    for (const auto& [name, handle] : {std::pair{"PINE", "2A"}, {"ASH", "2B"}, {"OAK", "2C"}}) {
        QelItem* data = record(name, handle);
        pairlist_insert_sorted(&pairs, data);
        // The source list is freed right after the insertion, so the pairs must hold their own
        // copies of the texts.
        qel_freelist(data);
    }
    // A name inserted without a record gets an empty text as its handle, which keeps the list in
    // steps of two.
    pairlist_insert_name(&pairs, "BIRCH");
    EXPECT_EQ(strings(pairs),
              (std::vector<std::string>{"ASH", "2B", "BIRCH", "", "OAK", "2C", "PINE", "2A"}));
    // ASH is the first pair and PINE the last, so both ends are covered. Removing the first one
    // has to change the caller's pointer.
    pairlist_remove(&pairs, "ASH");
    pairlist_remove(&pairs, "PINE");
    EXPECT_EQ(strings(pairs), (std::vector<std::string>{"BIRCH", "", "OAK", "2C"}));
    // The quiet form answers 0 and leaves its message in the shared text, whereas the plain form
    // unwinds to the guard.
    EXPECT_EQ(pairlist_remove_quiet(&pairs, "ELM"), 0);
    EXPECT_STREQ(rnd_shared_text(), "Record ELM is not in the list.");
    EXPECT_EQ(rnd_guard([&] { pairlist_remove(&pairs, "ELM"); }), 3);
    // Only the names go back, without the handles; an empty list is answered with nil.
    EXPECT_EQ(pairlist_return_names(pairs), RTEMPTY);
    EXPECT_EQ(host().returned, (std::vector<std::string>{"BIRCH", "OAK"}));
    qel_freelist(pairs);
    EXPECT_EQ(pairlist_return_names(nullptr), RTEMPTY);
    EXPECT_EQ(host().answers, (std::vector<std::string>{"list", "nil"}));
}

TEST_F(PairListsTest, BlockIsDefinedOnceAtTheUcsOrigin) {
    blk_define("RM_SDB");
    ASSERT_EQ(host().made.size(), 2u);
    EXPECT_EQ(host().made[0], (std::vector<int>{0, 2, 8, 70, 10}));
    EXPECT_EQ(host().made_texts[0], "BLOCK RM_SDB UMBREL");
    EXPECT_EQ(host().made_texts[1], "ENDBLK 0");
    // Entered by hand so that the second blk_define finds the block and makes nothing more.
    host().table_records.insert("BLOCK/RM_SDB");
    blk_define("RM_SDB");
    EXPECT_EQ(host().made.size(), 2u);
    double origin[3];
    pt_trans_0_1(origin);
    EXPECT_EQ(origin[0], 10.0);  // the fake host's user system sits at 10,10,10
}

// For a normal close to Z the axis is Y cross normal: (0.01, 0.01, 1) gives (1, 0, -0.01).
// Otherwise it is Z cross normal: (0, 0.5, 0.5) gives (-0.5, 0, 0). The results are not scaled to
// unit length.
TEST_F(PairListsTest, ArbitraryAxis) {
    struct Case {
        double normal[3], axis[3];
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}},
        {{0.01, 0.01, 1}, {1, 0, -0.01}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0.5, 0.5}, {-0.5, 0, 0}},
    };
    for (const Case& c : cases) {
        double axis[3];
        geo_arbitrary_x(c.normal, axis);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(axis[i], c.axis[i]) << c.normal[0];
    }
}

TEST_F(PairListsTest, BlankTextsHoldNoVisibleCharacter) {
    const std::pair<const char*, int> cases[] = {{nullptr, 1}, {"", 1},  {" \t ", 1},
                                                 {"  a", 0},   {"7", 0}, {"-", 0}};
    for (const auto& [text, blank] : cases) {
        // The null text is replaced in the message because a null character pointer must not be
        // streamed.
        EXPECT_EQ(text_is_blank(text), blank) << (text ? text : "(null)");
    }
}

}  // namespace
