// The device-independent graphics library: the ZT_ classes and ZD_ functions through which the
// display-list driver draws. One header per concern:
//   counted.h              root classes, copy-on-write handles, serials, the dither matrix
//   counter_block.h        the shared performance counter block
//   dynamic_routine.h      binding an optional routine of another module by name
//   color.h                colours, palettes, colour cubes
//   zt_string.h            the library's string
//   options.h              option values, definitions, options and their tables
//   geometry.h             points, vectors, planes, rectangles
//   trig.h                 table-driven cosine, sine, arc cosine; the guarded square root
//   matrix.h               4x4 transforms and their adjoints
//   camera.h               the camera and its viewing and projection matrices
//   renderer_options.h     the standard renderer and device options and their typed views
//   point_set.h            point sets, polylines, triangle strips, vertex and segment sets
//   image.h                images with their row tables
//   rendition.h            renditions: the attribute set of every drawing call
//   action_table.h         the 54 action entries of a renderer and the colour mapper
//   action_call.h          drawing through an entry (remapped when it has a mapper)
//   renderer.h             renderers, physical renderers and devices
//   remap.h                the ZD_Remap_ functions: drawing through an entry with a colour mapper
//   frame_buffer.h         frame buffers and the standard frame-buffer entries
//   image_conversion.h     the standard index and RGB32 image entries (palette, ordered dither)
//   buffer_renderer.h      the built-in 8-bit frame-buffer renderer and its factory ZD_Renderer
//   clipping.h             outcodes against the hard clip; ZD_Clip, ZD_Transform_And_Clip
//   spans.h                spans and span renditions, the span rasterisers, span lines
//   dc_polygons.h          standard DC polygons and polytriangles
//   dc_polylines.h         standard DC polylines: thin, dashed, wide
//   dc_figures.h           standard DC dots, rectangles, arcs, ellipses, markers
//   standard_primitives.h  standard 2D and 3D routines; ZT_Ellipse
//   standard_routines.h    the default routines of a root renderer
//   face_triangulation.h   cutting a planar face with holes into triangles
//   font_engine.h          font descriptors, font objects and the font engine's lists
// Conventions: yes/no results are ints, -1 true and 0 false; no exceptions; an allocation
// failure yields null. Everything runs on the caller's thread; nothing is locked.
#pragma once

#include "graphics/action_call.h"
#include "graphics/action_table.h"
#include "graphics/buffer_renderer.h"
#include "graphics/camera.h"
#include "graphics/clipping.h"
#include "graphics/color.h"
#include "graphics/counted.h"
#include "graphics/counter_block.h"
#include "graphics/dc_figures.h"
#include "graphics/dc_polygons.h"
#include "graphics/dc_polylines.h"
#include "graphics/dynamic_routine.h"
#include "graphics/face_triangulation.h"
#include "graphics/font_engine.h"
#include "graphics/frame_buffer.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/image_conversion.h"
#include "graphics/matrix.h"
#include "graphics/options.h"
#include "graphics/point_set.h"
#include "graphics/remap.h"
#include "graphics/renderer.h"
#include "graphics/renderer_options.h"
#include "graphics/rendition.h"
#include "graphics/spans.h"
#include "graphics/standard_primitives.h"
#include "graphics/standard_routines.h"
#include "graphics/trig.h"
#include "graphics/zt_string.h"
