// CNCIRCLE: construction circles in the XY plane of the current UCS on the current construction
// layer, by a centre and a radius, three points, two diameter points, a copy of a picked circle
// or arc, or concentric with a picked one at an offset or through a point.
#pragma once

// The handler of CNCIRCLE and C:CNCIRCLE: asks for a centre or an option until an Enter, a
// cancel or an unknown keyword. 1.
int cnl_cncircle();
