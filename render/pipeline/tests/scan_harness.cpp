// The test harness around the core's calling order.
#include "render/pipeline/tests/scan_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace scan_test {

namespace {

// The capture the output callbacks write into while a flush runs.
Picture* capture = nullptr;
std::uint32_t capture_background = 0;
// One row of pixels that the core fills and harness_put_row copies out. render() sizes it to the
// picture's width before the core starts.
std::vector<std::uint32_t> capture_row;
// The image's row_buffer holds the address of this pointer, so it has to outlive the render()
// call's use of the core.
std::uint32_t* capture_row_pointer = nullptr;

int harness_open(ScanImage*) {
    // The row starts as background, so pixels the core leaves alone in the first row show it.
    std::fill(capture_row.begin(), capture_row.end(), capture_background);
    return 0;
}

// Rows are numbered from 1: in a picture 96 wide, row 1 lands at offset 0 and row 2 at offset 96.
// The row numbers are kept as well, so a test can check which rows came and in what order.
int harness_put_row(ScanImage*, int row, int height) {
    EXPECT_EQ(height, capture->height);
    capture->rows.push_back(row);
    std::copy(capture_row.begin(), capture_row.end(),
              capture->pixels.begin() + static_cast<std::ptrdiff_t>(row - 1) * capture->width);
    // Reset for the next row; without this, pixels the core does not write would repeat the row
    // before.
    std::fill(capture_row.begin(), capture_row.end(), capture_background);
    return 0;
}

int harness_close(ScanImage*) {
    return 0;
}

}  // namespace

// Value initialisation leaves the fields not set here at zero, so callers that need another target
// must set it on the result.
ScanView parallel_view(float ex, float ey, float ez, float field_angle, float yon) {
    ScanView v{};
    v.kind = 1;
    v.eye[0] = ex, v.eye[1] = ey, v.eye[2] = ez;
    v.up[1] = 1.0f;
    v.field_angle = field_angle;
    v.hither = 0.0f;
    v.yon = yon;
    return v;
}

ScanView perspective_view(float ex, float ey, float ez, float field_angle, float hither,
                          float yon) {
    // Built on the parallel view; the kind and the near limit are then replaced, since the
    // parallel view sets hither to 0.
    ScanView v = parallel_view(ex, ey, ez, field_angle, yon);
    v.kind = 2;
    v.hither = hither;
    return v;
}

Scene scene(int width, int height, const ScanView& view, int shading, int culling) {
    Scene s;
    s.view = view;
    // The core's sizes are 16 bits wide, so width and height must lie between 0 and 65535 to
    // survive the cast.
    s.image.width = static_cast<std::uint16_t>(width);
    s.image.height = static_cast<std::uint16_t>(height);
    s.image.pixel_aspect = 1.0f;
    s.options = {shading, culling, 0};
    return s;
}

// The other light helpers start from this one and then replace the kind, so a field they do not
// set stays zero.
ScanLight ambient(float r, float g, float b, float intensity) {
    ScanLight l{};
    l.kind = SCAN_LIGHT_AMBIENT;
    l.colour[0] = r, l.colour[1] = g, l.colour[2] = b;
    l.intensity = intensity;
    return l;
}

ScanLight distant(float dx, float dy, float dz, float intensity) {
    ScanLight l = ambient(1, 1, 1, intensity);
    l.kind = SCAN_LIGHT_DISTANT;
    // Copied as given, without normalising; a caller that wants a unit vector passes one.
    l.direction[0] = dx, l.direction[1] = dy, l.direction[2] = dz;
    return l;
}

ScanLight point_light(float x, float y, float z, int attenuation, float intensity) {
    ScanLight l = ambient(1, 1, 1, intensity);
    l.kind = SCAN_LIGHT_POINT;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    l.attenuation = attenuation;
    return l;
}

ScanLight spot(float x, float y, float z, float dx, float dy, float dz, float hotspot,
               float falloff, float intensity) {
    // Passes attenuation 0, so a test that wants a spot with falloff over distance sets the field
    // afterwards.
    ScanLight l = point_light(x, y, z, 0, intensity);
    l.kind = SCAN_LIGHT_SPOT;
    l.direction[0] = dx, l.direction[1] = dy, l.direction[2] = dz;
    l.hotspot = hotspot;
    l.falloff = falloff;
    return l;
}

ScanMaterial material(float diffuse, float specular, float roughness, float ambient) {
    ScanMaterial m{};
    for (int c = 0; c < 3; ++c) {
        m.ambient[c] = ambient;
        m.diffuse[c] = diffuse;
        m.specular[c] = specular;
    }
    m.roughness = roughness;
    return m;
}

namespace {

// A primitive of `kind` with `corners` vertices from `v`.
ScanPrimitive harness_primitive(std::int32_t kind, ScanMaterialHandle m, const float (*v)[3],
                                int corners) {
    ScanPrimitive p{};
    p.kind = kind;
    p.material = m;
    // Copies just the corners in use; the rest stay zero from the initialisation. `v` must have at
    // least `corners` rows.
    std::memcpy(p.vertices, v, sizeof(float[3]) * corners);
    return p;
}

}  // namespace

ScanPrimitive triangle(ScanMaterialHandle m, const float v[3][3]) {
    return harness_primitive(SCAN_TRIANGLE, m, v, 3);
}

ScanPrimitive triangle_normals(ScanMaterialHandle m, const float v[3][3], const float n[3][3]) {
    ScanPrimitive p = triangle(m, v);
    // The kind is changed together with filling the normals, because it is what tells the core
    // that they are there.
    p.kind = SCAN_TRIANGLE_NORMALS;
    std::memcpy(p.normals, n, sizeof(float[3][3]));
    return p;
}

ScanPrimitive quad(ScanMaterialHandle m, const float v[4][3]) {
    return harness_primitive(SCAN_QUAD, m, v, 4);
}

// Runs one whole picture in the order the core needs: output callbacks, begin, lights, material,
// the caller's primitives, flush, end. The capture variables are shared, so a call to render()
// from inside `draw` would overwrite the outer picture's state.
Picture render(const Scene& s, const ScanMaterial& surface,
               const std::function<void(ScanMaterialHandle)>& draw) {
    Picture picture;
    picture.width = s.image.width;
    picture.height = s.image.height;
    // Filled with background up front, so rows the core never delivers still hold a defined
    // colour.
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, s.background);
    capture = &picture;
    capture_background = s.background;
    capture_row.assign(picture.width, s.background);
    capture_row_pointer = capture_row.data();
    // The scene is const and may be rendered again, so the row buffer is set on a copy of its
    // image.
    ScanImage image = s.image;
    image.row_buffer = &capture_row_pointer;
    scan_set_output(harness_open, harness_put_row, harness_close);
    // Clears an abort callback that an earlier test may have set.
    scan_set_abort(nullptr);
    EXPECT_EQ(scan_begin(&s.view, &image, &s.options), 0);
    for (const ScanLight& light : s.lights) EXPECT_EQ(scan_add_light(&light), 0);
    const ScanMaterialHandle handle = scan_add_material(&surface);
    EXPECT_NE(handle, nullptr);
    draw(handle);
    EXPECT_EQ(scan_flush(), 0);
    scan_end();
    // The picture is a local about to be returned, so the pointer must not outlast the flush that
    // used it.
    capture = nullptr;
    return picture;
}

int covered(const Picture& picture) {
    // A pixel counts as covered when its top byte is not zero: 0xFF000000, an opaque black,
    // counts, while 0x00FFFFFF does not.
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                          [](std::uint32_t p) { return (p >> 24) != 0; }));
}

}  // namespace scan_test
