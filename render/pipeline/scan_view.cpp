// View set-up in floats: translation by -eye, the rotation onto the view axes, the projection,
// the window's zoom and offset and the screen mapping, multiplied into one matrix. Points are
// row vectors: p maps to p . M.
#include "render/pipeline/scan_view.h"

#include <cmath>
#include <cstring>

namespace scan {

namespace {

using Matrix = float[4][4];

void identity(Matrix m) {
    std::memset(m, 0, sizeof(Matrix));
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

// out = a . b
void multiply(const Matrix a, const Matrix b, Matrix out) {
    // The product is built in a local matrix so that out may be the same matrix as a or b, as
    // view_setup does with world_to_screen.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            r[i][j] = sum;
        }
    std::memcpy(out, r, sizeof(Matrix));
}

}  // namespace

void view_setup(ScanContext& ctx, const ScanView& view, const ScanImage& image) {
    ctx.projection = view.kind == 1 ? 1 : 2;
    ctx.eye = vec3(view.eye);
    // The eye must differ from the target and up must not be parallel to the line between them, or
    // the axes below have no direction.
    const Vec3 d = unit(vec3(view.target) - ctx.eye);
    ctx.fixed_view = -d;
    const Vec3 x = unit(cross(unit(vec3(view.up)), d));
    // Equals up with its part along d removed, so the caller's up vector need not be perpendicular
    // to the view direction.
    const Vec3 y = unit(cross(d, x));

    Matrix translation, rotation, projection, window, screen;
    identity(translation);
    translation[3][0] = -ctx.eye.x;
    translation[3][1] = -ctx.eye.y;
    translation[3][2] = -ctx.eye.z;
    identity(rotation);
    const Vec3 axes[3] = {x, y, d};
    // The axes go into columns because points are row vectors: coordinate c of the result is the
    // dot product with axes[c].
    for (int c = 0; c < 3; ++c) {
        rotation[0][c] = axes[c].x;
        rotation[1][c] = axes[c].y;
        rotation[2][c] = axes[c].z;
    }
    multiply(translation, rotation, ctx.world_to_view);

    const float aspect =
        static_cast<float>(image.width) / static_cast<float>(image.height) * image.pixel_aspect;
    const float t = std::tan(view.field_angle * 3.14159265358979f / 360.0f);
    const float reference = ctx.projection == 2 ? view.hither : length(vec3(view.target) - ctx.eye);
    float half, scale, zoom;
    // The field angle spans the shorter side, while half is the half extent of the longer one.
    // With 90 degrees, reference 1 and aspect 2, half is 2 across the width and the height reaches
    // 1.
    if (aspect <= 1.0f) {
        half = reference / aspect * t;
        scale = ctx.height / 2.0f;
        zoom = static_cast<float>(image.height) / ctx.height;
    } else {
        half = t * aspect * reference;
        scale = ctx.width / 2.0f;
        zoom = static_cast<float>(image.width) / ctx.width;
    }
    float ox = 0.0f, oy = 0.0f;
    if (image.windowed == 1) {
        const int u = (aspect <= 1.0f ? image.height : image.width) - 1;
        // A side of one pixel would divide by zero. For a 101 pixel wide image, window columns 0
        // to 50 give ox = (0 + 50 + 1 - 101) / 100 = -0.5.
        if (u > 0) {
            ox = static_cast<float>(image.window_left + image.window_right + 1 - image.width) / u;
            oy = static_cast<float>(image.height - image.window_top - image.window_bottom - 1) / u;
        }
    }

    identity(projection);
    const float hither = view.hither, yon = view.yon;
    if (ctx.projection == 1) {
        projection[0][0] = projection[1][1] = 1.0f / half;
        projection[2][2] = 1.0f / (yon - hither);
        projection[3][2] = -hither / (yon - hither);
    } else {
        // Makes w = z * half / hither, and z / w run from 0 at hither to 1 at yon. With half 1,
        // hither 1 and yon 3, z = 2 gives (3 - 1.5) / 2 = 0.75.
        projection[3][2] = -(yon / (yon - hither)) * half;
        projection[2][2] = -projection[3][2] / hither;
        projection[2][3] = half / hither;
        projection[3][3] = 0.0f;
    }
    identity(window);
    window[0][0] = window[1][1] = zoom;
    // Row 3 is multiplied by the point's w, so the shift survives the later division by w
    // unchanged.
    window[3][0] = -ox * zoom;
    window[3][1] = -oy * zoom;
    identity(screen);
    screen[0][0] = scale;
    screen[1][1] = -scale;
    screen[2][2] = 32767.0f;
    // Pixel centres are integers, so width 100 has its middle at 49.5, and -1 maps to -50 + 49.5 =
    // -0.5, the left bound set below.
    screen[3][0] = (ctx.width - 1) / 2.0f;
    screen[3][1] = (ctx.height - 1) / 2.0f;

    multiply(ctx.world_to_view, projection, ctx.world_to_screen);
    multiply(ctx.world_to_screen, window, ctx.world_to_screen);
    multiply(ctx.world_to_screen, screen, ctx.world_to_screen);

    ctx.bound[kClipLeft] = -0.5f;
    ctx.bound[kClipRight] = ctx.width - 0.5f;
    ctx.bound[kClipTop] = -0.5f;
    ctx.bound[kClipBottom] = ctx.height - 0.5f;
    ctx.bound[kClipNear] = 0.0f;
    ctx.bound[kClipFar] = 32767.0f;
}

ClipVertex view_transform(const ScanContext& ctx, Vec3 p) {
    // No division by w happens here: the result is homogeneous, and fan_triangle divides later.
    const auto& m = ctx.world_to_screen;
    ClipVertex v{};
    v.x = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
    v.y = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
    v.z = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
    v.w = p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3];
    return v;
}

}  // namespace scan
