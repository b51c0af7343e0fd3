// Face triangulation: cuts a planar face, made of an outer loop and any number of hole loops of
// point indices, into triangles by one upward plane sweep that keeps monotone regions.
//
// The face list is a run of ints: each loop is a count (read as its magnitude) followed by that
// many indices into `points`. For example {4, 0, 1, 2, 3, 3, 4, 5, 6} is a quadrilateral with
// one triangular hole.
#pragma once

#include "graphics/geometry.h"

// Receives one triangle: the caller's user data, an int that is always 0, and three point
// indices taken from the face list.
using ZT_Triangle_Function = void (*)(void* user_data, int always_zero, int i, int j, int k);

// Cuts the face of list [face_list, face_list_end) into triangles and hands each to `emit`.
//
// The face is projected onto a coordinate plane: the axis of the largest component of `normal`
// is dropped, or, when `normal` is null or zero, the axis along which the first loop's bounding
// box is thinnest. The coordinates kept are (y, z), (z, x) or (x, y), so the projection keeps
// the face's turning sense as seen from the positive side of the dropped axis.
//
// The triangles come in sweep order (from low to high second projected coordinate). All of them
// wind alike, against the winding of the outer loop in the projection plane, so the same face
// given the other way round yields every triangle the other way round. None has zero area: a
// simple face of n points in all with h holes yields n - 2 + 2h triangles when no three of its
// points lie on one line. A point repeated next to itself in a loop counts once.
//
// Short cuts: a first loop of 2 or fewer points yields nothing; a list of exactly one loop of
// three indices yields that triangle as given, without projecting it.
//
// Result: -1 when the face was cut, which includes a face without area (a collinear first loop
// yields nothing, a hole whose points are collinear is ignored); 0 when it could not be, and
// then nothing is emitted: a loop count that runs past the list's end, a negative index, loops
// that cross one another or another face that is not simple where the sweep cannot follow it,
// or no memory. Triangles are handed out only once the whole sweep has succeeded.
int ZD_Triangulate_Face(const ZT_Point3D* points, const ZT_Vector3D* normal, const int* face_list,
                        const int* face_list_end, ZT_Triangle_Function emit, void* user_data);
