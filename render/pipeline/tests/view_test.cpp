// The render view's set-up: the camera checks and their messages, the viewing matrix against a
// look-at camera (here from the vectors, and by a python3-numpy script from the view variables),
// and the view window.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "render/data/tests/light_fixture.h"
#include "render/pipeline/render_view.h"
#include "testing/run_command.h"

namespace {

using ViewTest = LightFixture;

// Builds a view from two points; both lists must hold three values, because they are copied
// without a check. view_eye_distance has to run before view_angles, which reads the line of sight
// that the former stores. Other fields keep their defaults.
RenderView camera(std::initializer_list<double> eye, std::initializer_list<double> target,
                  bool perspective) {
    RenderView view;
    std::copy(eye.begin(), eye.end(), view.eye);
    std::copy(target.begin(), target.end(), view.target);
    view.perspective = perspective;
    view_eye_distance(view);
    view_angles(view);
    return view;
}

// Treats the point as a row vector: the first three matrix rows turn it and the fourth moves it.
// There is no perspective division, so the results are plain view coordinates.
void map_point(const RenderView& view, const double* p, double* out) {
    for (int column = 0; column < 3; ++column) {
        out[column] = p[0] * view.matrix[0][column] + p[1] * view.matrix[1][column] +
                      p[2] * view.matrix[2][column] + view.matrix[3][column];
    }
}

TEST_F(ViewTest, CameraChecksAndTheirMessages) {
    RenderView lens = camera({0, -10, 0}, {0, 0, 0}, true);
    lens.lens = 0.0;
    ASSERT_EQ(view_setup(lens), 1);
    EXPECT_EQ(lens.lens, 50.0) << "a lens of 0 renders as 50";
    // The scaled lens is the lens divided by the view's scale, so this also fixes the default
    // scale at 25.4.
    EXPECT_DOUBLE_EQ(lens.lens_scaled, 50.0 / 25.4);

    struct Case {
        RenderView view;
        const char* alert;
    };
    RenderView behind = camera({0, -10, 0}, {0, 0, 0}, true);
    // The eye is 10 from the target, but the origin is placed by this distance: −100 + 50 / 25.4
    // is about −98.03. The real eye then gets a view z of about −88.03, and a negative z is
    // refused.
    behind.eye_distance = -100.0;  // a distance the eye was not moved to
    RenderView no_lens = camera({0, -10, 0}, {0, 0, 0}, true);
    // A lens of 0 or less would be replaced by 50, so the lens stays positive and the negative
    // scale makes the scaled length about −0.39.
    no_lens.lens = 10.0;
    no_lens.scale = -25.4;
    const Case cases[] = {
        {camera({1, 2, 3}, {1, 2, 3}, true), "The eye and the target are the same point."},
        {camera({1, 2, 3}, {1, 2, 3}, false), "The eye and the target are the same point."},
        {behind, "The eye lies behind the projection plane."},
        {no_lens, "The lens length must be positive in perspective."},
    };
    // Takes a copy because view_setup writes into the view, while the table is const.
    for (Case c : cases) {
        // Drops earlier output, so that the comparison below sees one alert.
        output();
        EXPECT_EQ(view_setup(c.view), 0) << c.alert;
        EXPECT_EQ(output(), std::string("[alert ") + c.alert + "]\n");
    }
}

TEST_F(ViewTest, TheMatrixCarriesTargetAndEyeLikeALookAtCamera) {
    struct Case {
        double eye[3], target[3];
        double twist, lens;
        bool perspective;
    };
    // The cases mix both projections, twists of either sign and several lens lengths.
    const Case cases[] = {
        {{10, -4, 6}, {1, 2, 0}, 0.0, 50.0, true}, {{-3, -3, 2}, {0, 0, 0}, 0.7, 35.0, true},
        {{0, 5, 0}, {0, 0, 0}, 0.0, 50.0, false},  {{2, 2, 9}, {1, 0, -1}, -1.2, 80.0, false},
        {{0, 0, 10}, {0, 0, 0}, 0.0, 50.0, true},  // straight down
    };
    for (const Case& c : cases) {
        RenderView view = camera({c.eye[0], c.eye[1], c.eye[2]},
                                 {c.target[0], c.target[1], c.target[2]}, c.perspective);
        view.twist = c.twist;
        view.lens = c.lens;
        ASSERT_EQ(view_setup(view), 1);
        // The look-at camera of the vectors: forward f, right = f × Z (X looking straight
        // down), up = right × f; the twist turns the picture about the line of sight.
        double f[3], distance = 0.0;
        for (int i = 0; i < 3; ++i) distance += (c.target[i] - c.eye[i]) * (c.target[i] - c.eye[i]);
        distance = std::sqrt(distance);
        for (int i = 0; i < 3; ++i) f[i] = (c.target[i] - c.eye[i]) / distance;
        // With Z = (0, 0, 1) the product f × Z is (f[1], −f[0], 0). It vanishes when f is
        // vertical, which is why the length is tested before dividing.
        double right[3] = {f[1], -f[0], 0.0};
        const double across = std::hypot(right[0], right[1]);
        if (across < 1e-12) {
            right[0] = 1.0;
            right[1] = 0.0;
        } else {
            right[0] /= across;
            right[1] /= across;
        }
        // right and f are perpendicular unit vectors, so up has length 1 without being normalized.
        const double up[3] = {right[1] * f[2] - right[2] * f[1], right[2] * f[0] - right[0] * f[2],
                              right[0] * f[1] - right[1] * f[0]};
        const double lens_scaled = c.lens / 25.4;
        double seen_eye[3], seen_target[3], seen_up[3], above[3];
        map_point(view, c.eye, seen_eye);
        map_point(view, c.target, seen_target);
        // The eye maps to x = y = 0, so a point one unit above it shows the direction of up
        // directly. For a twist of 0.7 that is about (−0.644, 0.765).
        for (int i = 0; i < 3; ++i) above[i] = c.eye[i] + up[i];
        map_point(view, above, seen_up);
        EXPECT_NEAR(seen_eye[0], 0.0, 1e-9);
        EXPECT_NEAR(seen_eye[1], 0.0, 1e-9);
        // View z grows towards the eye, and the origin lies one scaled lens length in front of it.
        // With the eye 10 above the target and a lens of 50, the eye is at about 1.97 and the
        // target at about −8.03.
        EXPECT_NEAR(seen_eye[2], lens_scaled, 1e-9);
        EXPECT_NEAR(seen_target[0], 0.0, 1e-9);
        EXPECT_NEAR(seen_target[1], 0.0, 1e-9);
        EXPECT_NEAR(seen_target[2], lens_scaled - distance, 1e-9);
        EXPECT_NEAR(seen_up[0], -std::sin(c.twist), 1e-9) << "up, turned by the twist";
        EXPECT_NEAR(seen_up[1], std::cos(c.twist), 1e-9);
        EXPECT_NEAR(seen_up[2], lens_scaled, 1e-9);
        if (across < 1e-12) {  // looking straight down, the view's up is the world's Y
            const double y[3] = {0, 1, 0};
            double seen_y[3];
            map_point(view, y, seen_y);
            // Taking off the translation row leaves the turned direction alone. The straight-down
            // case has no twist, so world Y must stay exactly up.
            EXPECT_NEAR(seen_y[1] - view.matrix[3][1], 1.0, 1e-12);
            EXPECT_NEAR(seen_y[0] - view.matrix[3][0], 0.0, 1e-12);
        }
    }
}

// The view is 2.0 high and 1.3 × 2.0 = 2.6 wide. The window must contain it whole, so it grows in
// one direction when the device has another shape.
TEST_F(ViewTest, TheWindowFitsTheDevice) {
    RenderView view = camera({0, -10, 0}, {0, 0, 0}, false);
    view.view_size = 2.0;
    view.aspect = 1.3;
    view_fit_window(view, 1.0);  // the view fits the width
    EXPECT_DOUBLE_EQ(view.window_right - view.window_left, 2.6);
    EXPECT_DOUBLE_EQ(view.window_top - view.window_bottom, 2.6);
    // The device is wider than the view: the height of 2.0 stays and the width becomes 2 × 2.0.
    view_fit_window(view, 2.0);
    EXPECT_DOUBLE_EQ(view.window_right - view.window_left, 4.0);
    EXPECT_DOUBLE_EQ(view.window_top - view.window_bottom, 2.0);
    view_fit_window(view, 1.3);
    EXPECT_DOUBLE_EQ(view.window_right - view.window_left, 2.6);
    EXPECT_DOUBLE_EQ(view.window_top - view.window_bottom, 2.0);
    view.perspective = 1;
    view_fit_window(view, 1.5);
    // In perspective the window comes from the frame diagonal, by default 42, and not from
    // view_size. At an aspect of 1.5 half the height is 42 / (1.803 × 2) / 25.4, about 0.459.
    const double half = 42.0 / (std::sqrt(1.5 * 1.5 + 1.0) * 2.0) / 25.4;
    EXPECT_DOUBLE_EQ(view.window_top, half);
    EXPECT_DOUBLE_EQ(view.window_right, 1.5 * half);
}

TEST_F(ViewTest, DirectionAngles) {
    struct Case {
        double eye[3];
        double xy, elevation;
    };
    // The angles belong to the direction from the target to the eye. For (−1, −1, 0) the arc
    // tangent gives 45 and the left half adds 180, hence 225. Straight up there is no horizontal
    // part, and the angle is 270 by convention.
    const Case cases[] = {{{1, 0, 0}, 0.0, 0.0},    {{0, 1, 0}, 90.0, 0.0},
                          {{0, -1, 0}, 270.0, 0.0}, {{-1, -1, 0}, 225.0, 0.0},
                          {{0, 0, 1}, 270.0, 90.0}, {{1, 1, std::sqrt(2.0)}, 45.0, 45.0}};
    for (const Case& c : cases) {
        const RenderView view = camera({c.eye[0], c.eye[1], c.eye[2]}, {0, 0, 0}, false);
        EXPECT_NEAR(view.angle_xy, c.xy, 1e-9) << c.eye[0] << "," << c.eye[1];
        EXPECT_NEAR(view.angle_elevation, c.elevation, 1e-9);
    }
}

// The matrices of views set up from the drawing's view variables, checked by numpy.
TEST_F(ViewTest, MatricesOfTheViewVariablesAgreeWithNumpy) {
    struct Case {
        int mode;
        const char* target;
        const char* centre;
        const char* direction;
        double lens, twist;
    };
    // The same strings set the variables and go into the JSON, so the script works from the input
    // the program had.
    const Case cases[] = {
        {0, "(0 0 0)", "(5 4 0)", "(0 0 1)", 50.0, 0.0},
        {0, "(1 1 0)", "(3 -2 1)", "(1 1 1)", 50.0, 0.4},
        {1, "(2 3 1)", "(0 0 0)", "(-4 6 3)", 35.0, 0.0},
        {1, "(0 0 0)", "(0 0 0)", "(10 -2 5)", 120.0, -2.5},
        {1, "(1 2 3)", "(0 0 0)", "(0 0 8)", 0.0, 1.0},  // a lens of 0 renders as 50
    };
    std::ostringstream json;
    json << "[";
    for (const Case& c : cases) {
        set_variable("VIEWMODE", std::to_string(c.mode).c_str());
        set_variable("TARGET", c.target);
        set_variable("VIEWCTR", c.centre);
        set_variable("VIEWDIR", c.direction);
        // std::to_string rounds to six decimals; the JSON below is written with the same call, so
        // both sides compute with the same number.
        set_variable("LENSLENGTH", std::to_string(c.lens).c_str());
        set_variable("VIEWTWIST", std::to_string(c.twist).c_str());
        // Loading the scene carries the variables into render_view(), so they must be set before
        // this call.
        ASSERT_EQ(rset_load_scene(""), RTNORM);
        RenderView& view = render_view();
        ASSERT_EQ(view_setup(view), 1);
        // Turns a point such as "(2 3 1)" into the JSON array "[2, 3, 1]".
        const auto vector = [](const char* lisp) {
            std::string text = lisp;
            for (char& ch : text) {
                if (ch == '(' || ch == ')') ch = ' ';
            }
            std::istringstream in(text);
            double x, y, z;
            in >> x >> y >> z;
            std::ostringstream out;
            out.precision(17);
            out << "[" << x << ", " << y << ", " << z << "]";
            return out.str();
        };
        // 17 significant digits bring a double back unchanged, so the comparison is not blurred by
        // the text form.
        json.precision(17);
        // The address test is true for the first case, which gets no comma before it.
        json << (&c == cases ? "" : ",") << "{\"variables\": {\"VIEWMODE\": " << c.mode
             << ", \"TARGET\": " << vector(c.target) << ", \"VIEWCTR\": " << vector(c.centre)
             << ", \"VIEWDIR\": " << vector(c.direction)
             << ", \"LENSLENGTH\": " << std::to_string(c.lens)
             << ", \"VIEWTWIST\": " << std::to_string(c.twist) << "}, \"matrix\": [";
        for (int row = 0; row < 4; ++row) {
            json << (row ? "," : "") << "[";
            for (int column = 0; column < 4; ++column) {
                json << (column ? ", " : "") << view.matrix[row][column];
            }
            json << "]";
        }
        json << "]}";
        rset_free_tables();
    }
    json << "]\n";
    const std::string file = dir_.write("views.json", json.str());
    const auto result =
        quill::testing::run_command(std::string(PYTHON) + " '" + CHECK_SCRIPT + "' '" + file + "'");
    EXPECT_EQ(result.status, 0) << result.output;
    // The script counts the views it read, so this number must follow the length of the table
    // above.
    EXPECT_EQ(result.output, "5 views, 0 differ\n");
}

}  // namespace
