// Face triangulation: fixed faces with known cuts, random simple faces with holes checked by
// invariants (count, area, winding, coverage), and degenerate or broken faces, which yield a
// valid cut or a clear failure.
#include "graphics/face_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Triangle = std::array<int, 3>;

struct Face {
    std::vector<ZT_Point3D> points;
    std::vector<int> list;  // loops: count, then indices

    // Adds a loop through the given points.
    void add_loop(const std::vector<ZT_Point3D>& loop) {
        list.push_back(static_cast<int>(loop.size()));
        for (const ZT_Point3D& p : loop) {
            list.push_back(static_cast<int>(points.size()));
            points.push_back(p);
        }
    }
};

struct Cut {
    int result;
    std::vector<Triangle> triangles;
};

constexpr ZT_Vector3D kUp{0, 0, 1};

Cut triangulate(const Face& face, const ZT_Vector3D* normal = &kUp) {
    Cut cut{};
    cut.result = ZD_Triangulate_Face(
        face.points.data(), normal, face.list.data(), face.list.data() + face.list.size(),
        [](void* data, int always_zero, int i, int j, int k) {
            EXPECT_EQ(always_zero, 0);
            static_cast<Cut*>(data)->triangles.push_back({i, j, k});
        },
        &cut);
    return cut;
}

// Twice the signed area of a triangle in the xy plane, in double.
double twice_area(const ZT_Point3D& a, const ZT_Point3D& b, const ZT_Point3D& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// The face's area by the shoelace formula over each loop: outer loop minus holes.
double face_area(const Face& face) {
    double area = 0;
    bool outer = true;
    for (std::size_t at = 0; at < face.list.size();) {
        const int count = std::abs(face.list[at++]);
        double twice = 0;
        for (int i = 0; i < count; ++i) {
            const ZT_Point3D& p = face.points[face.list[at + i]];
            const ZT_Point3D& q = face.points[face.list[at + (i + 1) % count]];
            twice += double(p.x) * q.y - double(q.x) * p.y;
        }
        area += (outer ? 0.5 : -0.5) * std::abs(twice);
        outer = false;
        at += count;
    }
    return area;
}

// Even-odd rule over every loop of the face.
bool inside_face(const Face& face, double x, double y) {
    bool inside = false;
    for (std::size_t at = 0; at < face.list.size();) {
        const int count = std::abs(face.list[at++]);
        for (int i = 0; i < count; ++i) {
            const ZT_Point3D& p = face.points[face.list[at + i]];
            const ZT_Point3D& q = face.points[face.list[at + (i + 1) % count]];
            if ((p.y > y) != (q.y > y) && x < p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y))
                inside = !inside;
        }
        at += count;
    }
    return inside;
}

