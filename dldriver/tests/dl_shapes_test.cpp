// Filled polygons, quads, dot rows, texts and images: the fill entry, the strip drawables and
// their cuts, the viewport's pending polygon, and the special drawables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dldriver/dl_dot_row.h"
#include "dldriver/dl_fill_polygon.h"
#include "dldriver/dl_image_drawable.h"
#include "dldriver/dl_polygon.h"
#include "dldriver/dl_quads.h"
#include "dldriver/dl_text_drawable.h"
#include "dldriver/dl_text_screen.h"
#include "dldriver/dl_viewport.h"
#include "dldriver/tests/dl_list_fixture.h"

namespace dl_test {
namespace {

// A viewport whose window is its screen {0, 0, 499, 499}.
class DLShapesTest : public ListTest {
  protected:
    // The base fixture supplies device, graphics and recording; this body gives them matching
    // rectangles. Each list keeps its own window and screen rectangle, so setting only the
    // viewport's would leave the lists without this 500 by 500 area.
    DLShapesTest() {
        graphics.device = &device;
        graphics.window_rect = {0, 0, 499, 499};
        view->screen_rect = view->window_rect = graphics.window_rect;
        for (int n = 0; n < DL_Viewport::kLists; ++n) {
            view->list(n).set_window_rect(graphics.window_rect);
            view->list(n).set_screen_rect(graphics.window_rect);
        }
        // Dropped last, so that a test's counts and entries cover only the calls it causes itself.
        recording.drawings.clear();
    }

    // The stored drawables of list n as (kind, points), in order.
    struct Stored {
        // In the expected values below, 0 is a polyline, 1 a polygon strip and 5 a group of
        // quadrilaterals.
        int kind;
        Points points;
        // Lets EXPECT_EQ compare whole vectors of Stored; PrintTo is the hook GoogleTest finds by
        // argument-dependent lookup to print the points when such a comparison fails.
        bool operator==(const Stored&) const = default;
        friend void PrintTo(const Stored& s, std::ostream* out) {
            *out << "kind " << s.kind << ":";
            for (const DL_Point& p : s.points) *out << " (" << p.x << "," << p.y << ")";
        }
    };
    // Walks the leaves under the list's root and copies their points out, so the result stays
    // usable after the list changes. Shapes still pending or queued are not in the list yet, which
    // is why tests call graphics.flush_all() first.
    std::vector<Stored> stored(int n) const {
        std::vector<Stored> out;
        for (const DL_Drawable* d : leaves(view->list(n).root()))
            out.push_back({d->kind(), points_of(*d)});
        return out;
    }
    // The entries of the recorded calls, in order.
    std::vector<int> entries() const {
        std::vector<int> out;
        for (const zt_test::DrawingCall& c : recording.drawings) out.push_back(c.entry);
        return out;
    }

