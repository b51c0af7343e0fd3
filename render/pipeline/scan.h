// The scan-line renderer core: a z-buffer renderer that turns lit, coloured 3D polygons into a
// true-colour image and hands the finished rows back through three output callbacks. It knows
// nothing of drawings, the host or devices; the caller gives it a view, an image, options,
// lights, materials and primitives in the records below.
//
// Coordinates are left-handed: the caller negates every Z (points, normals, light positions and
// directions) of a right-handed model before it calls the core.
//
// Calling order:
//   scan_set_output, scan_set_abort, scan_begin, scan_add_light for every light,
//   scan_add_material for the default material, scan_polygon for every primitive (more
//   materials may be added between primitives), scan_flush, scan_end (also after a failure).
// One rendering exists at a time; everything runs on the caller's thread.
#pragma once

#include <cstdint>

// The view. Distances are along the line of sight from the eye.
struct ScanView {
    std::int32_t kind;  // 1 parallel projection, 2 perspective projection
    float eye[3];       // the viewer's position
    float target[3];    // the point looked at
    float unused[3];    // not read
    float up[3];        // the up direction, any length
    float field_angle;  // degrees, the full angle across the narrower side of the image
    float hither, yon;  // near and far clipping distances
};

// The image. It stays owned by the caller and must outlive the rendering.
struct ScanImage {
    std::uint16_t width, height;  // the whole output image in pixels, at most 32767 each
    float pixel_aspect;           // width of a pixel divided by its height
    std::int32_t windowed;        // 1 when only the window below is rendered
    std::uint16_t window_left, window_top, window_right, window_bottom;  // inclusive, top row 0
    // The caller's row of `width` pixels into which the flush copies each finished row. A pixel
    // is a word whose bytes, from the least significant, are red, green, blue and a mark.
    std::uint32_t** row_buffer;
};

struct ScanOptions {
    std::int32_t shading;  // 1 flat, 2 smooth, 3 Phong; other values count as 1
    std::int32_t culling;  // 1 all faces, 2 drop back faces, 3 drop front faces; else 1
    std::uint16_t word;    // stored, not used
};

enum ScanLightKind : std::int32_t {
    SCAN_LIGHT_AMBIENT = 1,
    SCAN_LIGHT_DISTANT = 2,
    SCAN_LIGHT_POINT = 3,
    SCAN_LIGHT_SPOT = 4,
};

struct ScanLight {
    std::int32_t kind;         // ScanLightKind
    float colour[3];           // red, green, blue in [0, 1]
    float intensity;           // 0 ignores the light
    float direction[3];        // distant and spot: unit direction from the scene towards the light
    float position[3];         // point and spot
    std::int32_t attenuation;  // point and spot: 0 none, 1 inverse distance, 2 inverse square
    float hotspot, falloff;    // spot: full cone angles in degrees
};

struct ScanMaterial {
    float ambient[3];
    float diffuse[3];
    float specular[3];
    float roughness;  // [0, 1]: 0 a pin-point highlight, 1 a broad one
};

// A material registered with scan_add_material; valid until scan_end.
struct ScanStoredMaterial;
using ScanMaterialHandle = const ScanStoredMaterial*;

enum ScanPrimitiveKind : std::int32_t {
    SCAN_TRIANGLE = 1,
    SCAN_TRIANGLE_NORMALS = 2,
    SCAN_QUAD = 3,
    SCAN_QUAD_NORMALS = 4,
    SCAN_STRIP = 5,
};

struct ScanPrimitive {
    std::int32_t kind;  // ScanPrimitiveKind
    ScanMaterialHandle material;
    // Triangles and quadrilaterals: three or four vertices, then as many unit normals for the
    // kinds with normals.
    float vertices[4][3];
    float normals[4][3];
    // Strips: triangle i (0 <= i < count - 2) is vertices i, i + 1, i + 2, every odd one
    // reversed so that all face the same way; `strip_normals` may be null.
    std::int32_t strip_word;  // not read
    std::int32_t strip_count;
    const float (*strip_vertices)[3];
    const float (*strip_normals)[3];
};

// Output callbacks. put_row gets the 1-based row number counted from the top of the whole
// image and the image height. A non-zero result stops the flush and is passed on.
using ScanOpenFn = int (*)(ScanImage* image);
using ScanPutRowFn = int (*)(ScanImage* image, int row, int height);
using ScanCloseFn = int (*)(ScanImage* image);
using ScanAbortFn = int (*)();

// Every operation answers 0 on success unless said otherwise.
int scan_set_output(ScanOpenFn open, ScanPutRowFn put_row, ScanCloseFn close);
int scan_set_abort(ScanAbortFn abort_test);  // stored; the core never calls it
// -2 when the depth or colour array cannot be had, or when the image or window cannot be
// rendered (a side of 0 or above 32767 pixels, a window outside the image).
int scan_begin(const ScanView* view, ScanImage* image, const ScanOptions* options);
// -1 for a kind other than 1..4 or when the arena cannot hold the light; a light of intensity 0
// is ignored. Lights added after the first scan_polygon do not take part.
int scan_add_light(const ScanLight* light);
// The handle of the material; an equal material already registered gives the same handle;
// null when the arena cannot hold it.
ScanMaterialHandle scan_add_material(const ScanMaterial* material);
// -1 when the light table cannot be allocated or the primitive has no material. Degenerate
// faces and faces outside the view draw nothing and answer 0.
int scan_polygon(const ScanPrimitive* primitive);
// Writes every rendered row through the callbacks: the first non-zero callback result, else 0;
// -1 without a begun rendering, without callbacks, or when the caller's row is missing.
int scan_flush();
// Frees everything; allowed in any state; always 0.
int scan_end();