bool inside_triangle(const Face& face, const Triangle& t, double x, double y) {
    const ZT_Point3D &a = face.points[t[0]], &b = face.points[t[1]], &c = face.points[t[2]];
    const ZT_Point3D p{float(x), float(y), 0};
    const double d1 = twice_area(a, b, p), d2 = twice_area(b, c, p), d3 = twice_area(c, a, p);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// A valid cut: every triangle winds one way and has area, the areas add up to the face's, and
// sample points inside the face lie in exactly one triangle, points outside in none.
void expect_valid_cut(const Face& face, const Cut& cut, std::mt19937& random) {
    ASSERT_EQ(cut.result, -1);
    double sum = 0, sign = 0;
    float low_x = face.points[0].x, high_x = low_x, low_y = face.points[0].y, high_y = low_y;
    for (const ZT_Point3D& p : face.points) {
        low_x = std::min(low_x, p.x), high_x = std::max(high_x, p.x);
        low_y = std::min(low_y, p.y), high_y = std::max(high_y, p.y);
    }
    for (const Triangle& t : cut.triangles) {
        const double twice = twice_area(face.points[t[0]], face.points[t[1]], face.points[t[2]]);
        ASSERT_NE(twice, 0) << "zero-area triangle";
        if (sign == 0) sign = twice;
        ASSERT_GT(twice * sign, 0) << "triangles of both windings";
        sum += 0.5 * std::abs(twice);
    }
    const double area = face_area(face);
    EXPECT_NEAR(sum, area, 1e-6 * (std::abs(area) + 1));
    std::uniform_real_distribution<double> along_x(low_x, high_x), along_y(low_y, high_y);
    for (int sample = 0; sample < 400; ++sample) {
        const double x = along_x(random), y = along_y(random);
        int covering = 0;
        for (const Triangle& t : cut.triangles) covering += inside_triangle(face, t, x, y);
        ASSERT_EQ(covering, inside_face(face, x, y) ? 1 : 0) << "at " << x << ", " << y;
    }
}

// Sign of the winding of the cut's triangles: 1 counter-clockwise, -1 clockwise.
int winding(const Face& face, const Cut& cut) {
    const Triangle& t = cut.triangles.at(0);
    return twice_area(face.points[t[0]], face.points[t[1]], face.points[t[2]]) > 0 ? 1 : -1;
}

std::vector<ZT_Point3D> xy(std::initializer_list<std::array<float, 2>> corners) {
    std::vector<ZT_Point3D> loop;
    for (const auto& c : corners) loop.push_back({c[0], c[1], 0});
    return loop;
}

std::vector<ZT_Point3D> reversed(std::vector<ZT_Point3D> loop) {
    std::reverse(loop.begin(), loop.end());
    return loop;
}

// ---- Faces of known shape -------------------------------------------------------------------

struct Shape {
    const char* name;
    std::vector<std::vector<ZT_Point3D>> loops;  // the outer loop first
    std::size_t triangles;
};

const std::vector<Shape>& shapes() {
    static const std::vector<Shape> table = {
        {"convex quadrilateral", {xy({{0, 0}, {4, 1}, {5, 4}, {1, 3}})}, 2},
        {"square", {xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}})}, 2},
        {"L-shaped hexagon", {xy({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}})}, 4},
        {"square with a square hole",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{3, 3}, {3, 6}, {6, 6}, {6, 3}})},
         8},
        {"square with a hole wound like it",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{3, 3}, {6, 3}, {6, 6}, {3, 6}})},
         8},
        // Splits and merges at single vertices and at flat runs.
        {"U with a flat notch",
         {xy({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})},
         6},
        {"arch with a flat notch",
         {xy({{0, 0}, {1, 0}, {1, 2}, {2, 2}, {2, 0}, {3, 0}, {3, 3}, {0, 3}})},
         6},
        {"crown",
         {xy({{0, 0}, {6, 0}, {6, 4}, {5, 2}, {4, 5}, {3, 2.5f}, {2, 5}, {1, 2}, {0, 4}})},
         7},
        {"comb hanging down",
         {xy({{0, 0}, {1, -3}, {2, 0.5f}, {3, -2}, {4, 0.25f}, {5, -4}, {6, 0}, {6, 2}, {0, 2}})},
         7},
        {"diamond with a diamond hole",
         {xy({{5, 0}, {10, 5}, {5, 10}, {0, 5}}), xy({{5, 3}, {7, 5}, {5, 7}, {3, 5}})},
         8},
        {"two holes side by side",
         {xy({{0, 0}, {12, 1}, {11, 8}, {1, 7}}), xy({{2, 2}, {5, 2.5f}, {4, 5}}),
          xy({{7, 3}, {10, 2}, {9, 6}, {7.5f, 5}})},
         13},
    };
    return table;
}

using Loops = std::vector<std::vector<ZT_Point3D>>;  // the outer loop first

Face make_face(const Loops& loops, bool turn_round) {
    Face face;
    for (const auto& loop : loops) face.add_loop(turn_round ? reversed(loop) : loop);
    return face;
}

TEST(FaceTriangulationTest, KnownShapesAreCutIntoTheirTriangles) {
    std::mt19937 random(1);
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        for (const bool turn_round : {false, true}) {
            const Face face = make_face(shape.loops, turn_round);
            const Cut cut = triangulate(face);
            EXPECT_EQ(cut.triangles.size(), shape.triangles);
            expect_valid_cut(face, cut, random);
        }
    }
}

TEST(FaceTriangulationTest, TheOtherWindingTurnsEveryTriangle) {
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        const Face face = make_face(shape.loops, false), other = make_face(shape.loops, true);
        EXPECT_EQ(winding(face, triangulate(face)), -winding(other, triangulate(other)));
    }
    // The triangles wind against the outer loop.
    const Face square = make_face(shapes()[1].loops, false);
    EXPECT_EQ(winding(square, triangulate(square)), -1);
}

TEST(FaceTriangulationTest, ATriangleIsPassedOnAsGiven) {
    Face face;
    face.points = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};  // on one line: not even projected
    face.list = {3, 2, 0, 1};
    const Cut cut = triangulate(face, nullptr);
    EXPECT_EQ(cut.result, -1);
    EXPECT_EQ(cut.triangles, (std::vector<Triangle>{{2, 0, 1}}));
}

