// The material preview: the sample sphere rendered with one material into a dialog's image
// tile, its rows dithered to the dialog palette and drawn as runs of colour numbers, the
// progress in the dialog's tile "error".
#include <cmath>
#include <cstdio>
#include <vector>

#include "render/dialogs/rdlg.h"
#include "render/pipeline/render_front.h"
#include "render/pipeline/render_view.h"

namespace {
// Renders a lit sphere through the scan-line core and paints each finished row straight into a
// dialog tile. feed_render_sample first records the dialog and tile in the front state, where the
// output callbacks look them up. render_sphere then feeds view, materials, lights and polygons to
// the core, and the flush passes the rows to the tile callbacks. The front state's row and the
// TileRows record carry the pixels between those callbacks, and front_finish runs whatever the
// result was.
constexpr int kAround = 30, kPoleToPole = 15;  // steps of 12 degrees
constexpr int kSampleQuads = kAround * kPoleToPole;
constexpr double kPi = 3.14159265358979323846;
constexpr double kStep = 12.0 * kPi / 180.0;
constexpr int kSampleDitherClamp = 127;
constexpr int kSampleBlueGreenRed = 1;
constexpr int kSampleProgressEvery = 10;

struct SampleQuad {
    float corners[4][3];  // on the unit sphere, so each is its own normal
};

// A point of the unit sphere at `around` and `down` steps, turned by -45 degrees about X and by
// 180 degrees about Y.
void sphere_point(int around, int down, float* point) {
    const double polar = down * kStep, azimuth = around * kStep;
    const double x = std::sin(polar) * std::cos(azimuth);
    const double y = std::cos(polar);
    const double z = std::sin(polar) * std::sin(azimuth);
    // At the pole, down = 0, x and z are 0 and y is 1, so the -45 degree turn gives y = 0.707 and
    // z = -0.707. The half turn about Y then negates x and z, and the point ends as (0, 0.707,
    // 0.707).
    const double c = std::cos(-kPi / 4.0), s = std::sin(-kPi / 4.0);
    const double turned_y = y * c - z * s, turned_z = y * s + z * c;
    point[0] = static_cast<float>(-x);
    point[1] = static_cast<float>(turned_y);
    point[2] = static_cast<float>(-turned_z);
}

// The 450 quads are computed on the first call and kept for later previews. In the rows at the
// poles two corners coincide, so those quads are really triangles.
const std::vector<SampleQuad>& sample_sphere() {
    static const std::vector<SampleQuad> quads = [] {
        std::vector<SampleQuad> built(kSampleQuads);
        for (int down = 0; down < kPoleToPole; ++down) {
            for (int around = 0; around < kAround; ++around) {
                SampleQuad& quad = built[static_cast<std::size_t>(down * kAround + around)];
                sphere_point(around, down, quad.corners[0]);
                // At the last step around + 1 is 30, which is 360 degrees, so the final quad
                // closes the seam with the first.
                sphere_point(around + 1, down, quad.corners[1]);
                sphere_point(around + 1, down + 1, quad.corners[2]);
                sphere_point(around, down + 1, quad.corners[3]);
            }
        }
        return built;
    }();
    return quads;
}

// Working memory of the output callbacks: tile_open sizes it and loads the palette, tile_put_row
// refills both vectors for each row, and tile_close empties it.
struct TileRows {
    std::vector<unsigned char> pixels;   // the row as blue, green, red and a mark byte
    std::vector<unsigned char> indices;  // its colour numbers
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
};

TileRows& tile_rows() {
    static TileRows rows;
    return rows;
}

// A progress text into the tile "error", or printed when the dialog has none.
void show_progress(const char* text) {
    const FrontState& front = front_state();
    if (qel_dlg_set_tile(front.preview_dialog, "error", text) != RTNORM) qel_printf("\r%s", text);
}

// Runs once before the first row and again after each row is drawn, so nothing of the previous row
// is left in the shared buffer when the next one arrives.
void fill_with_background(const ScanImage& image) {
    FrontState& front = front_state();
    std::fill(front.row, front.row + image.width, front.background);
}

// Prepares the row memory and the dither tables. The -1 after a failed dith_prepare is a non-zero
// callback result, which stops the flush.
int tile_open(ScanImage* image) {
    TileRows& rows = tile_rows();
    rows.pixels.assign(static_cast<std::size_t>(image->width) * 4, 0);
    rows.indices.assign(image->width, 0);
    for (int i = 0; i < 256; ++i) {
        double r = 0, g = 0, b = 0;
        clr_table_row(i, &r, &g, &b);
        // Table components in the range 0 to 1 become bytes, rounded to nearest: 0.5 gives 127.5
        // and is stored as 128.
        rows.red[i] = static_cast<unsigned char>(std::lround(r * 255.0));
        rows.green[i] = static_cast<unsigned char>(std::lround(g * 255.0));
        rows.blue[i] = static_cast<unsigned char>(std::lround(b * 255.0));
    }
    if (dith_prepare(256, image->width, rows.red, rows.green, rows.blue, kSampleDitherClamp,
                     kSampleBlueGreenRed, true, nullptr, false) == 0) {
        return -1;
    }
    fill_with_background(*image);
    return 0;
}

int tile_put_row(ScanImage* image, int row, int height) {
    TileRows& rows = tile_rows();
    FrontState& front = front_state();
    const int width = image->width;
    front_device_order(front.row, width, rows.pixels.data());
    dith_map_row(rows.pixels.data(), rows.indices.data(), width);
    qel_dlg_image_start(front.preview_dialog, front.preview_tile);
    // Equal neighbours are joined into one fill, which saves dialog calls: the numbers 7 7 7 4 4
    // give a fill of width 3 at x = 0 and one of width 2 at x = 3.
    for (int x = 0; x < width;) {
        int end = x + 1;
        while (end < width && rows.indices[end] == rows.indices[x]) ++end;
        // Rows are counted from 1 while the tile's y starts at 0, hence row - 1.
        qel_dlg_image_fill(x, row - 1, end - x, 1, rows.indices[x]);
        x = end;
    }
    qel_dlg_image_end();
    fill_with_background(*image);
    // Only every tenth row updates the text; row 30 of 120 reports 25 percent.
    if (row % kSampleProgressEvery == 0) {
        char text[64];
        std::snprintf(text, sizeof text, rnd_message(20, 5), front_spin(), row * 100 / height);
        show_progress(text);
    }
    return 0;
}

int tile_close(ScanImage* image) {
    char text[64];
    std::snprintf(text, sizeof text, rnd_message(20, 6), static_cast<int>(image->height));
    show_progress(text);
    dith_free();
    tile_rows() = TileRows{};
    return 0;
}

// Adds the view's ambient light and one white distant light. The direction points towards the
// light, and with the eye on the negative Z side that is the viewer's upper left. Each component
// is 1/√3, about 0.577, which makes the vector the unit length the core expects.
int sample_lights() {
    const RenderView& rv = render_view();
    ScanLight ambient{};
    ambient.kind = SCAN_LIGHT_AMBIENT;
    for (int i = 0; i < 3; ++i) ambient.colour[i] = static_cast<float>(rv.ambient_colour[i]);
    ambient.intensity = static_cast<float>(rv.ambient);
    ScanLight distant{};
    distant.kind = SCAN_LIGHT_DISTANT;
    const float d = static_cast<float>(1.0 / std::sqrt(3.0));
    const float direction[3] = {-d, d, -d};
    for (int i = 0; i < 3; ++i) {
        distant.colour[i] = 1.0F;
        distant.direction[i] = direction[i];
    }
    distant.intensity = 1.0F;
    return scan_add_light(&ambient) != 0 || scan_add_light(&distant) != 0 ? -1 : 0;
}

int sample_answer_no_abort() {
    return 0;
}

// Returns the first non-zero result, or -1 for a missing device, material or light. It releases
// nothing on these early exits; the caller's front_finish follows in every case.
int render_sphere(FrontState& front, const Material* material, int width, int height) {
    const DeviceInfo* device = rdev_current_info();
    if (device == nullptr) return -1;
    front.background = front_background_pixel(*device);
    ScanImage& image = front.image;
    image = ScanImage{};
    image.width = static_cast<std::uint16_t>(width);
    image.height = static_cast<std::uint16_t>(height);
    // The cast comes before the division so that whole-number aspects keep their fraction: 5 to 6
    // gives 0.833. An aspect that is not positive falls back to square pixels.
    image.pixel_aspect = device->aspect_x > 0 && device->aspect_y > 0
                             ? static_cast<float>(device->aspect_x) / device->aspect_y
                             : 1.0F;
    image.window_right = static_cast<std::uint16_t>(width - 1);
    image.window_bottom = static_cast<std::uint16_t>(height - 1);
    front.row = static_cast<std::uint32_t*>(rnd_alloc(sizeof(std::uint32_t) * image.width));
    image.row_buffer = &front.row;
    front.view = ScanView{};
    front.view.kind = 2;
    // From 4 units away the unit sphere lies between distances 3 and 5, inside the clipping range
    // of 1 to 5. It spans about 29 degrees, so the 35 degree field leaves a margin around it.
    front.view.eye[2] = -4.0F;
    front.view.up[1] = 1.0F;
    front.view.field_angle = 35.0F;
    front.view.hither = 1.0F;
    front.view.yon = 5.0F;
    // Phong shading with back faces dropped; the last value is only stored by the core.
    front.options = ScanOptions{3, 2, 1};
    scan_set_output(tile_open, tile_put_row, tile_close);
    scan_set_abort(sample_answer_no_abort);
    if (const int begun = scan_begin(&front.view, &image, &front.options)) return begun;
    front.default_material = front_register_material(nullptr, nullptr);
    front.material = front_register_material(material, nullptr);
    if (front.default_material == nullptr || front.material == nullptr) return -1;
    // Both lights must be registered before the first scan_polygon, since later ones take no part
    // in the shading.
    if (sample_lights() != 0) return -1;
    for (const SampleQuad& quad : sample_sphere()) {
        ScanPrimitive primitive{};
        primitive.kind = SCAN_QUAD_NORMALS;
        primitive.material = front.material;
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < 3; ++i) {
                // A corner serves as its own normal because the sphere has radius 1 and is centred
                // on the origin.
                primitive.vertices[k][i] = primitive.normals[k][i] = quad.corners[k][i];
            }
        }
        if (const int result = scan_polygon(&primitive)) return result;
    }
    return scan_flush();
}
}  // namespace

void feed_render_sample(const Material* material, QelDialog dialog, const char* tile) {
    FrontState& front = front_state();
    front.preview_dialog = dialog;
    front.preview_tile = tile;
    int width = 0, height = 0;
    // Starting from -1 means that an unknown or empty tile reaches front_finish as a failure,
    // without the core being started.
    int result = -1;
    if (qel_dlg_tile_size(dialog, tile, &width, &height) == RTNORM && width > 0 && height > 0) {
        result = render_sphere(front, material, width, height);
    }
    front_finish(front, result);
    qel_dlg_set_tile(dialog, "error", "");
    front.preview_dialog = 0;
    front.preview_tile = nullptr;
}
