// The application utility functions of the host client library: the geometry behind the input
// functions and the programs (vectors, collinearity, the arbitrary axis algorithm, coordinate
// transformations, polyline segments with bulges, rotation about an axis, planes, block scales,
// picked geometry).
//
// Points and vectors are three doubles; a 4x3 matrix is four rows: the X axis, the Y axis, the
// Z axis and the origin. Coordinate-system codes of qel_transform: 0 world, 1 UCS, 2 display.
// Members that talk to the host give status codes (RTNORM ...); their user texts are messages of
// module 36 of the program's message file (hostlink/apu_messages.msg), printed with qel_printf.
#pragma once

#include <cstdint>

#include "hostlink/qel.h"

inline constexpr int kApuGeometryModule = 36;

// ---- Vectors and frames ----------------------------------------------------------------------

// True when b - a or c - a is shorter than 1e-10, or the absolute cosine of their angle is above
// 0.99999.
bool apu_collinear(const double* a, const double* b, const double* c);

// Divides v by its length: 1. A vector shorter than 1e-10 stays unchanged: 0.
int apu_vec_normalize(double* v);

// result = a x b (result may be a or b).
void apu_vec_cross(double* result, const double* a, const double* b);

// a . (b x c).
double apu_triple_product(const double* a, const double* b, const double* c);

// The arbitrary axis frame of `normal`: rows X, Y, N (normalised) and the zero origin. X is
// (0,1,0) x N when |Nx| and |Ny| are both below 1/64, else (0,0,1) x N.
void apu_arbitrary_axis(const double* normal, double (*matrix)[3]);

// With N = z_point - origin: x_point = origin + X and plane_point = origin + Y of N's arbitrary
// axis frame.
void apu_ucs_from_z(const double* origin, const double* z_point, double* x_point,
                    double* plane_point);

// result = x R0 + y R1 + z R2 + R3 (result may be point).
void apu_transform_point(const double (*matrix)[3], const double* point, double* result);

// The angle reduced into [0, 2 pi).
double apu_angle_normalize(double angle);

// Rotates `point` in place about the axis through a and b by `angle`, counterclockwise seen from
// b towards a (right-hand rule about b - a). A point on the axis (apu_collinear) is left alone:
// RTREJECT. Otherwise RTNORM.
int apu_rotate_point(double* point, double angle, const double* a, const double* b);

// The angle in [0, 2 pi) by which apu_rotate_point about a and b turns the direction of c into
// that of d; 0 when c or d lies on the axis.
double apu_rotation_angle(const double* a, const double* b, const double* c, const double* d);

// The mean m of the lengths of the three axis rows when the sum of |m - Li| / m is at most 1e-5;
// -1 otherwise and when m is below 1e-10.
double apu_uniform_scale(const double (*matrix)[3]);

// With `three_points`: normal = unit((p2 - p1) x (p3 - p1)), offset = -(n.p1 + n.p2 + n.p3) / 3.
// Without: normal = unit(p2 - p1), offset = -(n.p1); p3 is not read. A zero normal: RTFAULT.
int apu_plane(int three_points, const double* p1, const double* p2, const double* p3,
              double* normal, double* offset);

// ---- Coordinate systems through the host -----------------------------------------------------

int apu_ucs_to_wcs(const double* point, double* result);  // qel_transform 1 -> 0
int apu_wcs_to_ucs(const double* point, double* result);  // qel_transform 0 -> 1

// The XY distance of a and b (UCS points) after qel_transform 1 -> 2; -1 when that fails.
double apu_display_distance(const double* a, const double* b);

// A point of `entity` into the UCS. Nested: through the normal's arbitrary axis frame (when the
// normal is longer than 1e-10), then `block_matrix`, then from world into the UCS. Otherwise
// qel_transform from the entity's own system to the UCS.
int apu_entity_point_to_ucs(const double* point, const std::int32_t* entity, int nested,
                            const double (*block_matrix)[3], const double* normal,
                            double* result);

// ---- Polylines -------------------------------------------------------------------------------

// The polyline owning `vertex`: the -2 group of the SEQEND that follows it. RTFAULT when none.
int apu_vertex_owner(const std::int32_t* vertex, std::int32_t* polyline);

// The owning polyline's extrusion (210, else zero) into `normal`. 1 when it is a plain 2-D
// polyline (flags 70, 8 when absent, without any of 0x58), 0 when not, -1 when it cannot be read.
int apu_pline_normal(const std::int32_t* vertex, double* normal);

// The segment that starts at `vertex` (whose data list is `vertex_data`): its ends, the arc's
// center and radius (radius 0 and the midpoint for a straight segment, |bulge| < 1e-7) and the
// polyline's normal. After the last vertex the segment closes to the first. RTREJECT when the
// polyline is not a plain 2-D one; RTFAULT when the data cannot be read.
int apu_vertex_segment(const std::int32_t* vertex, const QelItem* vertex_data, double* start,
                       double* end, double* center, double* radius, double* normal);

// ---- Picks -----------------------------------------------------------------------------------

// Picks a LINE (when `line_allowed`), CIRCLE, ARC or polyline VERTEX and gives four UCS points:
// a line's start p1 (= p2 = p3) and end p4; a circle's or arc's center p1 and center + the unit
// X, Y, Z of its own system; a vertex segment as an arc or as its nearer end (and the other end
// as p4 when lines are allowed, else the unit points). Wrong picks print 36:3 to 36:6 and pick
// again; a cancel or rejection gives that status.
int apu_pick_geometry(const char* prompt, int line_allowed, double* p1, double* p2, double* p3,
                      double* p4);

// Asks a point (PICKBOX set to APERTURE meanwhile) and snaps it with `modes`. No point prints
// 36:7, nothing to snap to 36:8, and both ask again; a cancel or rejection gives that status.
int apu_pick_snapped_point(const char* prompt, const char* modes, double* point);

// Picks a CIRCLE, ARC or arc segment of a plain 2-D polyline and gives its radius, scaled by a
// uniformly scaled block it lies in. Refusals print 36:9 to 36:13 and pick again; a cancel or
// rejection gives that status.
int apu_pick_radius(const char* prompt, double* radius);
