// The drawable families: extents, factories and sizes, the line rule as the entries receive it,
// and the cuts of polylines, segment groups and dot groups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dldriver/dl_dots.h"
#include "dldriver/dl_polyline.h"
#include "dldriver/dl_segments.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace dl_test {
namespace {

void* no_page(std::size_t) {
    return nullptr;
}

// Deletes what a test made when it ends.
struct Owned {
    // A cut may hand back two pieces joined by `link`, so each entry is treated as the head of a
    // chain. The next element is read before the current one is deleted, and a null entry is
    // simply passed over.
    ~Owned() {
        for (DL_List_Element* e : elements) {
            while (e != nullptr) {
                DL_List_Element* next = e->link;
                delete e;
                e = next;
            }
        }
    }
    // Takes ownership and returns the same pointer, so it can wrap a factory call. Keep only the
    // head of a chain: an element kept on its own as well would be deleted twice.
    DL_Drawable* keep(DL_Drawable* d) {
        elements.push_back(d);
        return d;
    }
    std::vector<DL_List_Element*> elements;
};

// The segment and dot factories take a colour and a count only, so the points are written
// afterwards. The loop runs over `points` and not over the drawable's count, so both must agree:
// two segments need four points.
DL_Drawable* filled(DL_Drawable* d, const Points& points) {
    for (std::size_t i = 0; i < points.size(); ++i) d->points()[i] = points[i];
    return d;
}

TEST(DlExtents, OfPointsAndAdded) {
    const DL_Point one{-7, 12};
    DL_Extent e;
    EXPECT_EQ(DL_Extent_Of_Points(e, 1, &one), (DL_Extent{-7, 12, -7, 12}));
    DL_Extent empty = kDL_Empty_Extent;
    // With a count of 0 the extent stays exactly as it was, so the empty extent is still
    // recognised as empty.
    DL_Extent_Add_Points(0, &one, empty);
    EXPECT_EQ(empty, kDL_Empty_Extent);
    EXPECT_TRUE(DL_Extent_Is_Empty(empty));
    // Points of negative coordinates added to the empty extent give their own extent.
    const DL_Point two[2] = {{-7, -3}, {-2, -9}};
    DL_Extent_Add_Points(2, two, empty);
    // The lows and highs come from different points: x from -7 to -2, y from -9 to -3. An extent
    // that had started from 0 would end with highs of 0 instead.
    EXPECT_EQ(empty, (DL_Extent{-7, -9, -2, -3}));
    // Equal is -1 and different is 0, and a run of no points counts as equal, whatever the
    // pointers are.
    EXPECT_EQ(DL_Points_Equal(0, two, &one), -1);
    EXPECT_EQ(DL_Points_Equal(1, two, two), -1);
    EXPECT_EQ(DL_Points_Equal(2, two, two + 1), 0);
}

TEST(DlFactories, CountsKindsAndSizes) {
    Owned owned;
    Points forty;
    for (int i = 0; i < 40; ++i) forty.push_back({i, 2 * i});
    DL_Drawable* kept = owned.keep(polyline(7, forty));
    ASSERT_NE(kept, nullptr);
    // A polyline keeps at most 32 points, the first ones, and drops the other 8 without failing. A
    // caller with more points has to make further drawables itself.
    EXPECT_EQ(kept->count(), 32);
    EXPECT_EQ(points_of(*kept), Points(forty.begin(), forty.begin() + 32));
    EXPECT_EQ(kept->kind(), DL_KIND_POLYLINE);
    EXPECT_EQ(kept->link, nullptr);
    // The colour keeps its low 16 bits, signed.
    EXPECT_EQ(owned.keep(polyline(0x1fffe, {{0, 0}, {1, 1}}))->colour, -2);

    // Below the family's minimum there is no drawable (and nothing is read).
    EXPECT_EQ(DL_New_Polyline(1, 1, nullptr), nullptr);
    // The second argument counts segments, from 1 to 16, while DL_New_Dots counts points, from 1
    // to 32. Unlike a polyline that is too long, a count above the limit gives null and is not cut
    // down.
    EXPECT_EQ(DL_New_Segments(1, 0), nullptr);
    EXPECT_EQ(DL_New_Segments(1, 17), nullptr);
    EXPECT_EQ(DL_New_Dots(1, 0), nullptr);
    EXPECT_EQ(DL_New_Dots(1, 33), nullptr);

    DL_Drawable* segments = owned.keep(DL_New_Segments(3, 16));
    // 16 segments hold 32 points, and count() gives the points.
    EXPECT_EQ(segments->count(), 32);
    EXPECT_EQ(segments->kind(), DL_KIND_SEGMENT_GROUP);
    DL_Drawable* dots = owned.keep(DL_New_Dots(3, 32));
    EXPECT_EQ(dots->count(), 32);
    EXPECT_EQ(dots->kind(), DL_KIND_DOT_GROUP);

    // A drawable of n points is its header and the points, one pool block.
    EXPECT_EQ(sizeof(DL_Polyline_Drawable<2>), 24u + 8u * 2);
    EXPECT_EQ(sizeof(DL_Dot_Drawable<1>), 24u + 8u);
    EXPECT_EQ(sizeof(DL_Segment_Drawable<32>), 24u + 8u * 32);
    // 24 + 8 * 32 is 280 bytes, and the step is a quarter of that, 70.
    EXPECT_EQ(DL_Pool_Step(sizeof(DL_Polyline_Drawable<32>)), 70);
}

TEST(DlFactories, NoBlockGivesNoDrawable) {
    DL_Pool_Set_Page_Source(&no_page);
    const DL_Point two[2] = {{0, 0}, {1, 1}};
    // The counts are all valid here, so null can only come from the pool. Every factory passes
    // that on as null, and callers must check for it.
    EXPECT_EQ(DL_New_Polyline(1, 2, two), nullptr);
    EXPECT_EQ(DL_New_Segments(1, 3), nullptr);
    EXPECT_EQ(DL_New_Dots(1, 5), nullptr);
    DL_Pool_Set_Page_Source(nullptr);
}

using LineRuleTest = ListTest;

// What one drawing call should receive: world points, and how far right of the last kept one
// the appended point lies (0: none).
struct LineCase {
    std::string name;
    Points points;
    DL_Draw_Space space;
    int entry;
    Points kept;
    float appended_dx;
};

TEST_F(LineRuleTest, EntriesReceiveTheKeptPointsAndTheEndPixel) {
    const auto dc = DL_Draw_Space::device;
    const auto two_d = DL_Draw_Space::clipped_2d;
    // A point that falls on the pixel of the last kept one is dropped. If only one pixel remains,
    // the call is a dot; otherwise one more point is appended beside the last, so that the end
    // pixel is drawn too. In the right-edge cases the device entry steps to the left instead,
    // while the 2-D entry still steps right.
    const LineCase cases[] = {
        // 0 and 1 map to -0.49 and -0.26: one pixel, one dot at the unrounded first point.
        {"one pixel, device", {{0, 0}, {1, 0}}, dc, ZT_ACTION_DC_DOT, {{0, 0}}, 0},
        {"one pixel, 2-D", {{0, 0}, {1, 0}, {1, 1}}, two_d, ZT_ACTION_2D_DOT, {{0, 0}}, 0},
        // 170 maps to 38.73 (pixel 39), 169 to exactly 38.5 (pixel 38: half to even).
        {"half to even", {{170, 0}, {169, 0}}, dc, ZT_ACTION_DC_POLYLINE, {{170, 0}, {169, 0}}, 1},
        // 168 maps to 38.27: 169 lies on its pixel and is dropped.
        {"last pixel dropped",
         {{168, 0}, {169, 0}, {180, 0}},
         dc,
         ZT_ACTION_DC_POLYLINE,
         {{168, 0}, {180, 0}},
         1},
        {"earlier pixel kept",
         {{168, 0}, {180, 0}, {168, 0}},
         two_d,
         ZT_ACTION_2D_POLYLINE,
         {{168, 0}, {180, 0}, {168, 0}},
         1},
        // 215 maps to 49.1, at the screen's right edge minus 1.
        {"right edge, device",
         {{0, 0}, {215, 0}},
         dc,
         ZT_ACTION_DC_POLYLINE,
         {{0, 0}, {215, 0}},
         -1},
        {"right edge, 2-D",
         {{0, 0}, {215, 0}},
         two_d,
         ZT_ACTION_2D_POLYLINE,
         {{0, 0}, {215, 0}},
         1},
    };
    const auto list = make_list();
    // Nothing is added to this list, so the rendition for colour 4 has to be made by hand before a
    // line can be drawn with it.
    list->ensure_colour(4);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        recording.drawings.clear();
        DL_Draw_Line_Run(*list, 4, static_cast<int>(c.points.size()), c.points.data(), c.space);
        ASSERT_EQ(recording.drawings.size(), 1u);
        const zt_test::DrawingCall& call = recording.drawings[0];
        EXPECT_EQ(call.entry, c.entry);
        EXPECT_EQ(call.line_index, index_of(4));
        // An appended_dx of 0 means no point is appended, so the two dot cases expect one point
        // and the others one more than they keep.
        ASSERT_EQ(call.points.size(), c.kept.size() + (c.appended_dx != 0 ? 1 : 0));
        for (std::size_t i = 0; i < c.kept.size(); ++i) {
            // The entries receive the unrounded positions. Rounding only decides which points
            // share a pixel.
            const ZT_Point3D expected = list->to_screen(c.kept[i]);
            EXPECT_EQ(call.points[i].x, expected.x) << i;
            EXPECT_EQ(call.points[i].y, expected.y) << i;
        }
        if (c.appended_dx != 0) {
            const ZT_Point3D last = list->to_screen(c.kept.back());
            EXPECT_EQ(call.points.back().x, last.x + c.appended_dx);
            EXPECT_EQ(call.points.back().y, last.y);
        }
    }
    // The half-to-even case rests on 169 giving exactly 38.5. If the fixture's window or screen
    // changed, that case could pass without trying the tie, and this line would show it.
    EXPECT_EQ(list->to_screen({169, 0}).x, 38.5f);
}

