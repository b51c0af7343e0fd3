// The crop window of the render preferences in pixels of the image.
#include <algorithm>
#include <cmath>

#include "render/data/host_variables.h"
#include "render/pipeline/render_view.h"
#include "render/pipeline/stats.h"

void crop_to_pixels(const CropWindow& crop, const RenderView& view, int width, int height,
                    double aspect, int pixels[4]) {
    const double view_width = view.view_size * aspect;
    const double view_height = view.view_size;
    double centre[2] = {0.0, 0.0};  // a perspective view's display system is centred already
    // A parallel view is centred on VIEWCTR, so that point is taken off in display coordinates
    // before half the view size is added.
    if (!view.perspective) {
        double user[3], display[3];
        var_point("VIEWCTR", user);
        pt_trans(user, 1, 2, 0, display);
        centre[0] = display[0];
        centre[1] = display[1];
    }
    int x[2], y[2];
    for (int corner = 0; corner < 2; ++corner) {
        double display[3];
        pt_trans(crop.corners[corner], 1, 2, 0, display);
        const double across = display[0] - centre[0] + view_width / 2.0;
        const double up = display[1] - centre[1] + view_height / 2.0;
        // Adding 0.5 before the cast rounds to the nearest pixel: 1 unit across a view 4 wide is
        // pixel 80 of 320. Rows count from the top, hence the subtraction from the height below.
        x[corner] = static_cast<int>(across * width / view_width + 0.5);
        y[corner] = height - static_cast<int>(up * height / view_height + 0.5);
    }
    // The corners may come in either order, and the flipped rows swap top and bottom, so the
    // pixels are sorted here.
    pixels[0] = std::min(x[0], x[1]);
    pixels[1] = std::min(y[0], y[1]);
    pixels[2] = std::max(x[0], x[1]);
    pixels[3] = std::max(y[0], y[1]);
    // Both items share a key, and equal keys keep their order of insertion.
    stats_add_item(&stats_state().items, rnd_message(61, 37), kStatsImageKey, "%d, %d %s", pixels[0], pixels[1],
                   rnd_message(61, 46));
    stats_add_item(&stats_state().items, rnd_message(61, 38), kStatsImageKey, "%d, %d %s", pixels[2], pixels[3],
                   rnd_message(61, 46));
}