TEST(FaceTriangulationTest, AFirstLoopOfTwoOrFewerPointsYieldsNothing) {
    Face face;
    face.points = xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    for (const std::vector<int>& list :
         {std::vector<int>{}, {0}, {2, 0, 1, 3, 0, 1, 2}, {-2, 0, 1, 4, 0, 1, 2, 3}, {1, 3, 99}}) {
        face.list = list;
        const Cut cut = triangulate(face);
        EXPECT_EQ(cut.result, -1);
        EXPECT_TRUE(cut.triangles.empty());
    }
}

TEST(FaceTriangulationTest, ANegativeCountIsReadAsItsMagnitude) {
    Face face = make_face(shapes()[3].loops, false);
    face.list[0] = -4;
    face.list[5] = -4;
    std::mt19937 random(2);
    const Cut cut = triangulate(face);
    EXPECT_EQ(cut.triangles.size(), 8u);
    expect_valid_cut(face, cut, random);
}

// The face is projected onto the plane that the normal, or else the face's thinnest extent,
// picks; a face laid into any coordinate plane is cut as in the xy plane.
TEST(FaceTriangulationTest, TheFaceIsProjectedOntoACoordinatePlane) {
    const Face flat = make_face(shapes()[10].loops, false);
    const std::vector<Triangle> expected = triangulate(flat).triangles;
    struct Plane {
        const char* name;
        ZT_Point3D (*lay)(const ZT_Point3D&);  // xy point into the plane, so that it projects back
        ZT_Vector3D normal;
    };
    const Plane planes[] = {
        {"xy",
         [](const ZT_Point3D& p) {
             return ZT_Point3D{p.x, p.y, -2};
         },
         {0.2f, -0.3f, -0.9f}},
        {"yz",
         [](const ZT_Point3D& p) {
             return ZT_Point3D{7, p.x, p.y};
         },
         {-0.8f, 0.5f, 0.5f}},
        {"zx",
         [](const ZT_Point3D& p) {
             return ZT_Point3D{p.y, 3, p.x};
         },
         {0.1f, 0.9f, -0.2f}},
    };
    for (const Plane& plane : planes) {
        SCOPED_TRACE(plane.name);
        Face laid = flat;
        for (ZT_Point3D& p : laid.points) p = plane.lay(p);
        const ZT_Vector3D zero{0, 0, 0};
        EXPECT_EQ(triangulate(laid, &plane.normal).triangles, expected) << "by the normal";
        EXPECT_EQ(triangulate(laid, nullptr).triangles, expected) << "by the extent";
        EXPECT_EQ(triangulate(laid, &zero).triangles, expected) << "by the extent";
    }
}

// ---- Random faces ---------------------------------------------------------------------------

// A star-shaped loop of `count` points round (cx, cy) at radii in [low, high], in rising angle
// (counter-clockwise) or falling. Point i lies in the middle of the i-th of `count` equal
// sectors, so that neighbours are 0.4 to 1.6 sectors apart and the loop is simple.
std::vector<ZT_Point3D> star(std::mt19937& random, int count, float cx, float cy, float low,
                             float high) {
    std::uniform_real_distribution<float> within(0.2f, 0.8f), radius(low, high);
    std::vector<ZT_Point3D> loop;
    for (int i = 0; i < count; ++i) {
        const float a = (i + within(random)) * 2 * std::numbers::pi_v<float> / count;
        const float r = radius(random);
        loop.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    return random() % 2 ? loop : reversed(loop);
}

// An outer star of radius 60 to 100; when it has 24 points or more, its edges keep off a disc
// of radius 58, and it gets up to 9 star holes, one in each cell of a 3 x 3 grid inside that
// disc, so that no loops meet.
Face random_face(std::mt19937& random, int* holes) {
    Face face;
    const int count = 3 + random() % 48;
    face.add_loop(star(random, count, 0, 0, 60, 100));
    *holes = 0;
    for (int cell = 0; cell < 9 && count >= 24; ++cell) {
        if (random() % 2) continue;
        const float cx = -26 + 26 * (cell % 3), cy = -26 + 26 * (cell / 3);
        face.add_loop(star(random, 3 + random() % 12, cx, cy, 3, 12));
        ++*holes;
    }
    return face;
}

TEST(FaceTriangulationTest, RandomFacesWithHolesAreCutCompletely) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        int holes;
        const Face face = random_face(random, &holes);
        const Cut cut = triangulate(face);
        EXPECT_EQ(cut.triangles.size(), face.points.size() - 2 + 2 * holes);
        expect_valid_cut(face, cut, random);
        // Sweep order: each triangle tops out no lower than the one before.
        float top = -1e9f;
        for (const Triangle& t : cut.triangles) {
            const float y =
                std::max({face.points[t[0]].y, face.points[t[1]].y, face.points[t[2]].y});
            EXPECT_GE(y, top);
            top = y;
        }
    }
}

