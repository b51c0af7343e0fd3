// The core's edge cases, one row each: hither and image clipping, quadrilaterals and strips,
// culling, the caller's row, windows, mode values, colour conversion, depth ties, and the
// lights and materials.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "render/pipeline/scan_clip.h"
#include "render/pipeline/scan_raster.h"
#include "render/pipeline/scan_shading.h"
#include "render/pipeline/tests/scan_harness.h"

namespace scan_test {
namespace {

// The two constants hold the same triangle with its last two corners swapped. Culling 2 keeps this
// one and culling 3 the other, which the culling case relies on.
constexpr float kFront[3][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}};
constexpr float kReversed[3][3] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}};

Scene lit_scene(int shading = 1, int culling = 1) {
    Scene s = scene(32, 32, parallel_view(0, 0, -10, 60), shading, culling);
    // The light shines head-on at faces in the plane z = 0, on the viewer's side, so a flat face
    // shows its material's diffuse colour unreduced.
    s.lights = {distant(0, 0, -1)};
    return s;
}

Picture draw_triangle(const Scene& s, const float v[3][3], const ScanMaterial& m = material(1)) {
    return render(s, m, [&](ScanMaterialHandle h) {
        const ScanPrimitive p = triangle(h, v);
        EXPECT_EQ(scan_polygon(&p), 0);
    });
}

std::set<std::uint32_t> colours_of(const Picture& picture) {
    std::set<std::uint32_t> colours;
    for (std::uint32_t p : picture.pixels)
        if (p >> 24) colours.insert(p);
    return colours;
}

// A square in the plane z = 0 whose last corner is lifted out of it so that the normals of its
// halves (p0, p1, p2) and (p2, p3, p0) differ by `degrees`; lit obliquely, so that the halves'
// flat colours differ when it is split.
Picture draw_warped_quad(float degrees) {
    // The fold runs along the diagonal p0-p2, and the last corner is sqrt(2) away from it, so the
    // lift is sqrt(2) * tan(angle). For 1.5 degrees that is about 0.037.
    const float lift = 2.0f * std::tan(degrees * 3.14159265f / 180.0f) / std::sqrt(2.0f);
    const float v[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, lift}};
    Scene s = lit_scene();
    // Replaces the head-on light, under which so small a tilt would hardly change the brightness.
    s.lights = {distant(0.6f, -0.6f, -0.53f)};
    return render(s, material(1), [&](ScanMaterialHandle h) {
        const ScanPrimitive p = quad(h, v);
        EXPECT_EQ(scan_polygon(&p), 0);
    });
}

// The screen polygon of a triangle, with w = 1.
scan::ClipPolygon screen_triangle(const float xy[3][2]) {
    scan::ClipPolygon polygon{};
    polygon.count = 3;
    // Skips projection: the corners are given in pixels, with one common depth so that only
    // coverage can differ.
    for (int k = 0; k < 3; ++k) polygon.vertex[k] = {xy[k][0], xy[k][1], 100.0f, 1.0f, {}};
    return polygon;
}

std::vector<std::uint32_t> rasterised(const scan::ClipPolygon& polygon) {
    scan::ScanContext& ctx = scan::scan_context();
    // Clears what an earlier call drew, so that two results can be compared pixel by pixel. A
    // scene must be open, as the buffers belong to it.
    std::fill(ctx.depth, ctx.depth + ctx.pixels, 0xFFFFFFFFu);
    std::fill(ctx.colour, ctx.colour + ctx.pixels, 0u);
    const float white[3] = {1, 1, 1};
    scan::tri_flat(ctx, polygon, white);
    return {ctx.colour, ctx.colour + ctx.pixels};
}

// The colour at a point lit by `light` alone, through the shading equation of the core.
void shade_with(const ScanLight& light, const ScanMaterial& m, scan::Vec3 point, scan::Vec3 normal,
                scan::Vec3 view, float colour[3]) {
    // The scene supplies only the view, image and options here. Its own light list is not passed
    // on, which leaves `light` as the single light.
    Scene s = lit_scene();
    ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
    ASSERT_EQ(scan_add_light(&light), 0);
    scan::ScanContext& ctx = scan::scan_context();
    ctx.material = scan_add_material(&m);
    // The lights are prepared after the light has been added and before the point is shaded. The
    // point, normal and view are set by hand in place of what the rasteriser would fill in.
    ASSERT_EQ(scan::scan_prepare_lights(ctx), 0);
    ctx.point = point;
    ctx.normal = normal;
    ctx.view = view;
    scan::scan_shade_point(ctx, colour);
    scan_end();
}