    // Built from graphics, which is how graphics.flush_all() reaches this viewport's pending
    // shapes. The initialiser runs before the constructor body, so view can already be used there.
    DL_Viewport* view = new DL_Viewport(graphics);
};

// ---- The fill entry ----------------------------------------------------------------------

TEST_F(DLShapesTest, TheFillEntryMakesStripsFansAndCrossingTriangles) {
    // The bow-tie's edges (0,0)-(10,10) and (10,0)-(0,10) meet here, at a point that is not in the
    // input; both expected triangles start with it.
    const DL_Point X{5, 5};
    // Expected points are in strip order, not outline order. The closed square loses its repeated
    // last point and the other four come out as p0, p3, p1, p2, so that each three neighbours form
    // a triangle. Input with fewer than three different points becomes a two-point polyline of
    // kind 0.
    const struct {
        const char* name;
        Points polygon;
        std::vector<Stored> expected;
    } cases[] = {
        {"closed square",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}},
         {{1, {{0, 0}, {0, 10}, {10, 0}, {10, 10}}}}},
        {"three equal points", {{4, 4}, {4, 4}, {4, 4}}, {{0, {{4, 4}, {4, 4}}}}},
        {"two points", {{1, 1}, {9, 9}}, {{0, {{1, 1}, {9, 9}}}}},
        {"a triangle", {{0, 0}, {9, 0}, {0, 9}}, {{1, {{0, 0}, {9, 0}, {0, 9}}}}},
        // The L's reflex corner is p3: triangles (p3, p0, p1), (p3, p1, p2), (p3, p4, p5) and
        // the closing (p3, p0, p5).
        {"L-shaped hexagon",
         {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}},
         {{1, {{10, 10}, {0, 0}, {20, 0}}},
          {1, {{10, 10}, {20, 0}, {20, 10}}},
          {1, {{10, 10}, {10, 20}, {0, 20}}},
          {1, {{10, 10}, {0, 0}, {0, 20}}}}},
        // The first and third edges cross at X: the two lobes around it.
        {"bow-tie",
         {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
         {{1, {X, {10, 10}, {10, 0}}}, {1, {X, {0, 0}, {0, 10}}}}},
    };
    for (const auto& c : cases) {
        // All cases share list 0, so the pieces of the previous one must go before the next is
        // compared.
        view->list(0).delete_all();
        view->immediate = true;  // each piece a drawable of its own
        // Colour 3 with flags 0 selects list 0, the list read back below. Without immediate mode,
        // neighbouring triangles that share two points in the right order could be joined into one
        // strip and hide how the polygon was split.
        DL_Fill_Polygon(*view, 3, 0, static_cast<int>(c.polygon.size()), c.polygon.data());
        graphics.flush_all();
        EXPECT_EQ(stored(0), c.expected) << c.name;
    }
}

TEST(DLSegmentIntersect, CrossingsTouchesSharedPointsAndLines) {
    const DL_Point p[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, 5}, {20, 20}, {15, 15}};
    // Starts at a value no crossing here can give, so the first check on out proves that the call
    // wrote it.
    DL_Point out{-1, -1};
    EXPECT_EQ(DL_Segment_Intersect(&p[0], &p[1], &p[2], &p[3], out), 1);
    EXPECT_EQ(out, (DL_Point{5, 5}));
    // Touching at an end point within both ranges: that point.
    EXPECT_EQ(DL_Segment_Intersect(&p[2], &p[3], &p[4], &p[5], out), 1);
    EXPECT_EQ(out, (DL_Point{5, 5}));
    // A shared vertex of the array is no crossing; collinear and parallel segments.
    EXPECT_EQ(DL_Segment_Intersect(&p[0], &p[1], &p[1], &p[2], out), 0);
    EXPECT_EQ(DL_Segment_Intersect(&p[0], &p[1], &p[5], &p[6], out), -1);
    EXPECT_EQ(DL_Segment_Intersect(&p[1], &p[2], &p[3], &p[0], out), 0);
}

TEST_F(DLShapesTest, ABadPointCountFillsNothing) {
    // Holds 13 real points, so both calls get a valid pointer and it is the count alone, 13 or 0,
    // that makes the entry fill nothing.
    const Points many(13, DL_Point{1, 1});
    DL_Fill_Polygon(*view, 3, 0, 13, many.data());
    DL_Fill_Polygon(*view, 3, 0, 0, many.data());
    graphics.flush_all();
    EXPECT_TRUE(stored(0).empty());
}

// ---- Strips: outline, drawing, joining and cuts ------------------------------------------