// ---- Degenerate and broken faces ------------------------------------------------------------

// The face's result is a valid cut, or a failure with nothing emitted.
void expect_valid_cut_or_failure(const Face& face, std::mt19937& random) {
    const Cut cut = triangulate(face);
    if (cut.result == 0) {
        EXPECT_TRUE(cut.triangles.empty());
        return;
    }
    expect_valid_cut(face, cut, random);
}

TEST(FaceTriangulationTest, DegenerateFacesAreCutOrRefused) {
    const struct {
        const char* name;
        Loops loops;
    } degenerate[] = {
        {"collinear points along every edge",
         {xy({{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {2, 4}, {0, 4}, {0, 2}})}},
        {"collinear points along slanted edges",
         {xy({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {1, 4}, {-1, 5}, {-3, 6}, {-2, 3}})}},
        {"repeated corners", {xy({{0, 0}, {0, 0}, {4, 0}, {4, 4}, {4, 4}, {4, 4}, {0, 4}})}},
        {"repeated points in a hole",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{3, 3}, {3, 6}, {3, 6}, {6, 6}, {6, 3}})}},
        {"a repeated point closing the loop", {xy({{0, 0}, {4, 1}, {5, 4}, {1, 3}, {0, 0}})}},
        {"a hole of collinear points",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{2, 2}, {5, 5}, {8, 8}})}},
        {"a flat hole", {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{2, 5}, {8, 5}, {4, 5}})}},
        {"a hole of one point", {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{5, 5}})}},
        {"a hole of two points", {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{5, 5}, {6, 7}})}},
        {"a hole of one point repeated",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{5, 5}, {5, 5}, {5, 5}})}},
        {"every point on one line", {xy({{0, 0}, {1, 1}, {3, 3}, {2, 2}})}},
        {"every point on one row", {xy({{0, 0}, {1, 0}, {3, 0}, {2, 0}})}},
        {"every point the same", {xy({{1, 1}, {1, 1}, {1, 1}, {1, 1}})}},
        {"a hole touching the outer loop",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{0, 5}, {3, 4}, {3, 6}})}},
        {"a hole sharing an edge with the outer loop",
         {xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), xy({{0, 0}, {10, 0}, {5, 3}})}},
        {"a pinched loop", {xy({{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}})}},
    };
    std::mt19937 random(4);
    for (const auto& shape : degenerate) {
        SCOPED_TRACE(shape.name);
        for (const bool turn_round : {false, true})
            expect_valid_cut_or_failure(make_face(shape.loops, turn_round), random);
    }
}

TEST(FaceTriangulationTest, AFaceWithoutAreaYieldsNothing) {
    for (const auto& loop :
         {xy({{0, 0}, {1, 1}, {3, 3}, {2, 2}}), xy({{1, 1}, {1, 1}, {1, 1}, {1, 1}})}) {
        Face face;
        face.add_loop(loop);
        const Cut cut = triangulate(face);
        EXPECT_EQ(cut.result, -1);
        EXPECT_TRUE(cut.triangles.empty());
    }
}

TEST(FaceTriangulationTest, AHoleWithoutAreaIsIgnored) {
    Face face;
    face.add_loop(xy({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    face.add_loop(xy({{2, 2}, {5, 5}, {8, 8}, {5, 5}}));
    std::mt19937 random(5);
    const Cut cut = triangulate(face);
    EXPECT_EQ(cut.triangles.size(), 2u);
    expect_valid_cut(face, cut, random);
}

// Faces on a grid of 2 units: many points share a row, many triples are collinear, and edges
// get extra points at their midpoints and repeated points. Snapping moves a point by at most
// 1.5 units, less than half the least gap between neighbours, so the loops stay simple and
// apart.
Face random_grid_face(std::mt19937& random) {
    auto snap = [](std::vector<ZT_Point3D> loop) {
        for (ZT_Point3D& p : loop) p = {2 * std::round(p.x / 2), 2 * std::round(p.y / 2), 0};
        return loop;
    };
    auto roughen = [&random](std::vector<ZT_Point3D> loop) {
        std::vector<ZT_Point3D> rough;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const ZT_Point3D &p = loop[i], &q = loop[(i + 1) % loop.size()];
            rough.push_back(p);
            if (random() % 4 == 0) rough.push_back(p);
            if (random() % 3 == 0) rough.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, 0});
        }
        return rough;
    };
    Face face;
    face.add_loop(roughen(snap(star(random, 24 + random() % 24, 0, 0, 60, 100))));
    for (int cell = 0; cell < 9; ++cell) {
        const float cx = -26 + 26 * (cell % 3), cy = -26 + 26 * (cell / 3);
        if (random() % 3 == 0) {
            face.add_loop(roughen(snap(star(random, 3 + random() % 4, cx, cy, 8, 12))));
        } else if (random() % 4 == 0) {  // a slit: no area
            face.add_loop(snap({{cx - 6, cy - 4, 0}, {cx + 6, cy + 4, 0}, {cx, cy, 0}}));
        }
    }
    return face;
}

