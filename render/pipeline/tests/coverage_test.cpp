// Pixel coverage of the rasteriser against a brute-force reference written here: every pixel
// centre of a triangle's bounding box tested by the fill rule with exact rational edge
// positions, over seeded random meshes whose triangles share edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/pipeline/scan_context.h"
#include "render/pipeline/scan_raster.h"
#include "render/pipeline/tests/scan_harness.h"

namespace scan_test {
namespace {

// Coordinates stay within two image sides of zero, below 2^23 in 16.16, so a product of two of
// them stays below 2^46 and fits 64 bits.
constexpr int kSide = 64;
constexpr std::int64_t kOne = 65536;

// A vertex in 16.16 screen coordinates.
struct Fixed {
    std::int64_t x, y;
};
struct Tri {
    Fixed v[3];
};

// Where the edge a-b (a.y < b.y) crosses row Y (in 16.16): the rational x = num / den.
struct EdgeX {
    std::int64_t num, den;
};
EdgeX edge_x(Fixed a, Fixed b, std::int64_t row) {
    // The denominator is positive because a.y < b.y, so later comparisons can multiply by it
    // without turning the inequality round. For an edge from (0, 0) to (2, 4) at row 1, in whole
    // units, num = 0 * 4 + 2 * 1 = 2 and den = 4, which is x = 0.5.
    const std::int64_t dy = b.y - a.y;
    return {a.x * dy + (b.x - a.x) * (row - a.y), dy};
}
// x (16.16) compared with the rational: -1 below, 0 equal, 1 above.
int compare(std::int64_t x, EdgeX e) {
    const std::int64_t lhs = x * e.den;
    return lhs < e.num ? -1 : lhs > e.num ? 1 : 0;
}

// The reference: every pixel centre of the bounding box, by the rule yTop < y <= yBottom and
// xLeft < x <= xRight, the edges' x exact.
std::vector<int> reference_pixels(const Tri& t) {
    Fixed v[3] = {t.v[0], t.v[1], t.v[2]};
    std::sort(v, v + 3, [](Fixed a, Fixed b) { return a.y < b.y; });
    std::vector<int> pixels;
    // The cross product of two sides is zero for collinear corners and for repeated ones alike.
    // Both products are exact, so no tolerance is needed.
    if ((v[1].x - v[0].x) * (v[2].y - v[0].y) == (v[1].y - v[0].y) * (v[2].x - v[0].x))
        return pixels;  // no area
    // Integer division cuts towards zero, so the box is widened by one pixel on both sides. The
    // exact test inside the loop rejects the extra columns.
    const std::int64_t xmin = std::min({v[0].x, v[1].x, v[2].x}) / kOne - 1;
    const std::int64_t xmax = std::max({v[0].x, v[1].x, v[2].x}) / kOne + 1;
    for (std::int64_t py = v[0].y / kOne; py <= v[2].y / kOne + 1; ++py) {
        const std::int64_t row = py * kOne;
        // A row equal to the top is left out and one equal to the bottom is kept. Of two triangles
        // meeting at a horizontal edge on row 10, the one ending there gets the row and the one
        // starting there does not.
        if (!(v[0].y < row && row <= v[2].y) || py < 0 || py >= kSide) continue;
        const EdgeX along = edge_x(v[0], v[2], row);
        // The row conditions also rule out horizontal edges: v0.y < row <= v1.y means that v0.y <
        // v1.y, and otherwise v1.y < row <= v2.y. edge_x is thus never given a zero height.
        const EdgeX other = row <= v[1].y ? edge_x(v[0], v[1], row) : edge_x(v[1], v[2], row);
        // Compares two fractions by cross-multiplying. A numerator can pass 2^40 and a denominator
        // 2^20, so the product can exceed 64 bits and needs 128.
        const bool along_left = static_cast<__int128>(along.num) * other.den <
                                static_cast<__int128>(other.num) * along.den;
        const EdgeX& left = along_left ? along : other;
        const EdgeX& right = along_left ? other : along;
        for (std::int64_t px = std::max<std::int64_t>(xmin, 0);
             px <= std::min<std::int64_t>(xmax, kSide - 1); ++px) {
            const std::int64_t x = px * kOne;
            const bool inside = compare(x, left) > 0 && compare(x, right) <= 0;
            // Pixels are added row by row from the left, in the same ascending order as
            // core_pixels gives, so the two vectors can be compared directly.
            if (inside) pixels.push_back(static_cast<int>(py * kSide + px));
        }
    }
    return pixels;
}

// The pixels the core's flat rasteriser covers for the triangle alone.
std::vector<int> core_pixels(const Tri& t) {
    scan::ScanContext& ctx = scan::scan_context();
    // Both buffers are reset for each triangle, so an earlier one cannot hide this one by depth or
    // leave its colour behind. They belong to the open scene, so this needs scan_begin first.
    std::fill(ctx.depth, ctx.depth + ctx.pixels, 0xFFFFFFFFu);
    std::fill(ctx.colour, ctx.colour + ctx.pixels, 0u);
    scan::ClipPolygon polygon{};
    polygon.count = 3;
    for (int k = 0; k < 3; ++k)
        polygon.vertex[k] = {static_cast<float>(t.v[k].x / static_cast<double>(kOne)),
                             static_cast<float>(t.v[k].y / static_cast<double>(kOne)),
                             100.0f,
                             1.0f,
                             {0, 0, 0}};
    // White makes a covered pixel non-zero, which is how coverage is read back below.
    const float white[3] = {1, 1, 1};
    scan::tri_flat(ctx, polygon, white);
    std::vector<int> pixels;
    for (std::size_t i = 0; i < ctx.pixels; ++i)
        if (ctx.colour[i] != 0) pixels.push_back(static_cast<int>(i));
    return pixels;
}

// Exact point-in-polygon: 1 strictly inside, 0 on the outline, -1 outside.
int inside_outline(const std::vector<Fixed>& outline, Fixed p) {
    bool in = false;
    // Counts crossings to the right of the point, with `j` trailing `i` so that the first edge
    // joins the last point to the first.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const Fixed a = outline[j], b = outline[i];
        // A zero cross product means that the point is on the line through the edge, and the box
        // test confines it to the segment. This must come before the parity test, which cannot
        // report the outline.
        const std::int64_t cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
            std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y))
            return 0;
        // Treating a point at p.y as not above makes a corner level with the pixel count once
        // rather than twice. It also skips horizontal edges, so the heights below differ.
        if ((a.y > p.y) != (b.y > p.y)) {
            // x of the edge at p.y compared with p.x, exactly.
            const std::int64_t lhs = (p.x - a.x) * (b.y - a.y), rhs = (b.x - a.x) * (p.y - a.y);
            // Tests p.x < edge x after multiplying by b.y - a.y, so the comparison turns round for
            // an edge running the other way.
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs) in = !in;
        }
    }
    return in ? 1 : -1;
}