// Output callbacks that count their calls and stop where a test tells them to.
struct FlushLog {
    // The first two fields tell the callbacks what to do and the last two count what happened. The
    // log is a global because the callbacks are plain functions.
    int open_result = 0, stop_row = 0, rows = 0, closes = 0;
} flush_log;
int log_open(ScanImage*) {
    return flush_log.open_result;
}
int log_put_row(ScanImage*, int row, int) {
    ++flush_log.rows;
    // The row that stops the flush has already been counted, so stopping at row 3 leaves `rows` at
    // 3. Rows are numbered from 1, so a stop_row of 0 never stops.
    return row == flush_log.stop_row ? 7 : 0;
}
int log_close(ScanImage*) {
    ++flush_log.closes;
    return 0;
}

// The name appears in the trace of a failure, so it states the rule that the case checks.
struct EdgeCase {
    const char* name;
    std::function<void()> check;
};

const EdgeCase kEdgeCases[] = {
    {"a triangle behind the hither plane leaves the image untouched",
     [] {
         Scene s = scene(32, 32, perspective_view(0, 0, -10, 60, 2, 50));
         s.lights = {distant(0, 0, -1)};
         // The eye is at z = -10 and the hither distance is 2, which puts the plane at z = -8. A
         // triangle at -8.5 is in front of the eye but nearer than the plane.
         const float behind[3][3] = {{-1, -1, -8.5f}, {-1, 1, -8.5f}, {1, -1, -8.5f}};
         const Picture p = draw_triangle(s, behind);
         EXPECT_EQ(covered(p), 0);
         EXPECT_EQ(p.pixels, std::vector<std::uint32_t>(32 * 32, s.background));
     }},
    {"clipped triangles keep at most four (edge) or five (corner) vertices and their pixels",
     [] {
         Scene s = scene(32, 32, parallel_view(0, 0, -10, 60));
         ScanImage image = s.image;
         ASSERT_EQ(scan_begin(&s.view, &image, &s.options), 0);
         // `edge` has one corner past the left side, so one cut turns three vertices into four.
         // `corner` has one corner past the left side and another above the top, so it is cut
         // twice.
         const float edge[3][2] = {{-6.3f, 10.2f}, {20.7f, 4.1f}, {12.2f, 25.6f}};
         const float corner[3][2] = {{-8.1f, 3.3f}, {9.4f, -7.7f}, {14.6f, 20.2f}};
         const struct {
             const float (*xy)[2];
             int most;
         } rows[] = {{edge, 4}, {corner, 5}};
         for (const auto& row : rows) {
             scan::ClipPolygon clipped = screen_triangle(row.xy);
             ASSERT_TRUE(scan::clip_polygon(scan::scan_context(), clipped));
             // More than three vertices proves that clipping really cut something. The comparison
             // below then checks that the cuts did not shift any pixel against rasterising the
             // unclipped triangle.
             EXPECT_GT(clipped.count, 3);
             EXPECT_LE(clipped.count, row.most);
             EXPECT_EQ(rasterised(clipped), rasterised(screen_triangle(row.xy)));
         }
         scan_end();
     }},
    {"a quadrilateral warped by more than about 0.8 degrees renders as two triangles",
     [] {
         EXPECT_EQ(colours_of(draw_warped_quad(0.0f)).size(), 1u);
         EXPECT_EQ(colours_of(draw_warped_quad(0.6f)).size(), 1u);
         // The angles lie well to either side of the limit, so the case does not depend on its
         // exact value. Two colours mean that the halves were shaded with separate normals.
         EXPECT_EQ(colours_of(draw_warped_quad(1.5f)).size(), 2u);
     }},
    {"a five-vertex strip renders three triangles facing one way",
     [] {
         // The corners zigzag, so taking them three at a time gives windings that alternate: (0,
         // 1, 2) turns one way and (1, 2, 3) the other. The core has to turn the odd ones round,
         // or culling would drop part of the strip.
         const float v[5][3] = {{-1, -1, 0}, {-1, 1, 0}, {0, -1, 0}, {0, 1, 0}, {1, -1, 0}};
         for (int culling : {2, 3}) {
             SCOPED_TRACE(culling);
             const Picture p =
                 render(lit_scene(1, culling), material(1), [&](ScanMaterialHandle h) {
                     ScanPrimitive strip{};
                     strip.kind = SCAN_STRIP;
                     strip.material = h;
                     strip.strip_count = 5;
                     strip.strip_vertices = v;
                     EXPECT_EQ(scan_polygon(&strip), 0);
                 });
             // All three face the viewer: culling 2 keeps all, culling 3 none.
             const Picture each = render(lit_scene(1, 1), material(1), [&](ScanMaterialHandle h) {
                 for (int i = 0; i < 3; ++i) {
                     const float t[3][3] = {{v[i][0], v[i][1], 0},
                                            {v[i + 1][0], v[i + 1][1], 0},
                                            {v[i + 2][0], v[i + 2][1], 0}};
                     const ScanPrimitive one = triangle(h, t);
                     EXPECT_EQ(scan_polygon(&one), 0);
                 }
             });
             // The reference is drawn with culling 1, which keeps both windings, so its separate
             // triangles need no reordering.
             EXPECT_EQ(covered(p), culling == 2 ? covered(each) : 0);
         }
     }},
    {"culling 1, 2 and 3 (0 and 7 count as 1) with both windings",
     [] {
         const struct {
             int culling;
             bool front_drawn, reversed_drawn;
         } rows[] = {
             {1, true, true}, {2, true, false}, {3, false, true}, {0, true, true}, {7, true, true}};
         for (const auto& row : rows) {
             SCOPED_TRACE(row.culling);
             const Scene s = lit_scene(1, row.culling);
             const Picture front = draw_triangle(s, kFront), back = draw_triangle(s, kReversed);
             EXPECT_EQ(covered(front) > 0, row.front_drawn);
             EXPECT_EQ(covered(back) > 0, row.reversed_drawn);
             // Both sides are lit alike.
             if (row.front_drawn && row.reversed_drawn) {
                 EXPECT_EQ(front.pixels, back.pixels);
             }
         }
     }},
    {"uncovered pixels keep the caller's row",
     [] {
         const Scene s = lit_scene();
         const Picture p = draw_triangle(s, kFront);
         int kept = 0;
         for (std::uint32_t pixel : p.pixels) kept += pixel == s.background;
         EXPECT_GT(covered(p), 0);
         // Drawn and untouched pixels must add up to the whole image, so a pixel that is neither
         // drawn nor the background fails the case.
         EXPECT_EQ(kept + covered(p), 32 * 32);
     }},
    {"a window writes its rows from its top + 1 and its columns from its left edge",
     [] {
         Scene s = scene(40, 30, parallel_view(0, 0, -10, 60));
         s.lights = {distant(0, 0, -1)};
         const float big[3][3] = {{-9, -9, 0}, {-9, 9, 0}, {9, -9, 0}};
         // Drawn before the window is set, as the reference for the pixels inside it.
         const Picture whole = draw_triangle(s, big);
         s.image.windowed = 1;
         s.image.window_left = 5;
         s.image.window_top = 7;
         s.image.window_right = 30;
         s.image.window_bottom = 20;
         const Picture part = draw_triangle(s, big);
         std::vector<int> rows;
         // Rows are reported from 1, so the window rows 7 to 20 arrive as 8 to 21, which makes 14
         // rows.
         for (int r = 8; r <= 21; ++r) rows.push_back(r);
         EXPECT_EQ(part.rows, rows);
         int differing = 0;
         for (int y = 0; y < 30; ++y)
             for (int x = 0; x < 40; ++x) {
                 // Both ends of the window are inclusive, giving 26 columns by 14 rows, or 364
                 // pixels. Of these up to 30 may differ from the whole picture.
                 const bool inside = x >= 5 && x <= 30 && y >= 7 && y <= 20;
                 if (!inside)
                     EXPECT_EQ(part.at(x, y), s.background) << x << "," << y;
                 else
                     differing += part.at(x, y) != whole.at(x, y);
             }
         // The same picture, but for pixels along the triangle's edges.
         EXPECT_LE(differing, 30);
         EXPECT_GT(covered(part), 100);
     }},
    {"shading 0 and 7 render as flat",
     [] {
         const Picture flat = render(lit_scene(1), material(1), [](ScanMaterialHandle h) {
             // Three different normals would give a gradient if they were interpolated, so a
             // single colour shows that the face is flat.
             const float n[3][3] = {{-0.5f, 0, -0.866f}, {0, 0.5f, -0.866f}, {0.5f, 0, -0.866f}};
             const ScanPrimitive p = triangle_normals(h, kFront, n);
             EXPECT_EQ(scan_polygon(&p), 0);
         });
         EXPECT_EQ(colours_of(flat).size(), 1u);
         for (int shading : {0, 7}) {
             const Picture other =
                 render(lit_scene(shading), material(1), [](ScanMaterialHandle h) {
                     const float n[3][3] = {
                         {-0.5f, 0, -0.866f}, {0, 0.5f, -0.866f}, {0.5f, 0, -0.866f}};
                     const ScanPrimitive p = triangle_normals(h, kFront, n);
                     EXPECT_EQ(scan_polygon(&p), 0);
                 });
             EXPECT_EQ(other.pixels, flat.pixels);
         }
     }},
    {"colour 1.0 gives byte 255 and 0.5 gives 127, flat and smooth",
     [] {
         for (int shading : {1, 2})
             for (const auto& [diffuse, byte] : {std::pair{1.0f, 255}, std::pair{0.5f, 127}}) {
                 SCOPED_TRACE(::testing::Message() << shading << " " << diffuse);
                 // The light is head-on, so the colour equals the diffuse value. 0.5 * 255 is
                 // 127.5 and is cut down, not rounded, to 127. Multiplying the byte by 0x010101
                 // repeats it in the three channels.
                 EXPECT_EQ(colours_of(draw_triangle(lit_scene(shading), kFront, material(diffuse))),
                           std::set<std::uint32_t>{0xFF000000u | byte * 0x010101u});
             }
     }},
    {"of two triangles at equal depth the first stays",
     [] {
         const Picture p = render(lit_scene(), material(1), [](ScanMaterialHandle white) {
             const ScanMaterial dark = material(0.25f);
             // Both triangles use the same corners, so their depths are identical in every pixel.
             // Only white may remain, which means that a later triangle has to be strictly nearer
             // to replace an earlier one.
             const ScanPrimitive first = triangle(white, kFront);
             const ScanPrimitive second = triangle(scan_add_material(&dark), kFront);
             EXPECT_EQ(scan_polygon(&first), 0);
             EXPECT_EQ(scan_polygon(&second), 0);
         });
         EXPECT_EQ(colours_of(p), std::set<std::uint32_t>{0xFFFFFFFFu});
     }},
    {"under ambient light alone every face is flat in every mode",
     [] {
         for (int shading = 1; shading <= 3; ++shading) {
             Scene s = scene(32, 32, perspective_view(0, 0, -4, 40, 1, 10), shading);
             s.lights = {ambient(0.5f, 0.75f, 1.0f)};
             const Picture p =
                 render(s, material(0.3f, 0.5f, 0.5f, 0.8f), [](ScanMaterialHandle h) {
                     // The face is tilted and its normals differ, so any influence of direction
                     // would show up as a second colour.
                     const float v[3][3] = {{-1, -1, 0}, {-1, 1, 1}, {1, -1, -0.5f}};
                     const float n[3][3] = {{-0.6f, 0, -0.8f}, {0, 0.6f, -0.8f}, {0.6f, 0, -0.8f}};
                     const ScanPrimitive t = triangle_normals(h, v, n);
                     EXPECT_EQ(scan_polygon(&t), 0);
                 });
             // The ambient factor is 0.8, so the channels are 0.4, 0.6 and 0.8, or bytes 0x66,
             // 0x99 and 0xCC. Red is in the lowest byte.
             EXPECT_EQ(colours_of(p), std::set<std::uint32_t>{0xFF000000u | 0x00CC9966u});
         }
     }},
    {"a distant light behind a face adds nothing, not even a highlight",
     [] {
         for (int shading = 1; shading <= 3; ++shading) {
             Scene s = lit_scene(shading);
             // The ambient light alone gives 0.2 * 255 = 51, which is 0x33. The material has a
             // full specular part, so a highlight from the light behind would make the result
             // brighter.
             s.lights = {ambient(1, 1, 1, 0.2f), distant(0, 0, 1)};
             const Picture p = draw_triangle(s, kFront, material(1, 1, 1, 1));
             EXPECT_EQ(colours_of(p), std::set<std::uint32_t>{0xFF333333u});
         }
     }},
    {"a spot is full inside its hotspot, half halfway to the falloff and nothing outside it",
     [] {
         const ScanLight light = spot(0, 0, -10, 0, 0, -1, 20, 40);
         // The 20 and 40 degrees are full cone angles, so the cosines are taken at 10 and 20
         // degrees from the axis.
         const float cos_hot = std::cos(10 * 3.14159265f / 180),
                     cos_fall = std::cos(20 * 3.14159265f / 180);
         const struct {
             float cone_cosine, expected;
         } rows[] = {{std::cos(5 * 3.14159265f / 180), 1.0f},
                     {(cos_hot + cos_fall) / 2, 0.5f},
                     {std::cos(25 * 3.14159265f / 180), 0.0f}};
         for (const auto& row : rows) {
             // A point on the plane z = 0 seen from the spot at that cone angle, lit head-on.
             const float r = 10.0f * std::tan(std::acos(row.cone_cosine));
             float c[3];
             // The point is (r, 0, 0) and the spot is at (0, 0, -10), so this is the direction
             // from the point to the light. Using it as the normal makes the diffuse factor 1 and
             // leaves the cone factor alone in the result.
             const scan::Vec3 to_spot = scan::unit(scan::Vec3{-r, 0, -10});
             shade_with(light, material(1), {r, 0, 0}, to_spot, to_spot, c);
             EXPECT_NEAR(c[0], row.expected, 1e-3) << row.cone_cosine;
         }
     }},
    {"a channel above 1 scales all three and keeps the hue",
     [] {
         Scene s = lit_scene();
         s.lights = {distant(0, 0, -1, 0.8f), distant(0, 0, -1, 0.8f)};
         ScanMaterial m = material(1);
         m.diffuse[1] = 0.5f;
         m.diffuse[2] = 0.25f;
         // The two lights add up to 1.6, 0.8 and 0.4. Dividing by the largest gives 1, 0.5 and
         // 0.25, or bytes 0xFF, 0x7F and 0x3F with red lowest. Cutting only red down to 1 would
         // have left green at 0.8 and changed the hue.
         EXPECT_EQ(colours_of(draw_triangle(s, kFront, m)), std::set<std::uint32_t>{0xFF3F7FFFu});
     }},
    {"roughness 0 gives k = 0.001 and roughness 1 about 0.5",
     [] {
         Scene s = lit_scene();
         ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
         const ScanMaterial sharp = material(1, 1, 0), broad = material(1, 1, 1);
         // The handle points to the core's own record of the material, which already holds the
         // derived sharpness. It is read while the scene is still open.
         EXPECT_NEAR(scan_add_material(&sharp)->sharpness, 0.001f, 1e-6);
         EXPECT_NEAR(scan_add_material(&broad)->sharpness, 0.5012f, 1e-4);
         scan_end();
     }},
    {"the same material twice gives one handle",
     [] {
         Scene s = lit_scene();
         ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
         const ScanMaterial a = material(0.5f), b = material(0.5f, 0.1f);
         const ScanMaterialHandle first = scan_add_material(&a);
         // Equal contents are enough to share a handle. `b` differs in its second value alone and
         // still gets its own, so three additions leave two materials.
         EXPECT_EQ(scan_add_material(&a), first);
         EXPECT_NE(scan_add_material(&b), first);
         EXPECT_EQ(scan::scan_context().material_count, 2);
         scan_end();
     }},
    {"a light of intensity 0 sets no kind flag; other kinds are refused",
     [] {
         Scene s = lit_scene();
         ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
         const ScanLight dark = distant(0, 0, -1, 0.0f);
         ScanLight odd = distant(0, 0, -1);
         odd.kind = 5;
         // A dark light is accepted with 0 but not stored, while an unknown kind is refused with
         // -1. Neither changes the flags or the count.
         EXPECT_EQ(scan_add_light(&dark), 0);
         EXPECT_EQ(scan_add_light(&odd), -1);
         EXPECT_EQ(scan::scan_context().light_flags, 0);
         EXPECT_EQ(scan::scan_context().light_count, 0);
         scan_end();
     }},
    {"a callback's non-zero result ends the flush and is passed on",
     [] {
         const struct {
             int open_result, stop_row, result, rows, closes;
         } rows[] = {{5, 0, 5, 0, 0}, {0, 3, 7, 3, 1}, {0, 0, 0, 32, 1}};
         for (const auto& row : rows) {
             Scene s = lit_scene();
             // The buffer holds one row of the image, so its length has to match the scene's width
             // of 32.
             std::uint32_t line[32];
             std::uint32_t* line_pointer = line;
             s.image.row_buffer = &line_pointer;
             ASSERT_EQ(scan_begin(&s.view, &s.image, &s.options), 0);
             scan_set_output(log_open, log_put_row, log_close);
             // Both counters start again at 0 for each row of the table, since the log is shared.
             flush_log = {row.open_result, row.stop_row, 0, 0};
             EXPECT_EQ(scan_flush(), row.result);
             EXPECT_EQ(flush_log.rows, row.rows);
             EXPECT_EQ(flush_log.closes, row.closes);
             scan_end();
         }
     }},
    {"an image side above 32767 pixels or a window outside the image is refused with -2",
     [] {
         for (const auto& [width, height, right] :
              {std::tuple{32768, 10, 5}, std::tuple{10, 32768, 5}, std::tuple{0, 10, 5},
               std::tuple{10, 10, 10}}) {
             Scene s = scene(width, height, parallel_view(0, 0, -10, 60));
             s.image.windowed = 1;
             s.image.window_right = static_cast<std::uint16_t>(right);
             s.image.window_bottom = 5;
             EXPECT_EQ(scan_begin(&s.view, &s.image, &s.options), -2) << width << "x" << height;
             // scan_end must answer 0 even though the scene was refused.
             EXPECT_EQ(scan_end(), 0);
         }
     }},
};

