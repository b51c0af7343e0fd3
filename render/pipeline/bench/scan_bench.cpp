// The scan-line core's speed on a seeded terrain and a tessellated sphere of 10^4 and 10^5
// triangles at 640x480 and 1920x1080, flat, smooth and Phong, in triangles and covered pixels
// per second. In the same run it measures its anchors on the same world triangles:
//   ZBufferFill  a plain z-buffer fill written here: the core's 4x4 matrix, one Lambert colour
//                a face, float edge functions over each bounding box, float depth (the target
//                is the core's flat shading at most 1.5 times its time);
//   MesaFill     the software rasteriser of Mesa through OSMesa, the same triangles with depth
//                test and one directional light; its ratio is its time over the core's flat
//                shading. The driver is llvmpipe with LP_NUM_THREADS=0 unless GALLIUM_DRIVER
//                says otherwise (GALLIUM_DRIVER=softpipe for the other one: Mesa binds one
//                driver per process).
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/pipeline/scan.h"
#include "render/pipeline/scan_context.h"
#include "render/pipeline/tests/scenes.h"
#include "testing/anchor_ratio.h"

namespace {

// Times several renderers on identical geometry and reports their rates and time ratios. mesh
// builds a scene once and keeps it both as core primitives and as plain triangles, so the core and
// its anchors draw the same surface. The anchors take their projection from the core through
// screen_matrix, which opens and closes a rendering of its own. In each benchmark the setup and
// the pixel count stay outside the timed loop, and report turns the totals into rates. main sets
// Mesa's environment before a context exists and then names the pairs to compare.
struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{640, 480}, {1920, 1080}};

// World triangles of a scene, three vertices each.
struct Mesh {
    std::vector<ScanPrimitive> primitives;  // as the core takes them
    std::vector<float> triangles;           // 9 floats a triangle
    ScanView view;
};

void add_triangle(std::vector<float>& out, const float a[3], const float b[3], const float c[3]) {
    for (const float* v : {a, b, c}) out.insert(out.end(), v, v + 3);
}

// Scene 0: the terrain, scene 1: the sphere; count 0: about 10^4 triangles, 1: about 10^5.
const Mesh& mesh(int scene, int count) {
    // Each scene is built on first use and kept for the whole run; a non-empty primitive list
    // means it is ready. The returned reference stays valid because the meshes are static.
    static Mesh meshes[2][2];
    Mesh& m = meshes[scene][count];
    if (!m.primitives.empty()) return m;
    m.view = {};
    m.view.kind = 2;
    m.view.up[1] = 1;
    m.view.hither = 0.5f;
    m.view.yon = 10;
    if (scene == 0) {
        m.primitives = scan_test::terrain_triangles(count == 0 ? 71 : 224, 44);
        m.view.eye[1] = 2.2f, m.view.eye[2] = -2.2f;
        m.view.field_angle = 60;
    } else {
        m.primitives =
            count == 0 ? scan_test::sphere_quads(100, 50) : scan_test::sphere_quads(316, 158);
        m.view.eye[2] = -3;
        m.view.field_angle = 45;
    }
    for (const ScanPrimitive& p : m.primitives) {
        add_triangle(m.triangles, p.vertices[0], p.vertices[1], p.vertices[2]);
        // A quad is split along the diagonal from vertex 0 to vertex 2, both halves keeping its
        // winding, so it counts as two triangles in the rates.
        if (p.kind >= SCAN_QUAD)
            add_triangle(m.triangles, p.vertices[0], p.vertices[2], p.vertices[3]);
    }
    return m;
}

// Shared by all the renderers. Its length is about 0.998, not exactly 1, which is why ZBufferFill
// divides by it.
constexpr float kLight[3] = {-0.4f, 0.6f, -0.69f};

ScanImage image_of(Size size) {
    ScanImage image{};
    image.width = static_cast<std::uint16_t>(size.width);
    image.height = static_cast<std::uint16_t>(size.height);
    image.pixel_aspect = 1;
    return image;
}