TEST_F(LineRuleTest, SegmentsDrawOneByOneAndDotsSkipTheLastPixel) {
    Owned owned;
    const auto list = make_list();
    list->ensure_colour(2);
    // The first segment falls on one pixel and is drawn as a dot; the second is a line of its two
    // points and the appended one, three in all. Joined as one polyline, the two would also draw
    // the gap between them.
    DL_Drawable* segments =
        owned.keep(filled(DL_New_Segments(2, 2), {{0, 0}, {1, 0}, {0, 100}, {100, 100}}));
    segments->draw_dc(*list);
    ASSERT_EQ(recording.drawings.size(), 2u);
    EXPECT_EQ(recording.drawings[0].entry, ZT_ACTION_DC_DOT);
    EXPECT_EQ(recording.drawings[1].entry, ZT_ACTION_DC_POLYLINE);
    EXPECT_EQ(recording.drawings[1].points.size(), 3u);

    recording.drawings.clear();
    // 168 and 169 share pixel 38, so the second dot is skipped. The last dot is on pixel 38 again
    // but is drawn, because each dot is compared only with the one before it.
    DL_Drawable* dots =
        owned.keep(filled(DL_New_Dots(2, 4), {{168, 0}, {169, 0}, {180, 0}, {168, 0}}));
    dots->draw_2d(*list);
    ASSERT_EQ(recording.drawings.size(), 3u);
    for (const auto& call : recording.drawings) EXPECT_EQ(call.entry, ZT_ACTION_2D_DOT);
    EXPECT_EQ(recording.drawings[2].points[0].x, list->to_screen({168, 0}).x);
}