TEST(ScanEdgeCases, EachCaseBehaves) {
    // The cases run one after another on the same core context, so each closes the scene it opens.
    // A fatal assertion leaves just the lambda it is in, and the cases after it still run.
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

}  // namespace
}  // namespace scan_test

namespace scan_test {
namespace {

// Wild input: vertices far outside the view, behind the eye, huge, infinite or not a number,
// in every primitive kind and shading mode. The core must draw what it can and never fault
// (the sanitizers watch every array access and every integer operation).
TEST(ScanEdgeCases, WildPrimitivesNeverFaultTheCore) {
    // A fixed seed makes a failing primitive come back on the next run. The engine is not reseeded
    // between scenes, so each of the six gets different primitives.
    std::mt19937 random(4404);
    const float specials[] = {0.0f, 1e-30f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 4.0e9f};
    auto value = [&]() -> float {
        // One value in ten is a special one, four are within 2 units of zero and five within 500.
        // The small ones keep enough geometry in view for something to be drawn, which is checked
        // at the end.
        const int pick = std::uniform_int_distribution<int>(0, 9)(random);
        if (pick == 0) return specials[std::uniform_int_distribution<int>(0, 7)(random)];
        const float scale = pick < 5 ? 2.0f : 500.0f;
        return std::uniform_real_distribution<float>(-scale, scale)(random);
    };
    // Two views and three shading modes with 300 primitives each make 1800 in all.
    for (const ScanView& view :
         {parallel_view(0, 0, -10, 60), perspective_view(0, 0, -5, 50, 0.5f, 30)})
        for (int shading = 1; shading <= 3; ++shading) {
            Scene s = scene(24, 20, view, shading);
            s.lights = {ambient(1, 1, 1, 0.1f), distant(0, 0, -1), point_light(0.5f, 0.5f, -3, 2),
                        spot(0, 0, -4, 0, 0, -1, 20, 40)};
            const Picture p = render(s, material(0.8f, 0.5f, 0.3f), [&](ScanMaterialHandle h) {
                for (int i = 0; i < 300; ++i) {
                    ScanPrimitive prim{};
                    // The kind runs through 1 to 5 while strip normals are given for odd `i`.
                    // Since 5 and 2 have no common factor, each kind occurs both with and without
                    // them.
                    prim.kind = 1 + i % 5;
                    prim.material = h;
                    float strip[7][3], normals[7][3];
                    for (int k = 0; k < 7; ++k)
                        for (int c = 0; c < 3; ++c) {
                            strip[k][c] = value();
                            normals[k][c] = value();
                            // The first four points are also put into the primitive's own arrays,
                            // so the kinds that read those get the same wild values as the strip.
                            if (k < 4) {
                                prim.vertices[k][c] = strip[k][c];
                                prim.normals[k][c] = normals[k][c];
                            }
                        }
                    // The count runs from 3 to 7 and must not exceed 7, the size of the local
                    // arrays.
                    prim.strip_count = 3 + i % 5;
                    prim.strip_vertices = strip;
                    prim.strip_normals = i % 2 ? normals : nullptr;
                    // Infinite or undefined coordinates are not an error to the caller: the call
                    // must still answer 0.
                    ASSERT_EQ(scan_polygon(&prim), 0);
                }
            });
            // Guards against passing by drawing nothing at all.
            EXPECT_GT(covered(p), 0);
        }
}

}  // namespace
}  // namespace scan_test
