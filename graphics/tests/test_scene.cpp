// The graphics tests' scene, drawn through any renderer.
#include "graphics/tests/test_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zt_test {
namespace {

// Paints a fixed sequence of shapes through the renderer's action entries, taking colours and
// styles from renditions. draw sends one call through one entry, while draw_face first cuts a face
// with holes into triangles and sends those one by one. The background must come first because it
// covers the whole window, and settings on the shared rendition r last until overwritten. The
// colour indices rely on the cube that scene_palette installs.
template <int Index, class... Arguments>
void draw(const ZT_Renderer* renderer, const ZT_Rendition& rendition, Arguments... arguments) {
    ZD_Draw<Index>(renderer->actions[Index], rendition, arguments...);
}

int cube(int r, int g, int b) {
    return scene_cube(r, g, b);
}

// face_list holds loop after loop, each a point count followed by that many indices into points.
// The callback captures nothing, so Cut carries its context through the void pointer.
void draw_face(const ZT_Renderer* renderer, const ZT_Rendition& rendition,
               const std::vector<ZT_Point3D>& points, const std::vector<int>& face_list) {
    struct Cut {
        const ZT_Renderer* renderer;
        const ZT_Rendition* rendition;
        const ZT_Point3D* points;
    } cut{renderer, &rendition, points.data()};
    const ZT_Vector3D up(0, 0, 1);
    const int done = ZD_Triangulate_Face(
        points.data(), &up, face_list.data(), face_list.data() + face_list.size(),
        [](void* data, int, int i, int j, int k) {
            const auto* c = static_cast<const Cut*>(data);
            const ZT_Point3D triangle[3] = {c->points[i], c->points[j], c->points[k]};
            ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(c->renderer->actions[ZT_ACTION_DC_POLYTRIANGLE],
                                               *c->rendition, 3, triangle);
        },
        &cut);
    // -1 is the library's true; a failed cut fails the test, but the rest of the scene is still
    // drawn.
    EXPECT_EQ(done, -1);
}

}  // namespace