// One cut: a stored drawable, the erasing points from the cursor on, and what should follow.
struct CutCase {
    std::string name;
    Points erasing;
    int kind;
    bool matches;
    // An empty list stands both for no match and for a match that uses up the whole drawable;
    // `matches` tells the two apart.
    std::vector<Points> pieces;  // in chain order
    int cursor;                  // index into the erasing points after the cut
};

// Runs one cut on a record built by hand. The record points into the case's own erasing points, so
// the case must outlive it. `stored` remains the caller's to delete, while the replacement chain
// belongs to whoever holds the record and is freed here.
void expect_cut(DL_Drawable& stored, const CutCase& c) {
    SCOPED_TRACE(c.name);
    DL_Match_Record record{};
    record.cursor = c.erasing.data();
    record.end = c.erasing.data() + c.erasing.size();
    record.kind = c.kind;
    EXPECT_EQ(stored.matches(record), c.matches ? 1 : 0);
    EXPECT_EQ(chain_points(record.replacement), c.pieces);
    // Without a match the cursor must stay where it was, since the search goes on to other
    // drawables with the same record.
    EXPECT_EQ(record.cursor - c.erasing.data(), c.matches ? c.cursor : 0);
    Owned owned;
    owned.keep(record.replacement);
}

const Points kSix = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}};