TEST(DLStripOutline, GoesOutAlongTheOddSideAndBackAlongTheEven) {
    // Gives strip point i the x value i, so reading x back from the ring yields the order in which
    // the points were visited. The ring has n + 1 entries because the outline ends on its starting
    // point.
    const auto outline = [](int n) {
        std::vector<ZT_Point3D> strip(static_cast<std::size_t>(n)), ring(n + 1);
        for (int i = 0; i < n; ++i) strip[i] = ZT_Point3D(static_cast<float>(i), 0.0f, 0.0f);
        DL_Strip_Outline(n, strip.data(), ring.data());
        std::vector<int> order;
        for (const ZT_Point3D& p : ring) order.push_back(static_cast<int>(p.x));
        return order;
    };
    EXPECT_EQ(outline(3), (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(outline(4), (std::vector<int>{0, 1, 3, 2, 0}));
    EXPECT_EQ(outline(5), (std::vector<int>{0, 1, 3, 4, 2, 0}));
    EXPECT_EQ(outline(6), (std::vector<int>{0, 1, 3, 5, 4, 2, 0}));
    EXPECT_EQ(outline(7), (std::vector<int>{0, 1, 3, 5, 6, 4, 2, 0}));
    // Builds the ring for 32 points by the same rule: 0, the odd indices 1 to 31 upwards, the even
    // ones 30 to 2 downwards, then 0 again, 33 entries in all.
    std::vector<int> ring32{0};
    for (int i = 1; i < 32; i += 2) ring32.push_back(i);
    for (int i = 30; i >= 2; i -= 2) ring32.push_back(i);
    ring32.push_back(0);
    EXPECT_EQ(outline(32), ring32);
}

TEST_F(DLShapesTest, AStripIsFilledAndOutlinedExceptInTheHatchedLists) {
    const Points strip{{0, 0}, {0, 100}, {100, 0}, {100, 100}, {200, 0}, {200, 100}};
    for (int n : {0, 3, 4, 5}) {
        // The colour is prepared before the recording is cleared, so anything that step records is
        // not counted as part of the strip.
        view->list(n).ensure_colour(3);
        recording.drawings.clear();
        // List 5 is where colour -1, exclusive-or, goes with the flags that send other colours to
        // list 3, so it is drawn with -1 here.
        DL_Draw_Strip(view->list(n), n == 5 ? -1 : 3, 6, strip.data(), DL_Draw_Space::device);
        if (n == 3 || n == 5) {
            EXPECT_EQ(entries(), (std::vector<int>{ZT_ACTION_DC_POLYTRIANGLE})) << n;
            continue;
        }
        ASSERT_EQ(entries(), (std::vector<int>{ZT_ACTION_DC_POLYTRIANGLE, ZT_ACTION_DC_POLYLINE}))
            << n;
        EXPECT_EQ(recording.drawings[0].points.size(), 6u);
        // One more than the fill's six points, since the outline returns to its first point. The
        // equal line index checked next shows that fill and outline use the same colour.
        EXPECT_EQ(recording.drawings[1].points.size(), 7u);
        EXPECT_EQ(recording.drawings[1].line_index, recording.drawings[0].line_index);
    }
    recording.drawings.clear();
    // The same strip in the other drawing space keeps the order of fill, then outline, but goes
    // through the 2D entries instead of the device-coordinate ones.
    DL_Draw_Strip(view->list(0), 3, 6, strip.data(), DL_Draw_Space::clipped_2d);
    EXPECT_EQ(entries(), (std::vector<int>{ZT_ACTION_2D_POLYTRIANGLE, ZT_ACTION_2D_POLYLINE}));
}

TEST_F(DLShapesTest, ThePendingPolygonJoinsStripsThatShareTwoPoints) {
    const Points a{{0, 0}, {0, 10}, {10, 0}};
    const Points b{{0, 10}, {10, 0}, {10, 10}, {20, 0}};  // starts on a's last two
    const Points c{{10, 10}, {20, 0}, {20, 10}};           // another colour
    const Points d{{99, 99}, {20, 0}, {20, 10}};           // does not start on them
    // Strips a and b share (0,10) and (10,0), so joining them gives 3 + 4 - 2 = 5 points. Strip c
    // also starts on the last two points of b, but its colour differs, so it begins a new pending
    // polygon; d has c's colour but the wrong first point.
    view->add_polygon(3, 0, 3, a.data());
    view->add_polygon(3, 0, 4, b.data());
    view->add_polygon(4, 0, 3, c.data());
    view->add_polygon(4, 0, 3, d.data());
    // A vector ends the pending polygon.
    view->add_vector(4, 0, 0, 0, 5, 5);
    graphics.flush_all();
    EXPECT_EQ(stored(0),
              (std::vector<Stored>{{1, {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}}},
                                   {1, c},
                                   {1, d},
                                   {0, {{0, 0}, {5, 5}}}}));
}

// The pieces an erasing strip leaves of a drawable, and where its cursor stands.
struct Cut {
    // What matches() returned: 1 when something was cut, 0 when nothing was.
    int matched;
    std::vector<Points> pieces;
    // Index into the erasing strip's points at which the record's cursor stands after the match;
    // it stays 0 when nothing matched.
    int cursor;
};
// Takes ownership of d and deletes it along with the eraser and the chain of replacement pieces,
// so callers must pass a freshly made drawable and not use it again.
Cut cut(DL_Drawable* d, const Points& erasing) {
    DL_Drawable* e = DL_New_Polygon(0, static_cast<int>(erasing.size()), erasing.data());
    DL_Match_Record record = DL_Match_Record_For(*e);
    const int matched = d->matches(record);
    // Filled in before anything is freed: the pieces are read from the replacement chain, and the
    // cursor is turned into an index while the eraser's points still exist.
    Cut result{matched, chain_points(record.replacement),
               static_cast<int>(record.cursor - e->points())};
    for (DL_List_Element* p = record.replacement; p != nullptr;) {
        // The link is part of the element, so it has to be read before the element is deleted.
        DL_List_Element* next = p->link;
        delete p;
        p = next;
    }
    delete e;
    delete d;
    return result;
}

TEST(DLPolygonCut, TrianglesOfAnEightPointStrip) {
    Points P;
    // A zigzag with even points at y 0 and odd ones at y 10: (0,0), (10,10), (20,0) and so on.
    // Triangle k is made of points k, k + 1 and k + 2, so eight points hold triangles 0 to 5.
    for (int i = 0; i < 8; ++i) P.push_back({i * 10, (i % 2) * 10});
    // Both ends are included, hence the + 1: part(2, 4) is P2, P3, P4.
    const auto part = [&P](int from, int to) { return Points(P.begin() + from, P.begin() + to + 1); };
    // Pieces are chained with the tail first, then the head. Erasing triangle 2 (P2, P3, P4)
    // leaves P3..P7 with triangles 3 to 5 and P0..P3 with triangles 0 and 1, so the cut's edge
    // points are repeated in the pieces. The cursor is 3 there because all three erasing points
    // are used up; an eraser that goes on leaves it on the two points its next triangle starts
    // from.
    const struct {
        const char* name;
        Points erasing;
        Cut expected;
    } cases[] = {
        {"triangle 0", part(0, 2), {1, {part(1, 7)}, 3}},
        {"triangle 2", part(2, 4), {1, {part(3, 7), part(0, 3)}, 3}},
        {"the last triangle", part(5, 7), {1, {part(0, 6)}, 3}},
        {"a strip along P2..P5", part(2, 5), {1, {part(4, 7), part(0, 3)}, 4}},
        // Running over the whole drawable and on: the cursor stays on its last two points.
        {"the whole and on", [&] { Points e = part(0, 7); e.push_back({99, 0}); return e; }(),
         {1, {}, 6}},
        {"the same points in another order", {P[1], P[0], P[2]}, {0, {}, 0}},
        {"another triangle", {P[0], P[1], P[3]}, {0, {}, 0}},
    };
    for (const auto& c : cases) {
        // A new strip for each case, because cut() deletes the one it is given.
        const Cut got = cut(DL_New_Polygon(5, 8, P.data()), c.erasing);
        EXPECT_EQ(got.matched, c.expected.matched) << c.name;
        EXPECT_EQ(got.pieces, c.expected.pieces) << c.name;
        EXPECT_EQ(got.cursor, c.expected.cursor) << c.name;
    }
    // Three points erased by themselves leave nothing; a polyline never erases a polygon.
    EXPECT_EQ(cut(DL_New_Polygon(5, 3, P.data()), part(0, 2)).pieces, std::vector<Points>{});
    DL_Drawable* line = polyline(0, part(0, 2));
    DL_Match_Record record = DL_Match_Record_For(*line);
    DL_Drawable* polygon = DL_New_Polygon(5, 3, P.data());
    // With no match there is no replacement chain to free, so only the two drawables are deleted
    // below.
    EXPECT_EQ(polygon->matches(record), 0);
    delete polygon;
    delete line;
}

TEST(DLPolygonFactory, CountsAndColour) {
    Points forty;
    for (int i = 0; i < 40; ++i) forty.push_back({i, i});
    DL_Drawable* kept = DL_New_Polygon(0x1fffe, 40, forty.data());
    ASSERT_NE(kept, nullptr);
    // Points beyond the 32nd are left out rather than the whole polygon being refused, whereas too
    // few points, as in the two-point call below, give a null pointer.
    EXPECT_EQ(kept->count(), 32);
    EXPECT_EQ(kept->kind(), DL_KIND_POLYGON);
    // Only the low 16 bits of the colour survive, read as a signed number: 0x1fffe becomes 0xfffe,
    // which is -2.
    EXPECT_EQ(kept->colour, -2);
    delete kept;
    EXPECT_EQ(DL_New_Polygon(1, 2, forty.data()), nullptr);
    EXPECT_EQ(DL_New_Quads(1, 0), nullptr);
    EXPECT_EQ(DL_New_Quads(1, 9), nullptr);
}

// Builds a group by writing straight into the points the factory allocated. Each entry must hold
// exactly four points, and the number of entries must be one the factory accepts: 0 and 9 give a
// null pointer, which is not checked here. The caller owns the result.
DL_Drawable* quads(const std::vector<Points>& each) {
    DL_Drawable* q = DL_New_Quads(6, static_cast<int>(each.size()));
    DL_Point* out = q->points();
    // std::copy returns the position after the last point written, which is where the next
    // quadrilateral starts.
    for (const Points& quad : each) out = std::copy(quad.begin(), quad.end(), out);
    return q;
}

TEST(DLQuadCut, WholeQuadsHalvesAndChainOrder) {
    const Points q0{{0, 0}, {0, 10}, {10, 0}, {10, 10}};
    const Points q1{{20, 0}, {20, 10}, {30, 0}, {30, 10}};
    const Points q2{{40, 0}, {40, 10}, {50, 0}, {50, 10}};
    const auto joined = [](const Points& a, const Points& b) {
        Points out = a;
        out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    // The untouched quadrilaterals stay together in one group, first in the chain, and the other
    // half of a split one follows as a three-point piece. When the eraser is used up, the cursor
    // stands on its last point, index 3 of four or 2 of three, not one past it as with strips. If
    // it goes on, index 2 is where the next triangle q1[2], q1[3], (40,0) begins.
    const struct {
        const char* name;
        Points erasing;
        Cut expected;
    } cases[] = {
        {"the whole quad", q1, {1, {joined(q0, q2)}, 3}},
        {"its first triangle", {q1[0], q1[1], q1[2]}, {1, {joined(q0, q2), {q1[1], q1[2], q1[3]}}, 2}},
        {"its second triangle", {q1[1], q1[2], q1[3]}, {1, {joined(q0, q2), {q1[0], q1[1], q1[2]}}, 2}},
        // The strip goes on: the cursor stands on the next triangle.
        {"the whole quad and on", joined(q1, {{40, 0}}), {1, {joined(q0, q2)}, 2}},
        {"its points in another order", {q1[2], q1[1], q1[0]}, {0, {}, 0}},
    };
    for (const auto& c : cases) {
        const Cut got = cut(quads({q0, q1, q2}), c.erasing);
        EXPECT_EQ(got.matched, c.expected.matched) << c.name;
        EXPECT_EQ(got.pieces, c.expected.pieces) << c.name;
        EXPECT_EQ(got.cursor, c.expected.cursor) << c.name;
    }
    // A group of one leaves only the other half.
    EXPECT_EQ(cut(quads({q0}), {q0[1], q0[2], q0[3]}).pieces,
              (std::vector<Points>{{q0[0], q0[1], q0[2]}}));
}

TEST_F(DLShapesTest, CompactionGroupsRunsOfFourPointPolygons) {
    std::unique_ptr<DL_Drawable_List> list = make_list(0);
    for (int i = 0; i < 10; ++i) {
        const Points quad{{i * 10, 0}, {i * 10, 5}, {i * 10 + 5, 0}, {i * 10 + 5, 5}};
        // Nine quadrilaterals in colour 4 and a last one in colour 5, so both the size limit of a
        // group and a change of colour are met in one run.
        DL_Drawable* d = DL_New_Polygon(i < 9 ? 4 : 5, 4, quad.data());
        DL_Extent e;
        // The list holds the drawable from here on, so the test does not delete it.
        list->add(d, d->get_extent(e));
    }
    list->compact();
    std::vector<std::pair<int, int>> kinds;
    for (const DL_Drawable* d : leaves(list->root())) kinds.push_back({d->kind(), d->count()});
    // Eight quadrilaterals of four points fill a group of 32. The ninth has the same colour but no
    // partner left, and the tenth has another colour, so both remain plain polygons.
    EXPECT_EQ(kinds, (std::vector<std::pair<int, int>>{{5, 32}, {1, 4}, {1, 4}}));
    // The group fills and outlines each quadrilateral as its polygon did.
    recording.drawings.clear();
    list->draw_all();
    // Ten quadrilaterals, each with one fill and one outline, whether grouped or not.
    EXPECT_EQ(recording.drawings.size(), 20u);
}

// ---- Dot rows and texts -------------------------------------------------------------------

TEST_F(DLShapesTest, ADotRowDrawsItsDotsAndASecondOneTakesItAway) {
    view->add_grid(3, 10, 10, 5, 0, 0);
    graphics.flush_all();
    ASSERT_EQ(leaves(view->list(6).root()).size(), 1u);
    const DL_Drawable& row = *leaves(view->list(6).root())[0];
    DL_Extent extent;
    // The extent reaches one step past the last dot: 10 + 3 * 5 = 25, while the dots themselves
    // end at x 20.
    EXPECT_EQ(row.get_extent(extent), (DL_Extent{10, 10, 25, 10}));
    EXPECT_EQ(row.kind(), DL_KIND_DOT_ROW);
    std::vector<int> xs;
    for (const zt_test::DrawingCall& c : recording.drawings) {
        EXPECT_EQ(c.entry, ZT_ACTION_DC_DOT);
        xs.push_back(static_cast<int>(std::lround(c.points[0].x)));
    }
    EXPECT_EQ(xs, (std::vector<int>{10, 15, 20}));
    // Sent again: gone from list 6, its dots drawn again in exclusive-or, nothing stored.
    view->add_grid(3, 10, 10, 5, 0, 0);
    view->add_grid(3, 10, 10, 6, 0, 0);  // another step: a row of its own
    graphics.flush_all();
    ASSERT_EQ(leaves(view->list(6).root()).size(), 1u);
    // A dot row's second point holds its step, not a position, so the row that remains is the one
    // with step 6.
    EXPECT_EQ(leaves(view->list(6).root())[0]->points()[1], (DL_Point{6, 0}));
    // Three dots from the first row, the same three again when it was taken away, and three from
    // the row with step 6.
    EXPECT_EQ(recording.drawings.size(), 9u);
}

TEST_F(DLShapesTest, ARowOfCountlessDotsWalksOnlyThoseInTheWindow) {
    view->add_grid(2000000000, 0, 100, 1, 0, 0);
    view->add_grid(2000000000, 7, 7, 0, 0, 0);
    graphics.flush_all();
    // The first row has a dot on each x from 0 to 499 at y 100, which is 500 within the window.
    // The second has a step of 0, so all its dots fall on (7,7) and count as one.
    EXPECT_EQ(recording.drawings.size(), 501u);
}

TEST_F(DLShapesTest, ATextIsStoredWithItsSizeAfterThePendingPolyline) {
    // Flags 0x2 put this vector in list 4, the list the text goes to. It is still pending when the
    // text arrives and has to be entered first, or the stored order would be reversed.
    view->add_vector(3, 0x2, 0, 0, 10, 10);
    const char* text = "twelve chars";
    view->add_text(0, 5, 0, 40, 60, 8, 16, text, 12);
    graphics.flush_all();
    const std::vector<const DL_Drawable*> in4 = leaves(view->list(4).root());
    ASSERT_EQ(in4.size(), 2u);
    EXPECT_EQ(in4[0]->kind(), DL_KIND_POLYLINE);
    const DL_Drawable& t = *in4[1];
    EXPECT_EQ(t.kind(), DL_KIND_TEXT);
    EXPECT_EQ(t.count(), 12);
    EXPECT_EQ(t.points()[0], (DL_Point{40, 60}));
    // A text's second point is its size: 12 characters of width 8 make 96, and the height is 16.
    // Added to the anchor (40,60) this gives the extent's far corner (136,76).
    EXPECT_EQ(t.points()[1], (DL_Point{96, 16}));
    DL_Extent extent;
    EXPECT_EQ(t.get_extent(extent), (DL_Extent{40, 60, 136, 76}));
    ASSERT_EQ(recording.drawings.back().entry, ZT_ACTION_DC_TEXT);
    EXPECT_EQ(recording.drawings.back().text, "twelve chars");
    // A text at the same anchor in the background colour erases it, whatever it says.
    view->add_text(0, 0, 0, 40, 60, 8, 16, "x", 1);
    graphics.flush_all();
    // The polyline is what remains. The eraser matched by its anchor, although it has one
    // character instead of twelve, and was not stored itself.
    EXPECT_EQ(leaves(view->list(4).root()).size(), 1u);
}

// ---- The text screen -------------------------------------------------------------------

TEST_F(DLShapesTest, TextScreenRowsDropTrailingBlanksAndRedrawOnlyOnChange) {
    graphics.text.emplace(*graphics.background);
    graphics.highlight.emplace(*graphics.background);
    // Four rows of 16 pixels fill y 0 to 63, so row 1 covers 16 to 31, which is where the 31.0f
    // below comes from.
    DL_Text_Screen screen(graphics, 4, 16, {500, 0, 639, 63});
    // Picks out the text calls only, since redrawing a row may record other kinds of calls as
    // well.
    const auto texts = [this] {
        std::vector<std::string> out;
        for (const zt_test::DrawingCall& c : recording.drawings) {
            if (c.entry == ZT_ACTION_DC_TEXT) out.push_back(c.text);
        }
        return out;
    };
    // Valid rows are 0 to 3. With 4 selected, the characters appended next have no row to go to,
    // and flushing draws nothing.
    screen.select_row(4);  // the count: no row
    for (char c : std::string("lost")) screen.append_char(c);
    screen.flush_row();
    EXPECT_TRUE(recording.drawings.empty());
    screen.select_row(1);
    for (char c : std::string("abc  ")) screen.append_char(c);
    screen.flush_row();
    // The earlier flush ended the text "abc", so these characters start afresh and are drawn as
    // "de", not "abcde".
    for (char c : std::string("de")) screen.append_char(c);  // a new text in the row
    screen.flush_row();
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "de"}));
    EXPECT_EQ(recording.drawings.back().points[0].y, 31.0f);  // on the row's lower edge
    screen.set_highlight(true);
    const std::size_t drawn = recording.drawings.size();
    screen.set_highlight(true);
    EXPECT_EQ(recording.drawings.size(), drawn);
    EXPECT_TRUE(screen.highlighted(1));
    // A row keeps 255 characters; the rest are dropped until it is flushed.
    for (int i = 0; i < 300; ++i) screen.append_char('x');
    screen.flush_row();
    EXPECT_EQ(screen.row_text(1).size(), 255u);
}