// One rendering by the core into its z-buffer; the pixels it covered when `count` is set.
std::size_t core_render(const Mesh& m, Size size, int shading, bool count) {
    ScanImage image = image_of(size);
    const ScanOptions options{shading, 1, 0};
    // Lights, material and polygons are all given between scan_begin and scan_end, and the
    // material comes before the polygons because they carry its handle.
    scan_begin(&m.view, &image, &options);
    ScanLight ambient{}, sun{};
    ambient.kind = SCAN_LIGHT_AMBIENT;
    sun.kind = SCAN_LIGHT_DISTANT;
    for (int c = 0; c < 3; ++c) {
        ambient.colour[c] = sun.colour[c] = 1;
        sun.direction[c] = kLight[c];
    }
    ambient.intensity = 0.1f;
    sun.intensity = 0.9f;
    scan_add_light(&ambient);
    scan_add_light(&sun);
    const ScanMaterial surface{{0.7f, 0.6f, 0.5f}, {0.7f, 0.6f, 0.5f}, {0.3f, 0.3f, 0.3f}, 0.4f};
    const ScanMaterialHandle handle = scan_add_material(&surface);
    // Taken by value: the cached mesh is const, and the handle belongs in the copy passed to the
    // core.
    for (ScanPrimitive p : m.primitives) {
        p.material = handle;
        scan_polygon(&p);
    }
    const scan::ScanContext& ctx = scan::scan_context();
    // Has to run before scan_end, while the context's colour buffer is in use. A pixel counts as
    // covered when its top byte is not zero: 0xFF102030 counts, 0 does not.
    const std::size_t covered =
        count ? static_cast<std::size_t>(std::count_if(ctx.colour, ctx.colour + ctx.pixels,
                                                       [](std::uint32_t p) { return p >> 24; }))
              : 0;
    scan_end();
    return covered;
}

