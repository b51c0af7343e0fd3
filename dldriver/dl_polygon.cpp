// Polygon drawables: drawing, the factory and the cut.
#include "dldriver/dl_polygon.h"

#include <algorithm>
#include <cstring>

#include "graphics/action_call.h"

// Draws filled polygons kept as triangle strips, makes them from the pool and cuts erased
// triangles out of them. DL_Draw_Strip converts the points to screen space once, fills the strip,
// and then draws the ring that DL_Strip_Outline orders from those same screen points. The factory
// is also what the cut uses to make the pieces left over.
void DL_Strip_Outline(int n, const ZT_Point3D* strip, ZT_Point3D* outline) {
    int k = 0;
    outline[k++] = strip[0];
    for (int i = 1; i < n; i += 2) outline[k++] = strip[i];
    // Starts at the highest even index. With n = 5 the ring is s0 s1 s3 s4 s2 s0; with n = 4 it is
    // s0 s1 s3 s2 s0.
    for (int i = (n - 1) % 2 == 0 ? n - 1 : n - 2; i >= 2; i -= 2) outline[k++] = strip[i];
    outline[k] = strip[0];
}

void DL_Draw_Strip(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                   DL_Draw_Space space) {
    const ZT_Rendition* rendition = list.rendition(colour);
    if (rendition == nullptr) return;
    // Both arrays have a fixed size, so n must not exceed 32.
    ZT_Point3D screen[kDL_Max_Strip];
    for (int i = 0; i < n; ++i) screen[i] = list.to_screen(points[i]);
    const bool outlined = list.index() != 3 && list.index() != 5;
    ZT_Point3D outline[kDL_Max_Strip + 1];
    if (outlined) DL_Strip_Outline(n, screen, outline);
    const ZT_Action_Entry* actions = list.renderer()->actions;
    if (space == DL_Draw_Space::device) {
        ZD_Draw<ZT_ACTION_DC_POLYTRIANGLE>(actions[ZT_ACTION_DC_POLYTRIANGLE], *rendition, n,
                                           static_cast<const ZT_Point3D*>(screen));
        if (outlined) {
            ZD_Draw<ZT_ACTION_DC_POLYLINE>(actions[ZT_ACTION_DC_POLYLINE], *rendition, n + 1,
                                           static_cast<const ZT_Point3D*>(outline));
        }
        return;
    }
    const ZT_Polytriangle strip(n, screen, 0);  // borrows the array
    ZD_Draw<ZT_ACTION_2D_POLYTRIANGLE>(actions[ZT_ACTION_2D_POLYTRIANGLE], *rendition, &strip);
    if (outlined) {
        const ZT_Polyline ring(n + 1, outline, 0);
        ZD_Draw<ZT_ACTION_2D_POLYLINE>(actions[ZT_ACTION_2D_POLYLINE], *rendition, &ring);
    }
}

int DL_Polygon_Family::matches(int colour, int n, const DL_Point* points,
                               DL_Match_Record& record) {
    if (record.kind != DL_KIND_POLYGON) return 0;
    return DL_Split_Polygon(colour, n, points, record);
}

DL_Drawable* DL_New_Polygon(int colour, int count, const DL_Point* points) {
    if (count < 3) return nullptr;
    // The maker table has entries for 3 to 32 points only; a larger count would index past its
    // end.
    count = std::min(count, kDL_Max_Strip);
    DL_Drawable* polygon = DL_New_Point_Drawable<DL_Polygon_Family, 3>(
        colour, count, std::make_integer_sequence<int, kDL_Max_Strip - 2>());
    if (polygon != nullptr) std::memcpy(polygon->points(), points, count * sizeof(DL_Point));
    return polygon;
}

int DL_Split_Polygon(int colour, int n, const DL_Point* points, DL_Match_Record& record) {
    // With k = 3 each piece left keeps two points of the erased run, the edge it shared with the
    // nearest erased triangle.
    return DL_Split_Run(3, DL_New_Polygon, colour, n, points, record);
}