// ---- Images --------------------------------------------------------------------------------

class DLImageTest : public DLShapesTest {
  protected:
    DLImageTest() {
        // A value unlike the indices the scan lines produce below (19 to 22), so untouched pixels
        // can be told from written ones.
        graphics.background->set_face_color_index(77);
    }
    // Extents include both corners, so the width is 103 - 100 + 1 = 4 and the height 202 - 200 + 1
    // = 3.
    const DL_Extent screen{100, 200, 103, 202};  // 4 x 3
    const DL_Extent window{0, 0, 39, 29};
};

TEST_F(DLImageTest, APaletteImageStartsInTheBackgroundIndexAndMapsEachByte) {
    graphics.palette_device = true;
    DL_Image_Drawable* image = DL_New_Image(graphics, screen, window);
    ASSERT_NE(image, nullptr);
    const ZT_Image& pixels = image->image();
    EXPECT_EQ(pixels.format, ZT_Image::FORMAT_INDEX8);
    EXPECT_EQ(pixels.width, 4);
    EXPECT_EQ(pixels.height, 3);
    // Runs over row_bytes rather than width, so any padding at the end of a row must be filled
    // too. ASSERT stops at the first wrong byte instead of reporting each one.
    for (int i = 0; i < pixels.row_bytes * pixels.height; ++i) ASSERT_EQ(pixels.pixels[i], 77);
    // Row 0 is the last memory row; host colour v becomes the colour map's index v + 18.
    const std::uint8_t line[] = {1, 2, 3, 4, 5, 6};
    // Starting in column 1, three of the six bytes fit; 1, 2, 3 become 19, 20, 21 in memory row 2.
    // The next call starts two columns left of the image, so its first two bytes are skipped and
    // 3, 4 land in columns 0 and 1 as 21, 22.
    image->write_scanline(1, 0, 6, line, graphics);  // cut at the right edge
    image->write_scanline(-2, 2, 4, line, graphics);  // cut at the left edge
    image->write_scanline(0, 3, 4, line, graphics);   // above the image: dropped
    image->write_scanline(0, -1, 4, line, graphics);  // below it
    const auto row = [&](int r) {
        return std::vector<int>(pixels.rows[r], pixels.rows[r] + 4);
    };
    EXPECT_EQ(row(2), (std::vector<int>{77, 19, 20, 21}));
    // The middle row was never addressed, and the two lines outside the image must not have
    // spilled into it.
    EXPECT_EQ(row(1), (std::vector<int>{77, 77, 77, 77}));
    EXPECT_EQ(row(0), (std::vector<int>{21, 22, 77, 77}));
    delete image;
}

