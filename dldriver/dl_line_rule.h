// The drawing the point families share: points go to the screen through the list's transform,
// points that fall on the pixel of the last point kept are dropped, a run left with one point
// is a dot, and a line gets one more point beside its last so that its end pixel is set.
#pragma once

#include "dldriver/dl_drawable_list.h"

enum class DL_Draw_Space {
    device,      // device-coordinate entries, no clipping
    clipped_2d,  // 2-D entries, clipped at the rendition's hard clip
};

// The largest run drawn at once, and room for the point a line gets appended.
inline constexpr int kDL_Max_Run = 32;

// Puts the n (1..32) points on the screen into `out`, keeping the first and then each whose
// pixel (nearest integers, halves to even) differs from the last kept one's; returns how many
// were kept. The points kept are not rounded.
int DL_Keep_New_Pixels(const DL_Drawable_List& list, int n, const DL_Point* points,
                       ZT_Point3D* out);

// A run of n (1..32) connected points in the colour's rendition: one dot when every point falls
// on the first one's pixel, else a polyline of the kept points and one more point a pixel to
// the right of the last (device drawing: to the left when the last lies at the screen's right
// edge or beyond).
void DL_Draw_Line_Run(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                      DL_Draw_Space space);
// n (1..32) separate dots, each dot whose pixel differs from the last one drawn.
void DL_Draw_Dots(const DL_Drawable_List& list, int colour, int n, const DL_Point* points,
                  DL_Draw_Space space);