// Neighbouring triangles hold identical copies of their shared corners; without that, gaps or
// double pixels could come from the mesh rather than from the rasteriser.
struct Mesh {
    const char* kind;
    std::vector<Tri> triangles;
    std::vector<Fixed> outline;  // the union's boundary
};

class Generator {
  public:
    // One engine feeds all the shapes, so adding or reordering a draw changes everything generated
    // after it for that seed. Draws inside braces happen from left to right, which keeps their
    // order fixed.
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    // A coordinate in 16.16 within [lo, hi] pixels; now and then exactly on a pixel centre.
    std::int64_t coordinate(double lo, double hi) { return fixed_of(uniform(lo, hi)); }
    std::int64_t fixed_of(double value) {
        // About one value in four is rounded to a whole pixel, which puts corners and edges
        // exactly on pixel centres, where the fill rule has to break ties.
        if (std::uniform_int_distribution<int>(0, 3)(random_) == 0)
            return static_cast<std::int64_t>(std::lround(value)) * kOne;
        return static_cast<std::int64_t>(value * kOne);
    }

    Mesh grid(int n) {
        Mesh m{"grid", {}, {}};
        const double x0 = 2 + uniform(0, 4), y0 = 2 + uniform(0, 4);
        const double step = (kSide - 10) / static_cast<double>(n);
        std::vector<Fixed> p((n + 1) * (n + 1));
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                Fixed& f = p[j * (n + 1) + i];
                // Inner points move by at most 0.3 of a step, so neighbours stay at least 0.4 of a
                // step apart before rounding. Border points do not move.
                const double jitter = (i == 0 || j == 0 || i == n || j == n) ? 0 : step * 0.3;
                f.x = coordinate(x0 + i * step - jitter, x0 + i * step + jitter);
                f.y = coordinate(y0 + j * step - jitter, y0 + j * step + jitter);
                // Rounding is random, so border points made from the same value can still differ.
                // Copying from a corner point already generated makes all four sides straight and
                // lets four corners describe the outline.
                if (i == 0) f.x = p[0].x;
                if (j == 0) f.y = p[0].y;
                if (i == n && j > 0) f.x = p[n].x;
                if (j == n && i > 0) f.y = p[n * (n + 1)].y;
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const Fixed a = p[j * (n + 1) + i], b = p[j * (n + 1) + i + 1],
                            c = p[(j + 1) * (n + 1) + i + 1], d = p[(j + 1) * (n + 1) + i];
                // Cuts the cell along a-c or b-d at random, so shared diagonals of both directions
                // occur.
                if (std::uniform_int_distribution<int>(0, 1)(random_)) {
                    m.triangles.push_back({{a, b, c}});
                    m.triangles.push_back({{a, c, d}});
                } else {
                    m.triangles.push_back({{a, b, d}});
                    m.triangles.push_back({{b, c, d}});
                }
            }
        m.outline = {p[0], p[n], p[n * (n + 1) + n], p[n * (n + 1)]};
        return m;
    }

    // A closed fan around a centre: a star-shaped polygon cut into triangles.
    Mesh fan(int spokes) {
        Mesh m{"fan", {}, {}};
        const Fixed centre{coordinate(28, 36), coordinate(28, 36)};
        for (int i = 0; i < spokes; ++i) {
            // The shift of up to 0.3 of a spoke keeps the angles in increasing order. The centre
            // lies at 28 to 36 and the radius is at most 26, so the fan stays between 2 and 62
            // pixels.
            const double angle = 2 * 3.14159265358979 * (i + uniform(-0.3, 0.3)) / spokes;
            const double radius = uniform(8, 26);
            m.outline.push_back({centre.x + fixed_of(radius * std::cos(angle)),
                                 centre.y + fixed_of(radius * std::sin(angle))});
        }
        for (int i = 0; i < spokes; ++i)
            m.triangles.push_back({{centre, m.outline[i], m.outline[(i + 1) % spokes]}});
        return m;
    }

    // A strip between two rows of points.
    Mesh strip(int n) {
        Mesh m{"strip", {}, {}};
        std::vector<Fixed> top, bottom;
        for (int i = 0; i <= n; ++i) {
            // The columns are (kSide - 8) / n pixels apart and move by at most one, and the rows
            // stay within 6 to 20 and 40 to 58. For the values of n used here, 2 to 7, the points
            // of a row stay in order.
            const double x = 4 + i * (kSide - 8.0) / n;
            top.push_back({coordinate(x - 1, x + 1), coordinate(6, 20)});
            bottom.push_back({coordinate(x - 1, x + 1), coordinate(40, 58)});
        }
        for (int i = 0; i < n; ++i) {
            m.triangles.push_back({{top[i], bottom[i], top[i + 1]}});
            m.triangles.push_back({{top[i + 1], bottom[i], bottom[i + 1]}});
        }
        m.outline = top;
        // The bottom row is added backwards so that the outline runs round the strip as one loop.
        m.outline.insert(m.outline.end(), bottom.rbegin(), bottom.rend());
        return m;
    }

    // Single triangles: slivers thinner than a pixel and zero-area ones.
    Tri sliver() {
        const Fixed a{coordinate(2, 60), coordinate(2, 60)},
            b{coordinate(2, 60), coordinate(2, 60)};
        // The third corner lies beside a point of the line a-b, shifted sideways by at most 0.4 of
        // a pixel, so a row of the triangle often holds no pixel centre at all.
        const double t = uniform(0, 1), off = uniform(-0.4, 0.4);
        return {{a,
                 b,
                 {static_cast<std::int64_t>(a.x + (b.x - a.x) * t + off * kOne),
                  static_cast<std::int64_t>(a.y + (b.y - a.y) * t)}}};
    }
    Tri collinear() {
        const Fixed a{coordinate(2, 60), coordinate(2, 60)},
            b{coordinate(2, 60), coordinate(2, 60)};
        // b is the midpoint of a and the third corner, exactly so in integers. The third corner
        // may lie outside the image: 60 and 2 give -56.
        return {{a, b, {2 * b.x - a.x, 2 * b.y - a.y}}};
    }

  private:
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random_);
    }
    std::mt19937 random_;
};

