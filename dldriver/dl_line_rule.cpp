// The line-drawing rule of the point families.
#include "dldriver/dl_line_rule.h"

#include <cmath>

namespace {

// Turns runs of list points into dots and polylines on the screen. Both drawing functions look up
// the colour's rendition, drawing nothing without one, and thin the points through
// DL_Keep_New_Pixels into a fixed local array, so callers must split longer runs to at most
// kDL_Max_Run points. The draw space then selects the device or the 2-D entry of the renderer's
// action table.
bool same_pixel(const ZT_Point3D& a, const ZT_Point3D& b) {
    return std::nearbyint(a.x) == std::nearbyint(b.x) && std::nearbyint(a.y) == std::nearbyint(b.y);
}

void draw_dot(const DL_Drawable_List& list, const ZT_Rendition& rendition, const ZT_Point3D& dot,
              DL_Draw_Space space) {
    const ZT_Action_Entry* actions = list.renderer()->actions;
    if (space == DL_Draw_Space::device) {
        ZD_Draw<ZT_ACTION_DC_DOT>(actions[ZT_ACTION_DC_DOT], rendition, &dot);
    } else {
        ZD_Draw<ZT_ACTION_2D_DOT>(actions[ZT_ACTION_2D_DOT], rendition, &dot);
    }
}

}  // namespace

int DL_Keep_New_Pixels(const DL_Drawable_List& list, int n, const DL_Point* points,
                       ZT_Point3D* out) {
    out[0] = list.to_screen(points[0]);
    int kept = 1;
    for (int i = 1; i < n; ++i) {
        // Written to the next free slot first; if it is not kept, the following point overwrites
        // it. Of x values 10.2, 10.4 and 11.6 in one row, the first and last stay.
        out[kept] = list.to_screen(points[i]);
        if (!same_pixel(out[kept], out[kept - 1])) ++kept;
    }
    return kept;
}

void DL_Draw_Line_Run(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                      DL_Draw_Space space) {
    const ZT_Rendition* rendition = list.rendition(colour);
    if (rendition == nullptr) return;
    // The extra slot takes the appended end point when all 32 points are kept.
    ZT_Point3D screen[kDL_Max_Run + 1];
    const int kept = DL_Keep_New_Pixels(list, n, points, screen);
    if (kept == 1) {
        draw_dot(list, *rendition, screen[0], space);
        return;
    }
    ZT_Point3D& end = screen[kept];
    end = screen[kept - 1];
    const ZT_Action_Entry* actions = list.renderer()->actions;
    if (space == DL_Draw_Space::device) {
        // With max_x at 799, an end at 797 is extended to the right, one at 798 or beyond to the
        // left.
        const bool room_right = end.x < static_cast<float>(list.screen_rect().max_x - 1);
        end.x += room_right ? 1.0f : -1.0f;
        ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions[ZT_ACTION_DC_POLYLINE], *rendition, kept + 1,
                                       static_cast<const ZT_Point3D*>(screen));
    } else {
        end.x += 1.0f;
        const ZT_Polyline polyline(kept + 1, screen, 0);  // borrows the array
        ZD_Draw<ZT_ACTION_2D_POLYLINE>(actions[ZT_ACTION_2D_POLYLINE], *rendition, &polyline);
    }
}

void DL_Draw_Dots(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                  DL_Draw_Space space) {
    const ZT_Rendition* rendition = list.rendition(colour);
    if (rendition == nullptr) return;
    ZT_Point3D screen[kDL_Max_Run];
    const int kept = DL_Keep_New_Pixels(list, n, points, screen);
    for (int i = 0; i < kept; ++i) draw_dot(list, *rendition, screen[i], space);
}
