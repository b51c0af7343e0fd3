// The drawable list: splitting and order, compaction into groups, erasure with remainders and
// the search path, removal inside a rectangle, drawing part of the screen through the twin, and
// the renditions per colour and per list.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dldriver/dl_dots.h"
#include "dldriver/dl_polyline.h"
#include "dldriver/dl_segments.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace dl_test {
namespace {

// A page source that yields no page, so the pool cannot grow while it is installed. A null source
// puts the usual one back, which a test must do before anything else needs a block.
void* no_page_for_lists(std::size_t) {
    return nullptr;
}

// Three-point polylines never group, so the leaves show the order of arrival.
Points corner(int i, int x0 = 0) {
    // Each corner starts 100 units right of the last, so the first x names the index: corner(39)
    // is (3900,0), (3950,0), (3950,50). x0 shifts the whole row and leaves the spacing alone.
    return {{x0 + 100 * i, 0}, {x0 + 100 * i + 50, 0}, {x0 + 100 * i + 50, 50}};
}

int first_x(const DL_Drawable* d) {
    return d->points()[0].x;
}

// Erases by a temporary polyline of colour 0 and returns what erase_matching gives: -1 when
// something was cut, 0 when nothing matched. A caller that passes `remainder` owns what comes
// back, which may be null; otherwise it is deleted here.
int erase(DL_Drawable_List& list, const Points& points, DL_Drawable** remainder = nullptr) {
    DL_Drawable* erasing = polyline(0, points);
    DL_Match_Record record = DL_Match_Record_For(*erasing);
    // The record is built from the erasing polyline, so that polyline is deleted only after the
    // search is over.
    const int result = list.erase_matching(record);
    if (remainder != nullptr) {
        *remainder = record.remainder;
    } else {
        delete record.remainder;
    }
    delete erasing;
    return result;
}

// A leaf holds 33 drawables and divides on the next one. The walk over the leaves afterwards must
// still give the order of arrival, because that is the order of drawing.
TEST_F(ListTest, A34thElementSplitsTheLeafAndOrderIsKept) {
    const auto list = make_list();
    for (int i = 0; i < 33; ++i) add(*list, 1, corner(i));
    EXPECT_TRUE(list->root().is_leaf());
    EXPECT_EQ(list->count(), 33);
    add(*list, 1, corner(33));
    EXPECT_FALSE(list->root().is_leaf());
    EXPECT_EQ(list->count(), 34);
    const auto stored = leaves(list->root());
    ASSERT_EQ(stored.size(), 34u);
    for (int i = 0; i < 34; ++i) EXPECT_EQ(first_x(stored[i]), 100 * i) << i;
}

TEST_F(ListTest, ALeafAtLevel30NeverSplits) {
    const auto list = make_list();
    // The node is built by hand at level 30 and hangs in no list, so the test deletes it itself.
    // The list is passed to insert only as an argument.
    DL_Region_Node* node = DL_Pool_New<DL_Region_Node>(DL_Extent{0, 0, 7, 7}, 30);
    ASSERT_NE(node, nullptr);
    for (int i = 0; i < 40; ++i) {
        // Every point has x from 0 to 3 and y from 0 to 2, inside the region of 0 to 7. 40
        // drawables are more than the 33 that a leaf of the list keeps, so only the level can hold
        // back the split.
        DL_Drawable* d = polyline(1, {{i % 2, 0}, {3, i % 3}, {1, 1}});
        DL_Extent extent;
        EXPECT_EQ(node->insert(d, d->get_extent(extent), *list), 1);
    }
    EXPECT_TRUE(node->is_leaf());
    EXPECT_EQ(node->count, 40);
    delete node;
}

// What a leaf holds: kind and count of each drawable.
std::vector<std::pair<int, int>> kinds_and_counts(const DL_Region_Node& root) {
    // count() is in points, not in vectors: a group of three vectors shows as 6, a group of three
    // dots as 3.
    std::vector<std::pair<int, int>> found;
    for (const DL_Drawable* d : leaves(root)) found.emplace_back(d->kind(), d->count());
    return found;
}

TEST_F(ListTest, CompactionGroupsRunsOfVectorsOfOneColour) {
    using Held = std::vector<std::pair<int, int>>;
    {
        const auto list = make_list();
        for (int i = 0; i < 3; ++i) add(*list, 1, {{i, 0}, {i, 9}});
        // The change of colour ends the run. The three vectors before it become one group of 6
        // points, and this one stays a polyline because it has no neighbour to join.
        add(*list, 2, {{5, 0}, {5, 9}});
        list->compact();
        EXPECT_EQ(kinds_and_counts(list->root()),
                  (Held{{DL_KIND_SEGMENT_GROUP, 6}, {DL_KIND_POLYLINE, 2}}));
        EXPECT_EQ(points_of(*leaves(list->root())[0]),
                  (Points{{0, 0}, {0, 9}, {1, 0}, {1, 9}, {2, 0}, {2, 9}}));
        EXPECT_EQ(list->count(), 2);
    }
    {
        const auto list = make_list();
        // A segment group takes at most 16 vectors, so 20 of them give one group of 32 points and
        // a second of the 4 left over, 8 points.
        for (int i = 0; i < 20; ++i) add(*list, 1, {{i, 0}, {i, 9}});
        list->compact();
        EXPECT_EQ(kinds_and_counts(list->root()),
                  (Held{{DL_KIND_SEGMENT_GROUP, 32}, {DL_KIND_SEGMENT_GROUP, 8}}));
    }
    {
        // Zero-length vectors become dots of their first point; a longer vector ends the run.
        const auto list = make_list();
        for (int i = 0; i < 3; ++i) add(*list, 1, {{i, 4}, {i, 4}});
        // It has the colour of the three before it, so only its length keeps it out of the dot
        // group.
        add(*list, 1, {{0, 0}, {8, 0}});
        list->compact();
        EXPECT_EQ(kinds_and_counts(list->root()),
                  (Held{{DL_KIND_DOT_GROUP, 3}, {DL_KIND_POLYLINE, 2}}));
        EXPECT_EQ(points_of(*leaves(list->root())[0]), (Points{{0, 4}, {1, 4}, {2, 4}}));
    }
}

TEST_F(ListTest, CompactionWithoutABlockLeavesTheRun) {
    const auto list = make_list();
    for (int i = 0; i < 4; ++i) add(*list, 1, {{i, 0}, {i, 9}});
    // The source is changed after the vectors are added, since those need blocks too. Compaction
    // must get its group's block before it gives up the vectors, or a refusal here would lose
    // them.
    DL_Pool_Set_Page_Source(&no_page_for_lists);
    list->compact();
    // The page source belongs to the pool and not to this list, so it would stay in force for
    // later tests if it were left.
    DL_Pool_Set_Page_Source(nullptr);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(leaves(list->root()).size(), 4u);
}

TEST_F(ListTest, AnEraseMatchingOnlyTheFirstPartLeavesItsRemainder) {
    const auto list = make_list();
    add(*list, 1, {{0, 0}, {10, 0}});
    DL_Drawable* remainder = nullptr;
    // The first erasing vector removes the stored one and the search goes on from (10,0). Nothing
    // holds (10,0) to (20,0), so the points from (10,0) onwards come back as a drawable of the
    // erasing colour, 0, owned by the caller.
    EXPECT_EQ(erase(*list, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, &remainder), -1);
    EXPECT_EQ(list->count(), 0);
    ASSERT_NE(remainder, nullptr);
    EXPECT_EQ(points_of(*remainder), (Points{{10, 0}, {20, 0}, {30, 0}}));
    EXPECT_EQ(remainder->colour, 0);
    delete remainder;
    // Nothing matched: no remainder, and nothing changed.
    add(*list, 1, {{0, 0}, {10, 0}});
    // `remainder` still holds the deleted pointer here; erase overwrites it on every call, and
    // null is what shows that nothing was left over.
    EXPECT_EQ(erase(*list, {{50, 0}, {60, 0}, {70, 0}}, &remainder), 0);
    EXPECT_EQ(remainder, nullptr);
    EXPECT_EQ(list->count(), 1);
}

TEST_F(ListTest, AnErasingPolylineCutsEveryDrawableItRunsThrough) {
    const auto list = make_list();
    add(*list, 1, {{0, 0}, {10, 0}, {20, 0}});
    add(*list, 2, {{20, 0}, {30, 0}, {40, 0}});
    DL_Drawable* remainder = nullptr;
    // The first drawable loses (10,0) to (20,0), and the search carries on from (20,0) into the
    // second, which loses (20,0) to (30,0). The erasing points are then used up, so there is no
    // remainder.
    EXPECT_EQ(erase(*list, {{10, 0}, {20, 0}, {30, 0}}, &remainder), -1);
    EXPECT_EQ(remainder, nullptr);
    std::vector<Points> left;
    for (const DL_Drawable* d : leaves(list->root())) left.push_back(points_of(*d));
    EXPECT_EQ(left, (std::vector<Points>{{{0, 0}, {10, 0}}, {{30, 0}, {40, 0}}}));
    // One piece is left of each drawable and stands in its place, so both the count and the order
    // stay as they were.
    EXPECT_EQ(list->count(), 2);
}

TEST_F(ListTest, SuccessiveErasuresFollowTheDrawingOrderFromTheSearchPath) {
    const auto list = make_list();
    // 40 corners are more than one leaf holds, so the erasures below have a tree to search and a
    // path to keep.
    for (int i = 0; i < 40; ++i) add(*list, 1, corner(i));
    const int deepest = list->search_depth();
    // This is the second vector of corner 39, the last one added. Its first vector, (3900,0) to
    // (3950,0), is what stays at the back of the order.
    EXPECT_EQ(erase(*list, {{3950, 0}, {3950, 50}}), -1);
    const int depth = list->search_depth();
    EXPECT_GT(depth, deepest);
    // The next erasures start in the leaf of the last; one in another region climbs to it.
    EXPECT_EQ(erase(*list, {{3850, 0}, {3850, 50}}), -1);
    EXPECT_EQ(list->search_depth(), depth);
    // The first vector of corner 0 lies far from the leaf of the last erasure. The path has to
    // climb until a node covers it, or a vector that is stored would be reported as not found.
    EXPECT_EQ(erase(*list, {{0, 0}, {50, 0}}), -1);
    EXPECT_EQ(list->count(), 40);  // each cut left one piece
    // The same vector again gives 0: the piece left of corner 0 runs from (50,0) to (50,50) and no
    // longer holds it.
    EXPECT_EQ(erase(*list, {{0, 0}, {50, 0}}), 0);
    const auto stored = leaves(list->root());
    EXPECT_EQ(points_of(*stored.back()), (Points{{3900, 0}, {3950, 0}}));
    EXPECT_EQ(points_of(*stored.front()), (Points{{50, 0}, {50, 50}}));
}

TEST_F(ListTest, RemovingInsideANodesRegionDeletesTheNodeAtOnce) {
    const auto list = make_list();
    // 2^30 is where the second child's region begins along x: the first child covers 0 to 2^30 -
    // 1, both ends included. The 20 shifted corners therefore share no node below the root with
    // the near ones.
    constexpr int kFar = 1 << 30;
    for (int i = 0; i < 20; ++i) add(*list, 1, corner(i));
    for (int i = 0; i < 20; ++i) add(*list, 2, corner(i, kFar));
    ASSERT_FALSE(list->root().is_leaf());
    const auto* near_node = static_cast<const DL_Region_Node*>(list->root().first);
    EXPECT_EQ(near_node->region, (DL_Extent{0, 0, kFar - 1, kFar - 1}));
    EXPECT_EQ(list->count_in(near_node->region), 20);
    // The rectangle equals the region of a whole child, so that child goes with all its drawables,
    // and the root's first and last then name the same remaining child.
    list->remove_inside(near_node->region);
    EXPECT_EQ(list->count(), 20);
    EXPECT_EQ(list->root().first, list->root().last);
    for (const DL_Drawable* d : leaves(list->root())) EXPECT_EQ(d->colour, 2);
    EXPECT_FALSE(list->exceeds({0, 0, kFar - 1, kFar - 1}, 1));
    // A limit of -1 is below every count, zero included, so this holds even for a rectangle with
    // nothing in it.
    EXPECT_TRUE(list->exceeds(kWindow, -1));
}

TEST_F(ListTest, APartOfTheScreenDrawsThroughTheTwinWithItsClip) {
    const auto list = make_list();
    // At about 0.23 pixel per unit, 218 and 219 both land on pixel 50, the last of the screen. The
    // other vector lies near the bottom edge, outside the part drawn below, so just one call is
    // recorded.
    add(*list, 3, {{218, 218}, {219, 219}});
    add(*list, 3, {{10, 10}, {100, 10}});
    list->draw_in_screen_rect({50, 50, 60, 60});  // touches the screen at its top-right pixel
    // The request is cut to the screen, whose last pixel is 50, so 50 to 60 shrinks to the single
    // pixel 50 both ways.
    EXPECT_EQ(list->twin()->clip_rect(), (DL_Extent{50, 50, 50, 50}));
    ASSERT_EQ(recording.drawings.size(), 1u);
    EXPECT_EQ(recording.drawings[0].hard_clip, (ZT_Int_Rectangle{50, 50, 50, 50}));
    EXPECT_EQ(recording.drawings[0].line_index, index_of(3));

    recording.drawings.clear();
    // A rectangle that covers the screen needs no narrower clip, so the list draws both vectors
    // itself. ZT_Int_Rectangle gives low and high for one axis and then the other, where DL_Extent
    // gives both lows and then both highs.
    list->draw_in_screen_rect({-5, -5, 80, 80});  // the whole screen: the list itself
    EXPECT_EQ(recording.drawings.size(), 2u);
    for (const auto& call : recording.drawings) {
        EXPECT_EQ(call.hard_clip, (ZT_Int_Rectangle{0, 50, 0, 50}));
    }
    recording.drawings.clear();
    // Beyond pixel 50 nothing of the screen is left after the cut, and no drawing call may be made
    // at all.
    list->draw_in_screen_rect({60, 60, 80, 80});
    EXPECT_TRUE(recording.drawings.empty());
}

TEST_F(ListTest, AListDrawsAnotherThroughItsTransformAndRenditions) {
    const auto stored = make_list();
    add(*stored, 7, {{10, 10}, {200, 200}});
    DL_Drawable_List aerial(0, graphics, true);
    aerial.set_window_rect(kWindow);
    aerial.set_screen_rect({0, 0, 20, 20});
    // The drawables stay in `stored`, but the transform, the clip and the renditions are those of
    // `aerial`. It had no drawable of colour 7 of its own, so the rendition for 7 has to be made
    // during this call.
    aerial.draw_list_through(*stored, kWindow);
    ASSERT_NE(aerial.rendition(7), nullptr);
    ASSERT_EQ(recording.drawings.size(), 1u);
    EXPECT_EQ(recording.drawings[0].hard_clip, (ZT_Int_Rectangle{0, 20, 0, 20}));
    // x = 200 would land near pixel 46 on the stored list's screen. Staying within 20 shows that
    // the other list's transform was used.
    EXPECT_LE(recording.drawings[0].points[1].x, 20.0f);
    // A part of its screen: through its twin, clipped there.
    recording.drawings.clear();
    // The rectangle is in world units: 0 to 110 is about half the window, which gives pixels 0 to
    // 10 of this 20-pixel screen.
    aerial.draw_list_through(*stored, {0, 0, 110, 110});
    ASSERT_EQ(recording.drawings.size(), 1u);
    EXPECT_EQ(recording.drawings[0].hard_clip, (ZT_Int_Rectangle{0, 10, 0, 10}));
}

TEST_F(ListTest, RenditionsPerColourAreMadeOnceAndInTheTwin) {
    const auto list = make_list();
    EXPECT_NE(list->rendition(0), nullptr);
    // A colour has no rendition until a drawable of that colour is added; colour 0 has one from
    // the start.
    EXPECT_EQ(list->rendition(5), nullptr);
    add(*list, 5, {{0, 0}, {1, 1}});
    const ZT_Rendition* made = list->rendition(5);
    ASSERT_NE(made, nullptr);
    add(*list, 5, {{2, 2}, {3, 3}});
    // The second drawable of colour 5 must find the rendition already made. The pointer is
    // compared, so an equal copy would not pass.
    EXPECT_EQ(list->rendition(5), made);
    EXPECT_EQ(made->line().color.index, index_of(5));
    EXPECT_EQ(made->face().color.index, index_of(5));
    ASSERT_NE(list->twin()->rendition(5), nullptr);
    EXPECT_EQ(list->twin()->rendition(5)->line().color.index, index_of(5));
    // The graphics object's map is looked up from -18 to 255. These two colours lie one step past
    // either end and must give null, not a neighbouring entry.
    EXPECT_EQ(list->rendition(-19), nullptr);
    EXPECT_EQ(list->rendition(256), nullptr);
}

TEST_F(ListTest, ListsThreeAndFiveAreDottedWithTheirBackgrounds) {
    struct Case {
        int index, line_pattern, face_pattern, background, drawing_mode;
    };
    // Pattern and drawing mode vary separately: 3 and 5 share the pattern, 5 and 6 share the mode.
    // The four lists together show that neither setting follows from the other, and that only list
    // 3 has background 2.
    for (const Case c :
         {Case{0, 0, 0, 1, 13}, Case{3, 2, 2, 2, 13}, Case{5, 2, 2, 1, 7}, Case{6, 0, 0, 1, 7}}) {
        const auto list = make_list(c.index);
        const ZT_Rendition& r = *list->rendition(0);
        EXPECT_EQ(r.line().pattern, c.line_pattern) << c.index;
        EXPECT_EQ(r.face().pattern, c.face_pattern) << c.index;
        EXPECT_EQ(r.line().background_mode, c.background) << c.index;
        EXPECT_EQ(r.misc().drawing_mode, c.drawing_mode) << c.index;
    }
    // The exclusive-or lists draw colour -1 with their base rendition itself.
    const auto xor_list = make_list(5);
    ASSERT_NE(xor_list->rendition(-1), nullptr);
    EXPECT_EQ(xor_list->rendition(-1)->line().color.index, -1);
    // An ordinary list has no rendition for -1, so a caller must allow for null there.
    EXPECT_EQ(make_list(0)->rendition(-1), nullptr);
}

TEST_F(ListTest, ANullDrawableIsNotStored) {
    const auto list = make_list();
    // A drawable is null when the pool had no block for it. add has to accept that, so that the
    // result of a factory can be passed straight on.
    list->add(nullptr, kWindow);
    EXPECT_EQ(list->count(), 0);
    list->draw_all();
    EXPECT_TRUE(recording.drawings.empty());
}

}  // namespace
}  // namespace dl_test
