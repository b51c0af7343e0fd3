// The device-independent graphics library: the ZT_ classes and ZD_ functions through which the
// display-list driver draws. One header per concern:
//   counted.h           root classes, copy-on-write handles, serials, the dither matrix
//   counter_block.h     the shared performance counter block
//   dynamic_routine.h   binding an optional routine of another module by name
//   color.h             colours, palettes, colour cubes
//   zt_string.h         the library's string
//   options.h           option values, definitions, options and their tables
//   geometry.h          points, vectors, planes, rectangles
//   trig.h              table-driven cosine, sine, arc cosine; the guarded square root
//   matrix.h            4x4 transforms and their adjoints
//   camera.h            the camera and its viewing and projection matrices
//   renderer_options.h  the standard renderer and device options and their typed views
//   point_set.h         point sets, polylines, triangle strips, vertex and segment sets
//   image.h             images with their row tables
//   rendition.h         renditions: the attribute set of every drawing call
//   action_table.h      the 54 action entries of a renderer and the colour mapper
//   action_call.h       drawing through an entry (remapped when it has a mapper)
//   renderer.h          renderers, physical renderers and devices
// Conventions: yes/no results are ints, -1 true and 0 false; no exceptions; an allocation
// failure yields null. Everything runs on the caller's thread; nothing is locked.
#pragma once

#include "graphics/action_call.h"
#include "graphics/action_table.h"
#include "graphics/camera.h"
#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/counter_block.h"
#include "graphics/dynamic_routine.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/matrix.h"
#include "graphics/options.h"
#include "graphics/point_set.h"
#include "graphics/renderer.h"
#include "graphics/renderer_options.h"
#include "graphics/rendition.h"
#include "graphics/trig.h"
#include "graphics/zt_string.h"
