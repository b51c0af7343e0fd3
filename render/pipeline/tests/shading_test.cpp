// The shading equation checked against a double-precision evaluation written here: every flat,
// smooth and Phong pixel of a lit triangle within one level per channel of the colour that
// the equation gives at that pixel, under parallel and perspective views and every light kind;
// and a Phong triangle partly hidden behind a nearer one shaded the same after the hidden run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/pipeline/tests/scan_harness.h"

namespace scan_test {
namespace {

using D3 = std::array<double, 3>;

D3 d3(const float v[3]) {
    return {v[0], v[1], v[2]};
}
D3 operator-(D3 a, D3 b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
D3 operator+(D3 a, D3 b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
D3 operator*(D3 a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
double dotd(D3 a, D3 b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
D3 crossd(D3 a, D3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
D3 unitd(D3 a) {
    return a * (1.0 / std::sqrt(dotd(a, a)));
}

constexpr double kShadingPi = 3.14159265358979323846;

double sharpness(const ScanMaterial& m) {
    return std::pow(10.0, 2.7 * m.roughness - 3.0);
}

// Phong shading skips a light's highlight below the reflection cosine at which it would reach
// one colour step: this is that cosine for a light over the triangle whose plane is `plane_dist`
// from the light.
double highlight_threshold(const ScanLight& light, const ScanMaterial& m, double plane_dist) {
    double largest = 0;
    for (int i = 0; i < 3; ++i)
        largest = std::max(largest, double{light.colour[i]} * light.intensity * m.specular[i]);
    if (light.kind != SCAN_LIGHT_DISTANT && light.attenuation != 0)
        largest /= light.attenuation == 1 ? plane_dist : plane_dist * plane_dist;
    const double k = sharpness(m);
    return (k + 1) / (k * largest + 1.0 / 256) / 256;
}

// The lighting model, evaluated in doubles; with `thresholds` (one per light) a highlight
// counts only above its light's threshold shifted by `margin`, as under Phong shading.
D3 expected_colour(const std::vector<ScanLight>& lights, const ScanMaterial& m, D3 p, D3 n, D3 v,
                   const std::vector<double>* thresholds = nullptr, double margin = 0) {
    const double k = sharpness(m);
    D3 q{0, 0, 0};
    for (std::size_t index = 0; index < lights.size(); ++index) {
        const ScanLight& light = lights[index];
        const D3 c = d3(light.colour) * light.intensity;
        if (light.kind == SCAN_LIGHT_AMBIENT) {
            for (int i = 0; i < 3; ++i) q[i] += c[i] * m.ambient[i];
            continue;
        }
        D3 l = d3(light.direction);
        double a = 1.0;
        if (light.kind != SCAN_LIGHT_DISTANT) {
            const D3 to = d3(light.position) - p;
            const double dist = std::sqrt(dotd(to, to));
            l = to * (1.0 / dist);
            a = light.attenuation == 1 ? 1 / dist : light.attenuation == 2 ? 1 / (dist * dist) : 1;
        }
        const double d = dotd(n, l);
        if (d <= 0) continue;
        if (light.kind == SCAN_LIGHT_SPOT) {
            const double cone = dotd(l, d3(light.direction));
            const double hot = std::cos(light.hotspot * kShadingPi / 360),
                         fall = std::cos(light.falloff * kShadingPi / 360);
            if (cone <= fall) continue;
            if (cone < hot) a *= (cone - fall) / (hot - fall);
        }
        const double s = 2 * dotd(n, v) * d - dotd(l, v);
        for (int i = 0; i < 3; ++i) {
            double term = m.diffuse[i] * d * a;
            if (s > (thresholds ? (*thresholds)[index] + margin : 0.0))
                term += m.specular[i] * k * s / (k - s + 1) * a;
            q[i] += c[i] * term;
        }
    }
    const double largest = std::max({q[0], q[1], q[2]});
    for (double& channel : q) {
        if (largest > 1) channel /= largest;
        channel = std::max(channel, 0.0);
    }
    return q;
}

// Where the view puts a world point on the screen (pixel units, row 0 at the top).
struct Projection {
    D3 eye, x, y, d;
    bool perspective;
    double hither, half, scale, cx, cy;

    explicit Projection(const Scene& s) {
        const ScanView& v = s.view;
        eye = d3(v.eye);
        d = unitd(d3(v.target) - eye);
        x = unitd(crossd(unitd(d3(v.up)), d));
        y = crossd(d, x);
        perspective = v.kind == 2;
        hither = v.hither;
        const double w = s.image.width, h = s.image.height;
        const double aspect = w / h * s.image.pixel_aspect,
                     t = std::tan(v.field_angle * kShadingPi / 360);
        const double ref =
            perspective ? v.hither : std::sqrt(dotd(d3(v.target) - eye, d3(v.target) - eye));
        half = aspect <= 1 ? ref / aspect * t : t * aspect * ref;
        scale = aspect <= 1 ? h / 2 : w / 2;
        cx = (w - 1) / 2;
        cy = (h - 1) / 2;
    }
    std::array<double, 2> operator()(D3 p) const {
        const D3 q = p - eye;
        const double f = perspective ? hither / dotd(q, d) : 1.0;
        return {dotd(q, x) * f / half * scale + cx, -dotd(q, y) * f / half * scale + cy};
    }
};

struct Triangle {
    float v[3][3];
    float n[3][3];
};

// Screen-space barycentric weights of pixel (px, py) in the projected triangle.
D3 weights_at(const std::array<double, 2> s[3], double px, double py) {
    const double det =
        (s[1][0] - s[0][0]) * (s[2][1] - s[0][1]) - (s[2][0] - s[0][0]) * (s[1][1] - s[0][1]);
    const double b1 =
        ((px - s[0][0]) * (s[2][1] - s[0][1]) - (s[2][0] - s[0][0]) * (py - s[0][1])) / det;
    const double b2 =
        ((s[1][0] - s[0][0]) * (py - s[0][1]) - (px - s[0][0]) * (s[1][1] - s[0][1])) / det;
    return {1 - b1 - b2, b1, b2};
}

// How near a light's highlight threshold a reflection cosine may fall either way.
constexpr double kThresholdBand = 0.005;

// The byte of a colour channel, as the core forms it.
int byte_of(double c) {
    return static_cast<int>(std::floor(std::clamp(c, 0.0, 1.0) * 255));
}

// The expected bytes of every covered pixel of `picture`, which shows `t` alone.
void expect_shaded(const Scene& s, const ScanMaterial& m, const Triangle& t,
                   const Picture& picture) {
    const Projection project(s);
    std::array<double, 2> screen[3];
    D3 p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = d3(t.v[k]);
        n[k] = d3(t.n[k]);
        screen[k] = project(p[k]);
    }
    const D3 face = unitd(crossd(p[1] - p[0], p[2] - p[1]));
    std::vector<double> thresholds;
    for (const ScanLight& light : s.lights)
        thresholds.push_back(
            highlight_threshold(light, m, std::fabs(dotd(d3(light.position) - p[0], face))));
    auto view_at = [&](D3 at) {
        return project.perspective ? unitd(project.eye - at) : project.d * -1.0;
    };
    D3 vertex_colour[3];
    for (int k = 0; k < 3; ++k)
        vertex_colour[k] = expected_colour(s.lights, m, p[k], n[k], view_at(p[k]));
    const D3 centroid = (p[0] + p[1] + p[2]) * (1.0 / 3);
    const D3 flat = expected_colour(s.lights, m, centroid, face, view_at(centroid));
    int checked = 0;
    for (int py = 0; py < picture.height; ++py)
        for (int px = 0; px < picture.width; ++px) {
            if (!(picture.at(px, py) >> 24)) continue;
            const D3 w = weights_at(screen, px, py);
            // Under Phong shading a reflection cosine right at a threshold may fall on either
            // side of it in floats: both outcomes are accepted there.
            D3 low, high;
            if (s.options.shading == 1) {
                low = high = flat;
            } else if (s.options.shading == 2) {
                low = high =
                    vertex_colour[0] * w[0] + vertex_colour[1] * w[1] + vertex_colour[2] * w[2];
            } else {
                const D3 at = p[0] * w[0] + p[1] * w[1] + p[2] * w[2];
                const D3 normal = unitd(n[0] * w[0] + n[1] * w[1] + n[2] * w[2]);
                low = expected_colour(s.lights, m, at, normal, view_at(at), &thresholds,
                                      kThresholdBand);
                high = expected_colour(s.lights, m, at, normal, view_at(at), &thresholds,
                                       -kThresholdBand);
            }
            const int got[3] = {picture.red(px, py), picture.green(px, py), picture.blue(px, py)};
            for (int c = 0; c < 3; ++c) {
                const int lo = std::min(byte_of(low[c]), byte_of(high[c]));
                const int hi = std::max(byte_of(low[c]), byte_of(high[c]));
                ASSERT_TRUE(got[c] >= lo - 1 && got[c] <= hi + 1)
                    << "pixel " << px << "," << py << " channel " << c << ": " << got[c] << " for "
                    << lo << ".." << hi;
            }
            ++checked;
        }
    EXPECT_GT(checked, 200);
}

const Triangle kTilted = {
    {{-1.2f, -1.0f, 0.3f}, {-0.2f, 1.3f, -0.2f}, {1.3f, -0.6f, 0.1f}},
    {{-0.38f, -0.21f, -0.90f}, {0.0f, 0.42f, -0.91f}, {0.41f, -0.17f, -0.90f}}};

ScanMaterial shaded_material() {
    ScanMaterial m{{0.3f, 0.25f, 0.2f}, {0.6f, 0.5f, 0.4f}, {0.4f, 0.4f, 0.4f}, 0.4f};
    return m;
}

std::vector<std::vector<ScanLight>> light_sets() {
    return {
        {ambient(1, 1, 1, 0.1f), distant(-0.4f, 0.5f, -0.768f, 0.9f)},
        {ambient(1, 1, 1, 0.1f), point_light(1.5f, 1.0f, -3.0f, 1, 2.5f)},
        {ambient(1, 1, 1, 0.1f), spot(0.2f, 0.1f, -4.0f, 0, 0, -1, 20, 45, 0.9f)},
        {point_light(-2.0f, 1.5f, -2.5f, 2, 6.0f), distant(0.5f, 0.3f, -0.812f, 0.4f),
         point_light(2.0f, -1.0f, -3.0f, 0, 0.3f)},
    };
}

TEST(ScanShading, PixelsMatchTheEquationInDoubles) {
    const ScanView views[] = {parallel_view(0, 0, -6, 50), perspective_view(0, 0, -5, 45, 1, 20)};
    for (const ScanView& view : views)
        for (const std::vector<ScanLight>& lights : light_sets())
            for (int shading = 1; shading <= 3; ++shading) {
                SCOPED_TRACE(::testing::Message() << "view " << view.kind << ", " << lights.size()
                                                  << " lights, shading " << shading);
                Scene s = scene(64, 56, view, shading);
                s.lights = lights;
                const Picture picture = render(s, shaded_material(), [](ScanMaterialHandle h) {
                    const ScanPrimitive p = triangle_normals(h, kTilted.v, kTilted.n);
                    ASSERT_EQ(scan_polygon(&p), 0);
                });
                expect_shaded(s, shaded_material(), kTilted, picture);
            }
}

TEST(ScanShading, PhongPixelsAfterAHiddenRunAreShadedAsWithoutIt) {
    for (const ScanView& view :
         {parallel_view(0, 0, -6, 50), perspective_view(0, 0, -5, 45, 1, 20)}) {
        SCOPED_TRACE(view.kind);
        Scene s = scene(64, 56, view, 3);
        s.lights = light_sets()[3];
        const auto draw_tilted = [](ScanMaterialHandle h) {
            const ScanPrimitive p = triangle_normals(h, kTilted.v, kTilted.n);
            ASSERT_EQ(scan_polygon(&p), 0);
        };
        // A narrow upright bar nearer the eye that hides the middle of the triangle's rows.
        const float bar[4][3] = {
            {-0.15f, -2, -1}, {-0.15f, 2, -1}, {0.15f, 2, -1}, {0.15f, -2, -1}};
        const auto draw_bar = [&](ScanMaterialHandle h) {
            const ScanPrimitive p = quad(h, bar);
            ASSERT_EQ(scan_polygon(&p), 0);
        };
        const Picture alone = render(s, shaded_material(), draw_tilted);
        const Picture hidden_bar = render(s, material(0), draw_bar);
        const Picture both = render(s, shaded_material(), [&](ScanMaterialHandle h) {
            const ScanMaterial black = material(0);
            draw_bar(scan_add_material(&black));
            draw_tilted(h);
        });
        int after_hidden = 0;
        for (int y = 0; y < s.image.height; ++y)
            for (int x = 0; x < s.image.width; ++x) {
                if (hidden_bar.at(x, y) >> 24) continue;
                ASSERT_EQ(both.at(x, y), alone.at(x, y)) << x << "," << y;
                after_hidden += x > 0 && (hidden_bar.at(x - 1, y) >> 24) && (alone.at(x, y) >> 24);
            }
        EXPECT_GT(after_hidden, 10);
        expect_shaded(s, shaded_material(), kTilted, alone);
    }
}

}  // namespace
}  // namespace scan_test
