// The view box that construction lines are clipped to, the drawing set-up the construction
// commands require (a UCS in the world XY plane, a plan view), and the rubber band shown while
// a line is dragged.
#pragma once

#include "programs/linewick/cnl_state.h"

// 1 when the view direction is the Z axis.
int cnl_is_plan_view();
// 1 when the current UCS lies in the world XY plane.
int cnl_is_world_plane_ucs();
// Refreshes the state's view box from VSMAX, VSMIN and VIEWCTR: in plan view the XY rectangle
// of the two corners (z kept); otherwise the cube around VIEWCTR reaching to VSMAX.
void cnl_update_view_box();
// The line through p along d (world) clipped to the box in XY, a and b on its border (a the end
// with the smaller x, for a vertical line the one at the bottom; z of p). 1 when both ends lie
// within the box widened by the tolerance; 0 when the line misses it (a and b still written)
// or when d is too short in XY (a and b untouched).
int cnl_clip_line(const CnlViewBox& box, const double* p, const double* d, double* a, double* b);
// The line through p along d (UCS) in world coordinates, clipped to the state's view box as
// cnl_clip_line does: 1 inside, 0 missing the box, -1 when d is too short in XY (a and b
// untouched).
int cnl_clip_ucs_line(const double* p, const double* d, double* a, double* b);
// Draws the band of the line through p along d (UCS) clipped to the view box, in colour 256
// with the host's temporary vectors: 1, or 0 when d is too short. Drawing the same band again
// takes it off.
int cnl_draw_band(const double* p, const double* d);
