// The small vector, matrix, texture-coordinate and ring routines that the renderer, the lights
// and the model export share. Vectors are doubles; 4x4 matrices take row vectors (a point p maps
// to p·M, the last row is the translation). The plain 3-vector steps are the model exchange's.
#pragma once

#include "render/modelx/xch.h"

// Makes `v` unit length: 1, or 0 with `out` unwritten when its squared length is at most 1e-12.
int vec_normalize(const double v[3], double out[3]);
inline void vec_sub(const double a[3], const double b[3], double out[3]) {
    xm_sub(out, a, b);
}
inline void vec_cross(const double a[3], const double b[3], double out[3]) {
    xm_cross(out, a, b);
}

void mat4_identity(double m[4][4]);
void mat4_translate(const double p[3], double m[4][4]);      // the identity moving by p
void mat4_translate_neg(const double p[3], double m[4][4]);  // the identity moving by -p
inline void mat4_mul(const double a[4][4], const double b[4][4], double out[4][4]) {
    xm_mul44(out, a, b);
}
// The nine cofactors of `m` (the transposed inverse times the determinant).
void mat3_cofactors(const double m[3][3], double out[3][3]);
// The matrix taking world points to coordinates in the frame at `eye` whose X axis is `x_axis`,
// Y axis `y_axis` and Z axis x_axis × y_axis: the translation by -eye, then the inverse of the
// axes from their cofactors. 0 (m unwritten) when the axes are parallel.
int mat4_view(const double eye[3], const double x_axis[3], const double y_axis[3], double m[4][4]);

// n-vectors.
void vecn_neg(int n, const double* v, double* out);
void vecn_add(int n, const double* a, const double* b, double* out);
void vecn_scale(int n, const double* v, double factor, double* out);
double vecn_length(int n, const double* v);
int vecn_normalize(int n, const double* v, double* out);  // a zero vector stays zero: 0
// out = unit(a - b) with result 1 when its squared length exceeds 1e-6, else `out` unchanged: 0.
int vecn_unit_diff(int n, const double* a, const double* b, double* out);

// Newell's normal of a polygon of `count` points (not made unit length).
void poly_normal(int count, const double (*points)[3], double normal[3]);

// atan2(y, x) in degrees in [0, 360); 0 when both are within 1e-15 of 0.
double uv_angle(double y, double x);
// The texture coordinates of a triangle's points: kind 2 cylindrical, 3 spherical, other kinds
// planar; for kinds 2 and 3 a u more than 0.5 below the largest of the three is raised by 1.
void uv_for_triangle(int kind, const double (*points)[3], double (*uv)[2]);

// A doubly linked ring with a head node: an empty ring's head points to itself both ways.
struct RingNode {
    RingNode* next;
    RingNode* previous;
};
void ring_init(RingNode* head);
void ring_insert(RingNode* head, RingNode* node);  // at the end, before the head
RingNode* ring_pop(RingNode* head);                // the first node taken out; null when empty
RingNode* ring_next(const RingNode* head, const RingNode* node);  // null after the last