class ScanCoverage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view serves only to open a scene of the right size, as core_pixels hands its
        // triangles over already in screen coordinates.
        Scene s = scene(kSide, kSide, parallel_view(0, 0, -10, 60));
        ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
        image_ = s.image;
    }
    void TearDown() override { scan_end(); }
    ScanImage image_{};
};

TEST_F(ScanCoverage, RandomMeshesCoverTheirUnionExactlyOnce) {
    // Twelve seeds with three shapes make 36 meshes: grids of 2 to 5 cells a side, fans of 3 to 9
    // spokes and strips of 2 to 7 cells.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        Generator g(seed);
        for (const Mesh& mesh :
             {g.grid(2 + seed % 4), g.fan(3 + seed % 7), g.strip(2 + seed % 6)}) {
            SCOPED_TRACE(::testing::Message() << mesh.kind << " of seed " << seed);
            std::vector<int> count(kSide * kSide, 0);
            for (const Tri& t : mesh.triangles) {
                const std::vector<int> pixels = core_pixels(t);
                ASSERT_EQ(pixels, reference_pixels(t));
                for (int p : pixels) ++count[p];
            }
            for (int p = 0; p < kSide * kSide; ++p) {
                // Pixel centres lie on whole coordinates, so p = 65 is the point (1, 1).
                const Fixed centre{(p % kSide) * kOne, (p / kSide) * kOne};
                // A pixel strictly inside must be drawn by exactly one triangle, which rules out
                // cracks and overlaps along shared edges. On the outline the fill rule may give it
                // to the mesh or not, so at most one is required there.
                if (inside_outline(mesh.outline, centre) > 0)
                    ASSERT_EQ(count[p], 1) << "inside pixel " << p % kSide << "," << p / kSide;
                else
                    ASSERT_LE(count[p], 1) << "pixel " << p % kSide << "," << p / kSide;
            }
        }
    }
}

TEST_F(ScanCoverage, SliversAndZeroAreaTrianglesFollowTheRule) {
    Generator g(99);
    for (int i = 0; i < 200; ++i) {
        const Tri thin = g.sliver();
        // Slivers are held to the exact reference, since whether one covers a pixel depends on its
        // position. Triangles without area must cover nothing.
        ASSERT_EQ(core_pixels(thin), reference_pixels(thin));
        EXPECT_TRUE(core_pixels(g.collinear()).empty());
    }
}

}  // namespace
}  // namespace scan_test
