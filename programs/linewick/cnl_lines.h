// CNLINE: construction lines by eleven options (horizontal, vertical, crossing, at an angle,
// through a base point, bisecting two segments, tangent from a point, tangent to two circles,
// parallel, perpendicular, along a segment), placed in the current UCS on the current
// construction layer.
#pragma once

// The handler of CNLINE and C:CNLINE: asks for options until an Enter, a cancel or an unknown
// keyword. 1.
int cnl_cnline();

// Lines by dragging: raw input events until a pick (one line, 1) or a key (0). In through mode
// v is a base point the lines pass through, else their direction (UCS). The band of the
// tracked line is shown while the cursor moves. 1 too when the input request fails.
int cnl_drag_line(const double* v, int cursor, bool through);