void report(benchmark::State& state, const Mesh& m, std::size_t covered) {
    const double triangles = static_cast<double>(m.triangles.size() / 9);
    // The invariant rate multiplies the value by the iterations and divides by the time: 10,000
    // triangles over 100 iterations in 2 seconds give 500,000 a second.
    state.counters["triangles/s"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(covered),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void core_bench(benchmark::State& state, int shading) {
    const Mesh& m = mesh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const Size size = kSizes[state.range(2)];
    for (auto _ : state) core_render(m, size, shading, false);
    // The counting render comes after the loop, so its scan over the pixels is not timed.
    report(state, m, core_render(m, size, shading, true));
}

void CoreFlat(benchmark::State& state) {
    core_bench(state, 1);
}
void CoreSmooth(benchmark::State& state) {
    core_bench(state, 2);
}
void CorePhong(benchmark::State& state) {
    core_bench(state, 3);
}

// The core's world-to-screen matrix for the view and size.
void screen_matrix(const Mesh& m, Size size, float out[4][4]) {
    ScanImage image = image_of(size);
    const ScanOptions options{1, 1, 0};
    // Nothing is drawn here; scan_begin alone sets up the matrix, which is copied out before
    // scan_end closes the rendering.
    scan_begin(&m.view, &image, &options);
    std::copy(&scan::scan_context().world_to_screen[0][0],
              &scan::scan_context().world_to_screen[0][0] + 16, &out[0][0]);
    scan_end();
}

void ZBufferFill(benchmark::State& state) {
    const Mesh& m = mesh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const Size size = kSizes[state.range(2)];
    float matrix[4][4];
    screen_matrix(m, size, matrix);
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    std::vector<float> depth(pixels);
    std::vector<std::uint32_t> colour(pixels);
    const float light_len =
        std::sqrt(kLight[0] * kLight[0] + kLight[1] * kLight[1] + kLight[2] * kLight[2]);
    std::size_t covered = 0;
    for (auto _ : state) {
        // Clearing both buffers is part of the timed frame; only their allocation is left out.
        std::fill(depth.begin(), depth.end(), 1e30f);
        std::fill(colour.begin(), colour.end(), 0u);
        for (std::size_t t = 0; t < m.triangles.size(); t += 9) {
            float sx[3], sy[3], sz[3];
            for (int k = 0; k < 3; ++k) {
                const float* p = &m.triangles[t + 3 * k];
                float r[4];
                for (int j = 0; j < 4; ++j)
                    r[j] = p[0] * matrix[0][j] + p[1] * matrix[1][j] + p[2] * matrix[2][j] +
                           matrix[3][j];
                // The perspective divide. There is no clipping in depth, so the scenes must keep
                // their vertices in front of the eye, with r[3] above zero.
                sx[k] = r[0] / r[3];
                sy[k] = r[1] / r[3];
                sz[k] = r[2] / r[3];
            }
            const float* p = &m.triangles[t];
            // Two successive edges of the world triangle; their cross product is the face normal,
            // not yet of unit length.
            const float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
            const float e2[3] = {p[6] - p[3], p[7] - p[4], p[8] - p[5]};
            const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
            const float n_len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // Twice the signed screen area. Its sign follows the winding, and dividing the edge
            // functions by it makes the weights positive inside for either winding, so no face is
            // culled.
            const float area =
                (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
            // Triangles without a normal or without screen area are dropped before anything is
            // divided by these values.
            if (n_len == 0 || area == 0) continue;
            const float lambert =
                std::fabs(n[0] * kLight[0] + n[1] * kLight[1] + n[2] * kLight[2]) /
                (n_len * light_len);
            const auto level = static_cast<std::uint32_t>(lambert * 255);
            // A lambert of 0.5 gives level 127 and the word 0xFF7F7F7F. The top byte is set even
            // for a black face, so a drawn pixel is never 0, which the count after the loop relies
            // on.
            const std::uint32_t word = 0xFF000000u | level * 0x010101u;
            // Pixels are sampled at whole coordinates, so the box rounds inwards: an extent of 3.2
            // to 7.9 covers 4 to 7. Clamping to the image leaves an empty range for a triangle
            // wholly outside it.
            const int x0 =
                std::max(0, static_cast<int>(std::ceil(std::min({sx[0], sx[1], sx[2]}))));
            const int x1 = std::min(size.width - 1,
                                    static_cast<int>(std::floor(std::max({sx[0], sx[1], sx[2]}))));
            const int y0 =
                std::max(0, static_cast<int>(std::ceil(std::min({sy[0], sy[1], sy[2]}))));
            const int y1 = std::min(size.height - 1,
                                    static_cast<int>(std::floor(std::max({sy[0], sy[1], sy[2]}))));
            const float inv = 1.0f / area;
            for (int y = y0; y <= y1; ++y) {
                // Edge functions at the row's first pixel, stepped along x.
                float w0 = ((sx[2] - sx[1]) * (y - sy[1]) - (sy[2] - sy[1]) * (x0 - sx[1])) * inv;
                // w0 and w1 are the weights of vertices 0 and 1. For the screen triangle (0,0),
                // (4,0), (0,4) the area value is 16, and at pixel (1,1) w0 is 8/16, w1 is 4/16 and
                // w2 the remaining 4/16.
                float w1 = ((sx[0] - sx[2]) * (y - sy[2]) - (sy[0] - sy[2]) * (x0 - sx[2])) * inv;
                const float d0 = -(sy[2] - sy[1]) * inv, d1 = -(sy[0] - sy[2]) * inv;
                for (int x = x0; x <= x1; ++x, w0 += d0, w1 += d1) {
                    const float w2 = 1.0f - w0 - w1;
                    // A weight of exactly zero counts as inside, so a pixel on an edge shared by
                    // two triangles is tested for both.
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    // Depth after the perspective divide is linear across the screen, so plain
                    // screen weights interpolate it correctly.
                    const float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
                    const std::size_t at = static_cast<std::size_t>(y) * size.width + x;
                    // Strictly nearer wins; at equal depth the triangle drawn first stays.
                    if (z < depth[at]) {
                        depth[at] = z;
                        colour[at] = word;
                    }
                }
            }
        }
        // Keeps the compiler from discarding the fill as unused work.
        benchmark::DoNotOptimize(colour.data());
    }
    // This counts the pixels still 0, the empty ones of the last frame; report is given the total
    // less this number.
    covered = static_cast<std::size_t>(std::count(colour.begin(), colour.end(), 0u));
    report(state, m, pixels - covered);
}

void MesaFill(benchmark::State& state) {
    const Mesh& m = mesh(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const Size size = kSizes[state.range(2)];
    // 24 depth bits, with no stencil or accumulation buffer.
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(size.width) * size.height);
    if (!context ||
        !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, size.width, size.height)) {
        state.SkipWithError("OSMesa cannot make a context");
        if (context) OSMesaDestroyContext(context);
        return;
    }
    // The core's matrix, followed by the map from its pixel and depth range to GL's clip space;
    // a row-vector matrix stored by rows is what glLoadMatrixf takes for column vectors.
    float core[4][4], to_clip[4][4] = {}, matrix[4][4];
    screen_matrix(m, size, core);
    // The half-pixel shift puts the core's whole coordinates on GL's pixel centres: at width 640,
    // x = 0 maps to -0.9984, which the viewport turns into 0.5.
    to_clip[0][0] = 2.0f / size.width;
    to_clip[3][0] = 1.0f / size.width - 1.0f;  // (x + 0.5) * 2 / width - 1, times w
    // The sign turns y over, as GL counts rows upwards: y = 0 lands half a pixel below the top
    // edge.
    to_clip[1][1] = -2.0f / size.height;
    to_clip[3][1] = 1.0f - 1.0f / size.height;
    // Maps depth 0 to -1 and 32767 to 1, the two ends of GL's clip range.
    to_clip[2][2] = 2.0f / 32767.0f;
    to_clip[3][2] = -1.0f;
    to_clip[3][3] = 1.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            matrix[i][j] = 0;
            // The core's matrix stands on the left, because with row vectors the left factor is
            // applied first.
            for (int k = 0; k < 4; ++k) matrix[i][j] += core[i][k] * to_clip[k][j];
        }
    std::vector<float> normals(m.triangles.size());
    for (std::size_t t = 0; t < m.triangles.size(); t += 9) {
        const float* p = &m.triangles[t];
        const float e1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        const float e2[3] = {p[6] - p[3], p[7] - p[4], p[8] - p[5]};
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A degenerate triangle gets a zero normal instead of a division by zero.
        for (float& c : n) c = len > 0 ? c / len : 0;
        // GL takes normals per vertex, so the face normal is repeated for all three.
        for (int k = 0; k < 3; ++k) std::copy(n, n + 3, &normals[t + 3 * k]);
    }
    glViewport(0, 0, size.width, size.height);
    glMatrixMode(GL_PROJECTION);
    // The whole transformation goes into the projection matrix and the modelview stays identity,
    // so lighting works in world coordinates, where the normals and the light are given.
    glLoadMatrixf(&matrix[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Lights back faces with the reversed normal, as the absolute value does in ZBufferFill.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat direction[4] = {kLight[0], kLight[1], kLight[2], 0.0f};
    // GL transforms the position by the modelview matrix current at this call, so the identity has
    // to be loaded first. A fourth component of 0 makes it a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // GL keeps only the pointers: the cached mesh and `normals` must both outlive the draw calls.
    glVertexPointer(3, GL_FLOAT, 0, m.triangles.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    const auto vertices = static_cast<GLsizei>(m.triangles.size() / 3);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, vertices);
        // GL may queue its work; waiting here brings the drawing itself into the measured time.
        glFinish();
    }
    std::size_t covered = 0;
    // The mask leaves out alpha and tests colour against the black clear. GL's default ambient
    // light and material give 0.2 x 0.2 = 0.04, about 10 of 255, so even a face edge-on to the
    // light is not black.
    for (std::uint32_t p : buffer) covered += (p & 0x00FFFFFFu) != 0;
    report(state, m, covered);
    OSMesaDestroyContext(context);
}

// Eight argument sets for each benchmark; their order is what the benchmarks read back as
// range(0), range(1) and range(2).
void scene_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scene", "count", "size"});
    for (int scene = 0; scene < 2; ++scene)
        for (int count = 0; count < 2; ++count)
            for (int size = 0; size < 2; ++size) b->Args({scene, count, size});
    b->Unit(benchmark::kMillisecond);
}

// Anchors first, then what they anchor.
BENCHMARK(ZBufferFill)->Apply(scene_arguments);
BENCHMARK(CoreFlat)->Apply(scene_arguments);
BENCHMARK(CoreSmooth)->Apply(scene_arguments);
BENCHMARK(CorePhong)->Apply(scene_arguments);
BENCHMARK(MesaFill)->Apply(scene_arguments);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark creates a context, since Mesa chooses its driver from the
    // environment. A value already present is kept.
    if (!std::getenv("GALLIUM_DRIVER")) setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // 0 gives llvmpipe no worker threads, so it rasterises on the calling thread.
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "0", 1);
    // In each pair the first benchmark's time is set against that of the second, its anchor; the
    // names must match the registered functions.
    return quill::testing::run_with_anchor_ratios(argc, argv,
                                                  {{"CoreFlat", "ZBufferFill"},
                                                   {"CoreSmooth", "ZBufferFill"},
                                                   {"CorePhong", "ZBufferFill"},
                                                   {"MesaFill", "CoreFlat"}});
}