TEST_F(DLImageTest, AnRgbImageTakesBlueGreenRedTriples) {
    graphics.background->set_face_color(ZT_RGB32(10, 20, 30, 255));
    DL_Image_Drawable* image = DL_New_Image(graphics, screen, window);
    ASSERT_NE(image, nullptr);
    const ZT_Image& pixels = image->image();
    EXPECT_EQ(pixels.format, ZT_Image::FORMAT_RGB32);
    const auto pixel = [&](int r, int x) {
        const auto* p = reinterpret_cast<const ZT_RGB32*>(pixels.rows[r]) + x;
        return std::vector<int>{p->red, p->green, p->blue, p->alpha};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{10, 20, 30, 255}));
    // 3k + 1 bytes write k pixels.
    const std::uint8_t line[] = {1, 2, 3, 4, 5, 6, 99};
    image->write_scanline(2, 1, 7, line, graphics);
    EXPECT_EQ(pixel(1, 2), (std::vector<int>{3, 2, 1, 255}));
    EXPECT_EQ(pixel(1, 3), (std::vector<int>{6, 5, 4, 255}));
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{10, 20, 30, 255}));
    DL_Extent extent;
    // The extent is the window rectangle passed to DL_New_Image, not the screen rectangle that
    // decided the pixel size.
    EXPECT_EQ(image->get_extent(extent), window);
    EXPECT_EQ(image->count(), 1);
    EXPECT_EQ(image->kind(), DL_KIND_IMAGE);
    delete image;
}