TEST(DlPolylineCuts, PiecesAndCursor) {
    // The piece after the cut comes first in the chain and the piece before it second. A side left
    // with a single point gives no piece. The cursor goes past the last erasing point when all of
    // them matched; in "past the end" it stays at index 2, (50,0), the start of the next vector to
    // look for.
    const CutCase cases[] = {
        {"first vector",
         {{0, 0}, {10, 0}},
         0,
         true,
         {{{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}}},
         2},
        {"middle vector",
         {{20, 0}, {30, 0}},
         0,
         true,
         {{{30, 0}, {40, 0}, {50, 0}}, {{0, 0}, {10, 0}, {20, 0}}},
         2},
        {"run of three vectors",
         {{10, 0}, {20, 0}, {30, 0}, {40, 0}},
         0,
         true,
         {{{40, 0}, {50, 0}}, {{0, 0}, {10, 0}}},
         4},
        // The match stops at the drawable's end: the cursor stays on its last point.
        {"past the end",
         {{30, 0}, {40, 0}, {50, 0}, {60, 0}},
         0,
         true,
         {{{0, 0}, {10, 0}, {20, 0}, {30, 0}}},
         2},
        {"other direction", {{30, 0}, {20, 0}}, 0, false, {}, 0},
        {"not a vector of it", {{0, 0}, {20, 0}}, 0, false, {}, 0},
        {"erasing polygon", {{0, 0}, {10, 0}, {20, 0}}, 1, false, {}, 0},
    };
    for (const CutCase& c : cases) {
        Owned owned;
        expect_cut(*owned.keep(polyline(5, kSix)), c);
    }
    Owned owned;
    // A drawable of one vector leaves nothing behind: the match succeeds with a null replacement,
    // so null alone does not mean failure.
    expect_cut(*owned.keep(polyline(5, {{0, 0}, {10, 0}})),
               {"only vector", {{0, 0}, {10, 0}}, 0, true, {}, 2});
}

TEST(DlPolylineCuts, PiecesTakeTheStoredColour) {
    Owned owned;
    DL_Drawable* stored = owned.keep(polyline(5, kSix));
    // Cutting the middle vector leaves two pieces, so the link followed below is not null.
    const Points erasing = {{20, 0}, {30, 0}};
    DL_Match_Record record{};
    record.cursor = erasing.data();
    record.end = erasing.data() + 2;
    ASSERT_EQ(stored->matches(record), 1);
    owned.keep(record.replacement);
    EXPECT_EQ(record.replacement->colour, 5);
    EXPECT_EQ(static_cast<DL_Drawable*>(record.replacement->link)->colour, 5);
}

