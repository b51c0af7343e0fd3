// The library's table-driven numeric kernels, in single precision with angles in degrees:
// cosine and sine from whole-degree tables with linear steps, arc cosine from a 501-entry
// table, and a square root that gives 0 for negative input.
#pragma once

// cos(x) for x in degrees: from the tables of whole degrees (five places) plus a linear step.
// |x| > 10^7 and not-a-number give 1. ZD_Cos(720.5) = cos(0.5 degrees) to the tables' precision.
float ZD_Cos(float degrees);
// Both sine and cosine as ZD_Cos computes the cosine (|x| > 10^7 and NaN: sine 0, cosine 1).
void ZD_SinCos(float degrees, float* sine, float* cosine);
// arccos(x) in degrees, interpolated in a table of 501 steps over [-1, 1]. 1 < x < 1.0001
// gives 0, -1.0001 < x < -1 gives 180; further outside and NaN give 0.
float ZD_ACos(float x);
// The square root; 0 for negative x (-0 counts as zero, not negative).
float ZD_Sqrt(float x);
