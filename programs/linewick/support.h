// Plane and space geometry of the construction commands: small vector operations, the matrices
// that carry points into and out of the plane of three points, and four constructions (the
// common tangents of two circles, the bisector of two lines, the circle through three points,
// the middle of a polyline arc segment). Points and vectors are three doubles; a matrix is 4 x 4
// row-major, a rotation in columns 0-2 of the upper rows and a translation in column 3. An axes
// transformation is four rows of three: the images of the x, y and z axes and the origin, as
// the host's nested pick gives it.
//
// The constructions that fail on bad input print a message of module 35 and leave a quiet
// result for the host; they return 0 and the callers build nothing.
#pragma once

// The tolerance of every comparison unless a routine says otherwise.
inline constexpr double kSupTolerance = 1e-6;

using SupMatrix = double[4][4];
using SupAxes = double[4][3];

// ---- Vectors ---------------------------------------------------------------------------------

void sup_set_point(double* p, double x, double y, double z);
void sup_copy_point(const double* from, double* to);
void sup_subtract(const double* a, const double* b, double* out);  // a - b
double sup_dot(const double* a, const double* b);
double sup_length(const double* v);
// v / |v|: 1, or 0 when the squared length is at most 1e-12 (out untouched). out may be v.
int sup_normalize(const double* v, double* out);
// 1 when every component is below the tolerance in magnitude.
int sup_is_tiny(const double* v);
// 1 when every coordinate differs by less than the tolerance.
int sup_same_point(const double* a, const double* b);
// 1 when z of (p1 - p0) x (p2 - p0) is above 0 (p0, p1, p2 counter-clockwise in XY).
int sup_ccw(const double* p0, const double* p1, const double* p2);
// 1 when p lies on the line through a and b; 0, with message 35:5, when a and b coincide.
int sup_on_line(const double* p, const double* a, const double* b);
// The smallest of n values; its first index into *index.
double sup_min_index(const double* values, int n, int* index);
// The angle reduced into [0, 2 pi).
double sup_angle_0_2pi(double angle);
// The angle of p1 seen from p0 in XY, by atan2.
double sup_angle_2d(const double* p0, const double* p1);

// ---- Matrices --------------------------------------------------------------------------------

void sup_identity(SupMatrix m);
// out = m applied to p as a point (out may be p).
void sup_apply_matrix(const SupMatrix m, const double* p, double* out);
// The inverse of a rigid matrix (rotation and translation).
void sup_invert_rigid(const SupMatrix m, SupMatrix out);
// World into the plane of p0, p1, p2 (x along p1 - p0, z along their normal): 1, or 0 with
// message 35:6 when the points are collinear.
int sup_plane_matrix(const double* p0, const double* p1, const double* p2, SupMatrix out);
// p through the axes: x X + y Y + z Z, plus the origin unless `displacement` (out may be p).
void sup_apply_axes(const double* p, const SupAxes axes, int displacement, double* out);

// ---- Constructions ---------------------------------------------------------------------------

// (p.x c - p.y s + ox, p.y c + p.x s + oy, p.z).
void sup_rotate_translate(const double* p, double ox, double oy, double c, double s, double* out);
// The foot of the perpendicular from (q, 0, 0) on the line x + k y + h = 0.
void sup_foot_on_line(double k, double h, double q, double* out);
// The common tangents of two circles in the XY plane: per line its point on circle 1, then its
// point on circle 2, into `tangents` (8 points). Gives 4 (two outer, two inner lines), 2 (the
// circles overlap: outer lines only) or 0 (one circle inside the other, or, with message 35:1,
// a centre off the XY plane). Equal radii are nudged apart by the tolerance.
int sup_circle_tangents(const double* c1, const double* c2, double r1, double r2,
                        double (*tangents)[3]);
// The bisector of lines A1A2 and B1B2 on the arms nearest the picks: their intersection P (asked
// from the host) and the direction D: 1, or 0 with message 35:2 when they do not meet.
int sup_bisector(const double* a1, const double* a2, const double* pick_a, const double* b1,
                 const double* b2, const double* pick_b, double* p, double* d);
// The middle of the arc segment from a to b with bulge t: 1, or 0 with message 35:3 (ends at
// different heights) or 35:4 (ends coincide).
int sup_bulge_point(const double* a, const double* b, double t, double* out);
// The circle through three points, in their plane when they lie above each other: 1, or 0 when
// they are collinear.
int sup_circle_3points(const double* p1, const double* p2, const double* p3, double* centre,
                       double* radius);