void draw_test_scene(const ZT_Renderer* renderer) {
    // Starting wide and marks from fresh renditions keeps their line and marker settings out of r.
    const auto rendition = [renderer] { return ZT_Rendition(renderer); };
    ZT_Rendition r = rendition();

    // Background.
    r.set_face_color_index(cube(0, 0, 1));
    // The bounds are the last column and row, 319 and 239, not the sizes.
    draw<ZT_ACTION_DC_RECTANGLE>(renderer, r, 0, kSceneWidth - 1, 0, kSceneHeight - 1);

    // A fan of thin lines, one running off the buffer.
    r.set_line_color_index(cube(5, 5, 5));
    for (int i = 0; i <= 12; ++i) {
        // Steps of 7.5 degrees sweep a quarter turn: i = 0 ends at (100, 130), i = 12 at about
        // (10, 220).
        const float angle = static_cast<float>(i) * 7.5f * 3.14159265f / 180.0f;
        const ZT_Point3D fan[2] = {{10, 130, 0},
                                   {10 + 90 * std::cos(angle), 130 + 90 * std::sin(angle), 0}};
        draw<ZT_ACTION_DC_POLYLINE>(renderer, r, 2, fan);
    }
    const ZT_Point3D off_edge[2] = {{290, 230, 0}, {400, 300, 0}};
    draw<ZT_ACTION_DC_POLYLINE>(renderer, r, 2, off_edge);

    // Wide lines: dashed with round caps and mitred corners, then solid with round joins.
    ZT_Rendition wide = rendition();
    ZT_Line_Rendition* line = wide.w_line_rendition();
    line->weight = 5;
    line->pattern = 1;
    line->cap = 2;
    line->join = 0;
    wide.set_line_color_index(cube(5, 5, 0));
    // Each corner turns by about 97 degrees, below the 170 up to which Wide_Line::join still adds
    // a mitre point.
    const ZT_Point3D zigzag[4] = {{120, 180, 0}, {160, 225, 0}, {200, 180, 0}, {240, 225, 0}};
    draw<ZT_ACTION_DC_POLYLINE>(renderer, wide, 4, zigzag);
    line = wide.w_line_rendition();
    // cap is not reset, so this line keeps the round caps (2) of the dashed one.
    line->weight = 9;
    line->pattern = 0;
    line->join = 2;
    wide.set_line_color_index(cube(5, 2, 0));
    const ZT_Point3D bend[3] = {{120, 150, 0}, {180, 165, 0}, {240, 150, 0}};
    draw<ZT_ACTION_DC_POLYLINE>(renderer, wide, 3, bend);

    // A square with a triangular and a square hole, and a concave star.
    r.set_face_color_index(cube(0, 4, 1));
    // The list reads as 4 outer corners (0 to 3), 3 for the triangular hole (4 to 6) and 4 for the
    // square hole (7 to 10).
    draw_face(renderer, r,
              {{20, 10, 0},
               {110, 10, 0},
               {110, 100, 0},
               {20, 100, 0},
               {30, 20, 0},
               {60, 20, 0},
               {45, 50, 0},
               {70, 60, 0},
               {100, 60, 0},
               {100, 90, 0},
               {70, 90, 0}},
              {4, 0, 1, 2, 3, 3, 4, 5, 6, 4, 7, 8, 9, 10});
    r.set_face_color_index(cube(4, 0, 4));
    std::vector<ZT_Point3D> star;
    for (int i = 0; i < 10; ++i) {
        const float angle = (90.0f + 36.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
        // Even points are the five tips at radius 40, the first at (60, 200); odd ones are the
        // notches between them.
        const float radius = i % 2 == 0 ? 40.0f : 16.0f;
        star.push_back({60 + radius * std::cos(angle), 160 + radius * std::sin(angle), 0});
    }
    draw<ZT_ACTION_DC_POLYGON>(renderer, r, static_cast<int>(star.size()), star.data());

    // A Gouraud strip of two triangles.
    const ZT_Point3D strip[4] = {{130, 20, 0}, {210, 15, 0}, {150, 110, 0}, {230, 100, 0}};
    const ZT_RGB32 colors[4] = {ZT_RGB32(255, 0, 0), ZT_RGB32(0, 255, 0), ZT_RGB32(0, 0, 255),
                                ZT_RGB32(255, 255, 0)};
    draw<ZT_ACTION_DC_GOURAUD_POLYTRIANGLE>(renderer, r, 4, strip, colors);

    // Markers of eight symbols.
    ZT_Rendition marks = rendition();
    marks.set_marker_color_index(cube(5, 5, 5));
    marks.set_face_color_index(cube(5, 5, 5));
    for (int symbol = 0; symbol < 8; ++symbol) {
        ZT_Marker_Rendition* marker = marks.w_marker_rendition();
        marker->size = 6;
        marker->symbol = symbol * 5;  // 0, 5, 10, ... 35
        const ZT_Point3D at(130 + 16 * static_cast<float>(symbol), 128, 0);
        draw<ZT_ACTION_DC_POLYMARKER>(renderer, marks, 1, &at);
    }

    // A filled ellipse inside an elliptical arc, and a few dots.
    r.set_face_color_index(cube(0, 3, 5));
    // The arc's radii exceed the ellipse's by 10 both ways, leaving a gap between them.
    const ZT_Point3D centre(275, 60, 0), radii(30, 45, 0), arc_radii(40, 55, 0);
    draw<ZT_ACTION_DC_ELLIPSE>(renderer, r, &centre, &radii, 0.0f, 360.0f);
    r.set_line_color_index(cube(5, 0, 0));
    draw<ZT_ACTION_DC_ELLIPTICAL_ARC>(renderer, r, &centre, &arc_radii, 30.0f, 300.0f);
    r.set_line_color_index(cube(5, 5, 5));
    for (int i = 0; i < 8; ++i) {
        const ZT_Point3D dot(260 + 6 * static_cast<float>(i), 140, 0);
        draw<ZT_ACTION_DC_DOT>(renderer, r, &dot);
    }
}

ZT_Palette scene_palette() {
    ZT_Palette palette;
    // The 216 cube colours fill indices 10 to 225, matching scene_cube: (5, 5, 5) gives 10 + 180 +
    // 30 + 5 = 225.
    palette.install(ZT_Color_Cube(kSceneCubeFirst, 6, 6, 6));
    return palette;
}

}  // namespace zt_test