TEST_F(DLImageTest, ScanLinesMakeTheViewportImageWhichErasingDoesNotCut) {
    const std::uint8_t line[] = {1, 2, 3, 4, 5, 6};
    view->add_scanline(0, 0, 6, line);
    // Comes after the scan line on purpose: the picture already exists, so long-term drawing is
    // also copied to list 2 to appear over it.
    view->add_vector(3, 0, 0, 0, 100, 100);  // long-term: copied to list 2
    graphics.flush_all();
    ASSERT_EQ(leaves(view->list(1).root()).size(), 1u);
    // view->image() points at the very drawable stored in list 1, not at a copy.
    EXPECT_EQ(view->image(), leaves(view->list(1).root())[0]);
    EXPECT_EQ(leaves(view->list(2).root()).size(), 1u);
    // An erasing polyline over the picture matches nothing in list 1.
    view->add_vector(0, 0x2, 0, 0, 499, 499);
    graphics.flush_all();
    EXPECT_EQ(leaves(view->list(1).root()).size(), 1u);
    // The next scan line drops the copies made over the old picture.
    view->add_scanline(0, 1, 6, line);
    EXPECT_EQ(view->list(2).count(), 0);
    EXPECT_EQ(graphics.erase_rect, (DL_Extent{0, 0, 1, 1}));
}

}  // namespace
}  // namespace dl_test
