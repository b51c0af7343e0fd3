// The core's life cycle: the output callbacks, scan_begin with its two image arrays, the flush
// of the finished rows and scan_end.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "render/frame/rnd.h"
#include "render/pipeline/scan_fixed.h"
#include "render/pipeline/scan_shading.h"
#include "render/pipeline/scan_view.h"

namespace scan {

namespace {

// Screen x and y are 16.16 values in 32 bits: no side may pass this.
constexpr int kLargestSide = 32767;

// The negated comparison on the aspect also turns away NaN, which a plain "<= 0" test would let
// through.
bool renderable(const ScanImage& image) {
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
        image.height > kLargestSide || !(image.pixel_aspect > 0.0f))
        return false;
    // Any value other than 1 means the whole image is drawn, so the window fields are then not
    // examined.
    if (image.windowed != 1) return true;
    return image.window_left <= image.window_right && image.window_right < image.width &&
           image.window_top <= image.window_bottom && image.window_bottom < image.height;
}

// Forgets lights, materials and the table; their memory goes with the arena.
void clear_tables(ScanContext& ctx) {
    std::fill(std::begin(ctx.bucket), std::end(ctx.bucket), nullptr);
    ctx.material_count = 0;
    ctx.lights = nullptr;
    ctx.light_count = 0;
    ctx.light_flags = 0;
    ctx.table = nullptr;
    ctx.table_count = 0;
    // Makes the next scan_polygon call run scan_prepare_lights again before it draws.
    ctx.prepared = false;
    ctx.material = nullptr;
}

// Clearing the pointers lets this run twice in a row, and makes scan_polygon and scan_flush return
// -1 until a scan_begin succeeds.
void free_arrays(ScanContext& ctx) {
    if (ctx.depth) qel_free(ctx.depth);
    if (ctx.colour) qel_free(ctx.colour);
    ctx.depth = nullptr;
    ctx.colour = nullptr;
}

}  // namespace

// One context, built on first use, serves every entry point, so only one image can be in progress
// at a time.
ScanContext& scan_context() {
    static ScanContext context;
    return context;
}

}  // namespace scan

using scan::scan_context;

// The callbacks outlast scan_begin and scan_end, which leave them alone. A null one is accepted
// here but makes scan_flush return -1.
int scan_set_output(ScanOpenFn open, ScanPutRowFn put_row, ScanCloseFn close) {
    scan::ScanContext& ctx = scan_context();
    ctx.open = open;
    ctx.put_row = put_row;
    ctx.close = close;
    return 0;
}

int scan_set_abort(ScanAbortFn abort_test) {
    scan_context().abort_test = abort_test;
    return 0;
}

// The previous image's arrays and tables are dropped before the arguments are checked, so even a
// call that returns -2 ends that image.
int scan_begin(const ScanView* view, ScanImage* image, const ScanOptions* options) {
    scan::ScanContext& ctx = scan_context();
    scan::arena_release(ctx.arena);
    scan::clear_tables(ctx);
    scan::free_arrays(ctx);
    if (!view || !image || !options || !scan::renderable(*image)) return -2;
    // Only the pointer is kept: the image must stay alive and unchanged in its window until
    // scan_flush is done.
    ctx.image = image;
    if (image->windowed == 1) {
        // Both window edges are inclusive: columns 10 to 19 give a width of 10.
        ctx.width = image->window_right - image->window_left + 1;
        ctx.height = image->window_bottom - image->window_top + 1;
    } else {
        ctx.width = image->width;
        ctx.height = image->height;
    }
    ctx.pixels = static_cast<std::size_t>(ctx.width) * ctx.height;
    scan::view_setup(ctx, *view, *image);
    // Out-of-range options fall back to 1: flat shading, and no culling of either side.
    ctx.shading = options->shading >= 1 && options->shading <= 3 ? options->shading : 1;
    ctx.culling = options->culling >= 1 && options->culling <= 3 ? options->culling : 1;
    ctx.word = options->word;

    const std::size_t bytes = ctx.pixels * sizeof(std::uint32_t);
    ctx.depth = static_cast<std::uint32_t*>(rnd_alloc_if_room(bytes));
    if (!ctx.depth) return -2;
    std::fill(ctx.depth, ctx.depth + ctx.pixels, 0xFFFFFFFFu);
    ctx.colour = static_cast<std::uint32_t*>(rnd_alloc_if_room(bytes));
    if (!ctx.colour) return -2;
    // Zero leaves the kWrittenMark bits clear, which is how scan_flush tells untouched pixels from
    // drawn black ones.
    std::fill(ctx.colour, ctx.colour + ctx.pixels, 0u);
    scan::inv_sqrt_table();
    return 0;
}

// Once open has succeeded, every way out calls close; if open fails, its result is returned
// without a close.
int scan_flush() {
    scan::ScanContext& ctx = scan_context();
    if (!ctx.image || !ctx.colour || !ctx.open || !ctx.put_row || !ctx.close) return -1;
    ScanImage* image = ctx.image;
    if (const int result = ctx.open(image)) return result;
    const bool windowed = image->windowed == 1;
    const int left = windowed ? image->window_left : 0;
    const int top = windowed ? image->window_top : 0;
    for (int r = 0; r < ctx.height; ++r) {
        const std::uint32_t* row = ctx.colour + static_cast<std::size_t>(r) * ctx.width;
        // The buffer pointer is read anew for each row, so a callback may switch buffers between
        // rows.
        if (!image->row_buffer || !*image->row_buffer) {
            ctx.close(image);
            return -1;
        }
        std::uint32_t* out = *image->row_buffer + left;
        // Pixels without the mark keep what the row buffer already holds, so a background placed
        // there shows through.
        for (int x = 0; x < ctx.width; ++x)
            if (row[x] & scan::kWrittenMark) out[x] = row[x];
        // Row numbers count from 1 in the full image: with top = 5, the first window row is passed
        // as 6.
        if (const int result = ctx.put_row(image, r + 1 + top, image->height)) {
            ctx.close(image);
            return result;
        }
    }
    return ctx.close(image);
}

int scan_end() {
    scan::ScanContext& ctx = scan_context();
    scan::clear_tables(ctx);
    scan::arena_release(ctx.arena);
    scan::free_arrays(ctx);
    ctx.image = nullptr;
    return 0;
}