TEST(DlCuts, NoBlockForAPieceLeavesTheDrawableWhole) {
    struct Case {
        std::string family;
        // A function and not a finished drawable, so each one is made inside the loop, while the
        // pool can still give a block.
        DL_Drawable* (*make)();
        Points erasing;
    };
    const Case cases[] = {
        {"polyline", [] { return polyline(5, kSix); }, {{20, 0}, {30, 0}}},
        {"segments",
         [] {
             return filled(DL_New_Segments(5, 3), {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
         },
         {{2, 0}, {3, 0}}},
        {"dots",
         [] {
             return filled(DL_New_Dots(5, 3), {{0, 0}, {1, 0}, {2, 0}});
         },
         {{1, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        // Alone in the pool, so no page has room for its pieces.
        Owned owned;
        DL_Drawable* stored = owned.keep(c.make());
        DL_Pool_Set_Page_Source(&no_page);
        DL_Match_Record record{};
        record.cursor = c.erasing.data();
        record.end = c.erasing.data() + c.erasing.size();
        // A cut that cannot get its blocks reports no match. The record must come back untouched,
        // without a half-made chain or a moved cursor, so that the stored drawable can stay.
        EXPECT_EQ(stored->matches(record), 0) << c.family;
        EXPECT_EQ(record.cursor, c.erasing.data()) << c.family;
        EXPECT_EQ(record.replacement, nullptr) << c.family;
        // The source goes back before the next turn of the loop, which needs a page for its own
        // drawable.
        DL_Pool_Set_Page_Source(nullptr);
    }
}

TEST(DlSegmentCuts, PiecesAndCursor) {
    const Points three = {{0, 0}, {10, 0}, {20, 20}, {30, 20}, {40, 40}, {50, 40}};
    // One group holds what is left on both sides of the cut, so there is at most one piece. The
    // cursor moves by one point only, to index 1, (30,20), where the next erasing vector starts.
    const CutCase cases[] = {
        {"middle segment",
         {{20, 20}, {30, 20}, {99, 99}},
         0,
         true,
         {{{0, 0}, {10, 0}, {40, 40}, {50, 40}}},
         1},
        {"other direction", {{30, 20}, {20, 20}}, 0, false, {}, 0},
        // The start matches the first segment's end point only.
        {"start of no segment", {{10, 0}, {20, 20}}, 0, false, {}, 0},
        {"erasing polygon", {{0, 0}, {10, 0}}, 1, false, {}, 0},
    };
    for (const CutCase& c : cases) {
        Owned owned;
        expect_cut(*owned.keep(filled(DL_New_Segments(3, 3), three)), c);
    }
    Owned owned;
    // Both erasing points matched and the cursor still stops at 1, on the last of them. A polyline
    // moves it to 2 in the same case, so the user of the record must take a single point left over
    // as finished.
    expect_cut(*owned.keep(filled(DL_New_Segments(3, 1), {{0, 0}, {10, 0}})),
               {"only segment", {{0, 0}, {10, 0}}, 0, true, {}, 1});
}

TEST(DlDotCuts, PiecesAndCursor) {
    // The point (5,5) is held twice so that the cases can show how many an erasure takes: the
    // first one only.
    const Points held_twice = {{5, 5}, {7, 7}, {5, 5}};
    // A dot is erased by exactly two equal points, a vector of zero length. Both are used up, so
    // the cursor goes to 2. What is left on either side of the dot stays together in one group.
    const CutCase cases[] = {
        {"first occurrence only", {{5, 5}, {5, 5}}, 0, true, {{{7, 7}, {5, 5}}}, 2},
        {"middle dot", {{7, 7}, {7, 7}}, 0, true, {{{5, 5}, {5, 5}}}, 2},
        {"two different points", {{5, 5}, {7, 7}}, 0, false, {}, 0},
        {"more than two points", {{5, 5}, {5, 5}, {5, 5}}, 0, false, {}, 0},
        {"not held", {{6, 6}, {6, 6}}, 0, false, {}, 0},
        {"erasing polygon", {{5, 5}, {5, 5}}, 1, false, {}, 0},
    };
    for (const CutCase& c : cases) {
        Owned owned;
        expect_cut(*owned.keep(filled(DL_New_Dots(3, 3), held_twice)), c);
    }
    Owned owned;
    expect_cut(*owned.keep(filled(DL_New_Dots(3, 1), {{5, 5}})),
               {"only dot", {{5, 5}, {5, 5}}, 0, true, {}, 2});
}

}  // namespace
}  // namespace dl_test