TEST(FaceTriangulationTest, RandomDegenerateFacesAreCutOrRefused) {
    std::mt19937 random(6);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        expect_valid_cut_or_failure(random_grid_face(random), random);
    }
}

TEST(FaceTriangulationTest, MalformedListsAreRefused) {
    Face face;
    face.points = xy({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    for (const std::vector<int>& list : {std::vector<int>{4, 0, 1, 2},
                                         {4, 0, 1, 2, 3, 5, 0, 1},
                                         {4, 0, -1, 2, 3},
                                         {3, 0, 1, -2}}) {
        face.list = list;
        const Cut cut = triangulate(face);
        EXPECT_EQ(cut.result, 0);
        EXPECT_TRUE(cut.triangles.empty());
    }
}

// Loops that cross or leave one another have no fixed cut; whatever comes, the sweep ends and
// a failure emits nothing.
TEST(FaceTriangulationTest, ArbitraryLoopsNeverBreakTheSweep) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 6);
    for (int round = 0; round < 2000; ++round) {
        Face face;
        for (int i = 0; i < 12; ++i)
            face.points.push_back({float(coordinate(random)), float(coordinate(random)), 0});
        const int loops = 1 + random() % 3;
        for (int loop = 0; loop < loops; ++loop) {
            const int count = 3 + random() % 8;
            face.list.push_back(count);
            for (int i = 0; i < count; ++i) face.list.push_back(random() % 12);
        }
        const Cut cut = triangulate(face);
        if (cut.result == 0) {
            EXPECT_TRUE(cut.triangles.empty());
        }
    }
}

}  // namespace

// ---- Allocation faults ----------------------------------------------------------------------

namespace {

// Armed by the fault loop below: the number of allocations that still succeed, -1 when every
// one does; `fail_once` lets allocation go on after the first failure; `faults` counts them.
long allocations_left = -1;
bool fail_once = false;
long faults = 0;

}  // namespace

// The test program's allocator, so that the fault loop can fail the n-th allocation.
void* operator new(std::size_t size) {
    if (allocations_left == 0) {
        if (fail_once) allocations_left = -1;
        ++faults;
        throw std::bad_alloc();
    }
    if (allocations_left > 0) --allocations_left;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
// The replaced operator new hands out malloc's memory, so free is the matching release; g++
// cannot see that through the replacement and would warn when optimising.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

// Fails allocation 1, 2, 3 ... of a cut, once only and from then on, until a cut runs without
// a fault: each faulted cut either reports failure and emits nothing or cuts the whole face,
// and leaks nothing.
TEST(FaceTriangulationTest, NoMemoryFailsTheCutCleanly) {
    std::mt19937 random(8);
    int holes;
    const Face face = random_face(random, &holes);
    const std::size_t expected = triangulate(face).triangles.size();
    for (const bool once : {true, false}) {
        for (long n = 0;; ++n) {
            Cut cut{};
            cut.triangles.reserve(expected);  // the callback allocates nothing
            allocations_left = n;
            fail_once = once;
            faults = 0;
            cut.result = ZD_Triangulate_Face(
                face.points.data(), &kUp, face.list.data(), face.list.data() + face.list.size(),
                [](void* data, int, int i, int j, int k) {
                    static_cast<Cut*>(data)->triangles.push_back({i, j, k});
                },
                &cut);
            allocations_left = -1;
            // The event sort gets by without its buffer; any other fault fails the cut.
            EXPECT_EQ(cut.triangles.size(), cut.result == 0 ? 0 : expected) << "allocation " << n;
            if (faults == 0) {
                EXPECT_EQ(cut.result, -1);
                break;
            }
        }
    }
}

}  // namespace
