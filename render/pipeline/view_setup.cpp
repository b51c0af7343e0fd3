// The viewing set-up: line of sight, direction angles, viewing matrix and view window.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/pipeline/render_view.h"
#include "render/pipeline/shared_math.h"

namespace {

// kTiny guards divisions and comparisons with zero; kSmallComponent is the coarser limit below
// which a component of the line of sight counts as exactly 0.
constexpr double kTiny = 1e-36;
constexpr double kSmallComponent = 1e-6;

// Post-multiplies a rotation about Z: (m0, m1) of every row becomes (m0·c − m1·s, m0·s + m1·c).
void rotate_columns(double m[4][4], int first, int second, double s, double c) {
    for (int row = 0; row < 4; ++row) {
        const double a = m[row][first], b = m[row][second];
        m[row][first] = a * c - b * s;
        m[row][second] = a * s + b * c;
    }
}

double length3(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

}  // namespace

// The one view of the program; callers share it by reference, and a reset overwrites it in place,
// so references stay valid.
RenderView& render_view() {
    static RenderView view;
    return view;
}

void render_view_reset() {
    render_view() = RenderView{};
}

// The distance is stored negative, as a position along the line of sight measured from the target:
// an eye 10 away gives −10.
void view_eye_distance(RenderView& view) {
    for (int i = 0; i < 3; ++i) {
        const double component = view.target[i] - view.eye[i];
        view.sight[i] = std::fabs(component) < kSmallComponent ? 0.0 : component;
    }
    view.eye_distance = -length3(view.sight);
}

// Needs view.sight, so view_eye_distance must have run. w points from the target to the eye;
// without a line of sight it stays zero, which gives 270 and an elevation of 0.
void view_angles(RenderView& view) {
    double w[3] = {0.0, 0.0, 0.0};
    double unit[3];
    if (vec_normalize(view.sight, unit)) vecn_neg(3, unit, w);
    double xy;
    if (w[0] > kSmallComponent) {
        xy = std::atan(w[1] / w[0]) * 180.0 / std::numbers::pi;
    } else if (w[0] < -kSmallComponent) {
        // The arc tangent covers just −90 to 90 degrees, so directions with negative x need half a
        // turn more.
        xy = std::atan(w[1] / w[0]) * 180.0 / std::numbers::pi + 180.0;
    } else {
        xy = w[1] > 0.0 ? 90.0 : 270.0;
    }
    // Turns a negative zero into a plain 0.
    view.angle_xy = xy == 0.0 ? 0.0 : xy;
    // Rounding can leave a unit component slightly beyond 1, where asin would give NaN.
    view.angle_elevation = std::asin(std::clamp(w[2], -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Returns 1, or 0 after an alert. Coinciding points end it at once, since the direction would need
// a division by zero; later errors are collected and reported at the end, when the matrix has
// already been written.
int view_setup(RenderView& view) {
    int error = 0;
    if (view.lens <= 0.0) view.lens = 50.0;
    view.lens_scaled = view.lens / view.scale;
    double d[3];
    for (int i = 0; i < 3; ++i) {
        const double component = view.target[i] - view.eye[i];
        d[i] = std::fabs(component) < kSmallComponent ? 0.0 : component;
    }
    const double distance = length3(d);
    if (distance < kTiny) {
        rnd_alert(rnd_message(94, 1));
        return 0;
    }
    double u[3];
    vecn_scale(3, d, 1.0 / distance, u);
    // The position of the view's origin along the line of sight, from the target: −10 + 1.97 =
    // −8.03 lies one scaled lens length in front of the eye.
    const double p = view.eye_distance + view.lens_scaled;
    if (view.perspective) {
        if (view.lens_scaled <= 0.0) error = 4;
        for (int i = 0; i < 3; ++i) {
            // Placed by the stored distance, which can differ from view.eye if the caller changed
            // one of them.
            view.perspective_eye[i] = view.target[i] + view.eye_distance / distance * d[i];
        }
        if (view.front_at_eye) {
            view.front_clip = 1;
            // Moves the front plane a hair from the eye towards the target: −10 becomes
            // −9.9999999. The factor depends on the sign so that the shift goes the same way for
            // both.
            view.front = view.eye_distance * (view.eye_distance > 0.0 ? 1.00000001 : 0.99999999);
        }
    } else if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < kTiny) {
        error = 3;
    }

    double origin[3];
    for (int i = 0; i < 3; ++i) origin[i] = view.target[i] + p * u[i];
    mat4_translate_neg(origin, view.matrix);
    const double r = std::hypot(u[0], u[1]);
    double turn[4][4];  // the rotation alone, for the parallel projection's check
    mat4_identity(turn);
    for (double(*m)[4] : {view.matrix, turn}) {
        if (r > kTiny) {
            // Turns the horizontal part of the line of sight onto +Y; the rotation after it then
            // takes the whole direction to −Z, so view z points back to the eye.
            rotate_columns(m, 0, 1, u[0] / r, u[1] / r);
        } else if (u[2] > 0.0) {
            // Looking straight up, this half turn about Z keeps world Y as the picture's up; the
            // next rotation would otherwise turn it upside down.
            rotate_columns(m, 0, 1, 0.0, -1.0);
        }
        rotate_columns(m, 1, 2, -r, -u[2]);
        // The twist is in radians and comes last, so it turns the finished picture about the line
        // of sight.
        if (view.twist != 0.0) rotate_columns(m, 0, 1, std::sin(view.twist), std::cos(view.twist));
    }

    if (error == 0 && view.perspective) {
        // The z of the eye in the finished view; below 0 the eye is on the wrong side of the
        // projection plane.
        const double z = view.eye[0] * view.matrix[0][2] + view.eye[1] * view.matrix[1][2] +
                         view.eye[2] * view.matrix[2][2] + view.matrix[3][2];
        if (z < 0.0) error = 5;
    } else if (error == 0) {
        // A direction must not be moved, so the matrix without the translation is used here.
        const double z = d[0] * turn[0][2] + d[1] * turn[1][2] + d[2] * turn[2][2];
        if (std::fabs(z) < kTiny) {
            error = 6;
        } else {
            double towards_eye[3];
            for (int i = 0; i < 3; ++i) {
                towards_eye[i] = -(d[0] * turn[0][i] + d[1] * turn[1][i] + d[2] * turn[2][i]);
            }
            vec_normalize(towards_eye, view.projection);
        }
    }
    if (error != 0) {
        rnd_alert(rnd_message(94, error));
        return 0;
    }
    return 1;
}

void view_fit_window(RenderView& view, double device_aspect) {
    const double a = device_aspect;
    double half_width, half_height;
    if (view.perspective && view.frame_diagonal > 0.0) {
        // With height h and width a·h the diagonal is h·√(a² + 1); solving for h and halving gives
        // this line.
        half_height = view.frame_diagonal / (std::sqrt(a * a + 1.0) * 2.0) / view.scale;
        half_width = a * half_height;
    } else {
        const double s = view.view_size, v = view.aspect;
        // A device narrower than the view keeps the full width and gains height; a wider one keeps
        // the height and gains width.
        if (std::fabs(a - v) >= kTiny && a <= v) {
            half_width = v * s / 2.0;
            half_height = v * s / a / 2.0;
        } else if (std::fabs(a - v) >= kTiny) {
            half_width = s * a / 2.0;
            half_height = s / 2.0;
        } else {
            half_width = v * s / 2.0;
            half_height = s / 2.0;
        }
    }
    view.window_left = -half_width;
    view.window_right = half_width;
    view.window_bottom = -half_height;
    view.window_top = half_height;
}
