// The Phong rasteriser. Per triangle, the surface's world position, its normal and the view
// vector are affine functions of the screen offsets (u, v); the dot products and squared
// lengths the shading equation needs become 2.30 polynomial forms in (u, v), stepped pixel by
// pixel, and inverse lengths come from the inverse square root table. Only pixels that pass
// the depth test are shaded; after a hidden run the forms are set afresh.
#include <algorithm>
#include <cmath>

#include "render/pipeline/scan_raster.h"
#include "render/pipeline/scan_shading.h"
#include "render/pipeline/scan_triangle.h"

namespace scan {

namespace {

// A vector attribute as an affine function of the pixel offsets: origin + du u + dv v.
struct AffineVec {
    double origin[3], du[3], dv[3];
};

AffineVec constant_vec(Vec3 c) {
    return {{c.x, c.y, c.z}, {0, 0, 0}, {0, 0, 0}};
}

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::int32_t fix30(double value) {
    return fix_from_double(value * kFix30One);
}

// The form of the dot product of two affine vectors.
QuadForm dot_form(const AffineVec& p, const AffineVec& q) {
    return {fix30(dot3(p.du, q.du)),
            fix30(dot3(p.du, q.dv) + dot3(p.dv, q.du)),
            fix30(dot3(p.dv, q.dv)),
            fix30(dot3(p.origin, q.du) + dot3(p.du, q.origin)),
            fix30(dot3(p.origin, q.dv) + dot3(p.dv, q.origin)),
            fix30(dot3(p.origin, q.origin))};
}

// (point - p) * scale, for the affine position p.
AffineVec towards(Vec3 point, const AffineVec& p, double scale) {
    AffineVec r;
    const double c[3] = {point.x, point.y, point.z};
    for (int i = 0; i < 3; ++i) {
        r.origin[i] = (c[i] - p.origin[i]) * scale;
        r.du[i] = -p.du[i] * scale;
        r.dv[i] = -p.dv[i] * scale;
    }
    return r;
}

// The inverse length of a vector whose squared length is `squared` in 2.30: table index
// (squared + 0x8000) >> 16, capped at 16384.
float inv_length(std::int64_t squared) {
    constexpr std::int64_t kLast = kInvSqrtEntries - 1;
    if (squared <= 0) return inv_sqrt_table()[0];
    if (squared >= kLast << 16) return inv_sqrt_table()[kLast];
    return inv_sqrt_table()[(squared + 0x8000) >> 16];
}

float form_value(const FormWalk& walk) {
    return static_cast<float>(walk.value / kFix30One);
}

// The triangle's shared forms: |N|^2, |V|^2 and N . V.
enum SharedForm { kNormalSquared, kViewSquared, kNormalDotView, kSharedForms };
// A light's forms, in the order of PhongLightForms::walk.
enum LightForm { kNormalDotLight, kLightSquared, kLightDotView, kSpotDotLight, kLightForms };

struct PhongSpan {
    ScanContext* ctx;
    int variant;
    std::int64_t v;
    std::int64_t last_u;
    QuadForm shared[kSharedForms];
    FormWalk walk[kSharedForms];
    Vec3 ambient;

    const QuadForm& light_form(const PhongLightForms& f, int which) const {
        switch (which) {
            case kNormalDotLight:
                return f.normal_dot_light;
            case kLightSquared:
                return f.light_squared;
            case kLightDotView:
                return f.light_dot_view;
            default:
                return f.spot_dot_light;
        }
    }

    void start(std::int64_t, std::int64_t row) {
        v = row;
        last_u = INT64_MIN;
    }
    void next() {}

    // Moves every form to pixel u: one step from the pixel before, else afresh.
    void forms_at(std::int64_t u) {
        const bool step = last_u != INT64_MIN && u == last_u + 1;
        for (int i = 0; i < kSharedForms; ++i)
            step ? form_step(shared[i], walk[i]) : form_at(shared[i], u, v, walk[i]);
        for (int l = 0; l < ctx->table_count; ++l) {
            PhongLightForms& f = light_at(*ctx, l).phong;
            for (int i = 0; i < kLightForms; ++i)
                step ? form_step(light_form(f, i), f.walk[i])
                     : form_at(light_form(f, i), u, v, f.walk[i]);
        }
        last_u = u;
    }

    std::uint32_t shade(std::int64_t u) {
        forms_at(u);
        const ScanMaterial& m = ctx->material->values;
        const float k = ctx->material->sharpness;
        const float inv_n = inv_length(walk[kNormalSquared].value);
        const float inv_v = inv_length(walk[kViewSquared].value);
        const float nv2 = 2.0f * form_value(walk[kNormalDotView]) * inv_n * inv_v;
        Vec3 sum = ambient;
        for (int l = 0; l < ctx->table_count; ++l) {
            const LightEntry& light = light_at(*ctx, l);
            const PhongLightForms& f = light.phong;
            if (light.kind == SCAN_LIGHT_AMBIENT) continue;
            if (light.kind == SCAN_LIGHT_DISTANT && variant == 0) {
                sum = sum + Vec3{f.constant[0], f.constant[1], f.constant[2]};
                continue;
            }
            float inv_l = 1.0f, a = 1.0f;
            if (light.kind != SCAN_LIGHT_DISTANT) {
                inv_l = inv_length(f.walk[kLightSquared].value);
                const float inv_dist = inv_l / f.inv_scale;
                a = light.attenuation == 1   ? inv_dist
                    : light.attenuation == 2 ? inv_dist * inv_dist
                                             : 1.0f;
            }
            const float d = form_value(f.walk[kNormalDotLight]) * inv_n * inv_l;
            if (d <= 0.0f) continue;
            if (light.kind == SCAN_LIGHT_SPOT) {
                const float cone = form_value(f.walk[kSpotDotLight]) * inv_l;
                if (!(cone > light.cos_falloff)) continue;
                a *= spot_factor(light, cone);
            }
            Vec3 term = vec3(m.diffuse) * (d * a);
            const float s = nv2 * d - form_value(f.walk[kLightDotView]) * inv_l * inv_v;
            if (s > f.threshold) term = term + vec3(m.specular) * (highlight(k, s) * a);
            sum = sum +
                  Vec3{light.colour.x * term.x, light.colour.y * term.y, light.colour.z * term.z};
        }
        float c[3] = {sum.x, sum.y, sum.z};
        clamp_colour(c);
        return colour_word(byte_from_unit(c[0]), byte_from_unit(c[1]), byte_from_unit(c[2]));
    }
};

// The distance from `point` to the plane of the triangle: no point of it is nearer.
double plane_distance_to(Vec3 point, const Vec3 p[3]) {
    const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    const float len = length(n);
    if (len == 0.0f) return 0.0;
    return std::fabs(dot(point - p[0], n)) / len;
}

// The reflection cosine below which a light's highlight cannot reach one colour step.
float highlight_threshold(const LightEntry& light, const ScanStoredMaterial& m, const Vec3 p[3]) {
    const Vec3 c = light.colour;
    const float* ms = m.values.specular;
    double largest = std::max({c.x * ms[0], c.y * ms[1], c.z * ms[2]});
    if (light.kind != SCAN_LIGHT_DISTANT && light.attenuation != 0) {
        const double nearest = plane_distance_to(light.position, p);
        if (nearest <= 0.0) return 0.0f;
        largest /= light.attenuation == 1 ? nearest : nearest * nearest;
    }
    const double k = m.sharpness;
    return static_cast<float>((k + 1.0) / (k * largest + 1.0 / 256.0) / 256.0);
}

// The triangle's forms for every light, and the constant contributions of variant 0.
void light_forms(ScanContext& ctx, const AffineVec& position, const AffineVec& normal,
                 const AffineVec& view, const Vec3 corner[3], int variant) {
    const ScanStoredMaterial& m = *ctx.material;
    for (int l = 0; l < ctx.table_count; ++l) {
        LightEntry& light = light_at(ctx, l);
        PhongLightForms& f = light.phong;
        f = PhongLightForms{};
        if (light.kind == SCAN_LIGHT_AMBIENT) continue;
        f.threshold = highlight_threshold(light, m, corner);
        if (light.kind == SCAN_LIGHT_DISTANT && variant == 0) {
            const Vec3 c = light_contribution(light, m, corner[0], ctx.normal, ctx.view);
            f.constant[0] = c.x;
            f.constant[1] = c.y;
            f.constant[2] = c.z;
            continue;
        }
        AffineVec to_light = constant_vec(light.direction);
        f.inv_scale = 1.0f;
        if (light.kind != SCAN_LIGHT_DISTANT) {
            float farthest = 0.0f;
            for (int i = 0; i < 3; ++i)
                farthest = std::max(farthest, length(light.position - corner[i]));
            f.inv_scale = farthest > 0.0f ? farthest : 1.0f;
            to_light = towards(light.position, position, 1.0 / f.inv_scale);
            f.light_squared = dot_form(to_light, to_light);
            if (light.kind == SCAN_LIGHT_SPOT)
                f.spot_dot_light = dot_form(constant_vec(light.direction), to_light);
        }
        f.normal_dot_light = dot_form(normal, to_light);
        f.light_dot_view = dot_form(to_light, view);
    }
}

}  // namespace

void tri_phong(ScanContext& ctx, const ClipPolygon& polygon, const Vec3 positions[3],
               const Vec3 normals[3], int variant) {
    // Each clipped vertex's world position and normal, from its weights.
    float attribute[kClipVertices][6];
    for (int k = 0; k < polygon.count; ++k) {
        const float* w = polygon.vertex[k].weight;
        const Vec3 p = positions[0] * w[0] + positions[1] * w[1] + positions[2] * w[2];
        const Vec3 n = normals[0] * w[0] + normals[1] * w[1] + normals[2] * w[2];
        const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        std::copy(values, values + 6, attribute[k]);
    }
    Vec3 ambient{0, 0, 0};
    const float* ma = ctx.material->values.ambient;
    for (int l = 0; l < ctx.table_count; ++l) {
        const LightEntry& light = light_at(ctx, l);
        if (light.kind == SCAN_LIGHT_AMBIENT)
            ambient = ambient +
                      Vec3{light.colour.x * ma[0], light.colour.y * ma[1], light.colour.z * ma[2]};
    }
    for (int i = 2; i < polygon.count; ++i) {
        const float* attributes[3] = {attribute[0], attribute[i - 1], attribute[i]};
        ScreenVertex v[3];
        fan_triangle(polygon, i, attributes, v);
        TriangleSetup t;
        if (!triangle_setup(v, t)) continue;
        AffineVec position, normal = constant_vec(ctx.normal), view = constant_vec(ctx.view);
        Vec3 corner[3];
        for (int c = 0; c < 3; ++c) {
            const double a[3] = {v[0].attributes[c], v[1].attributes[c], v[2].attributes[c]};
            t.affine(a, position.origin[c], position.du[c], position.dv[c]);
            if (variant & kPhongNormals) {
                const double n[3] = {v[0].attributes[3 + c], v[1].attributes[3 + c],
                                     v[2].attributes[3 + c]};
                t.affine(n, normal.origin[c], normal.du[c], normal.dv[c]);
            }
        }
        for (int k = 0; k < 3; ++k)
            corner[k] = {v[k].attributes[0], v[k].attributes[1], v[k].attributes[2]};
        if (variant & kPhongView) {
            float farthest = 0.0f;
            for (const Vec3& p : corner) farthest = std::max(farthest, length(ctx.eye - p));
            view = towards(ctx.eye, position, farthest > 0.0f ? 1.0 / farthest : 1.0);
        }
        PhongSpan span{&ctx, variant, 0, INT64_MIN, {}, {}, ambient};
        span.shared[kNormalSquared] = dot_form(normal, normal);
        span.shared[kViewSquared] = dot_form(view, view);
        span.shared[kNormalDotView] = dot_form(normal, view);
        light_forms(ctx, position, normal, view, corner, variant);
        std::int64_t z, zdx, zdy;
        depth_setup(t, v, z, zdx, zdy);
        scan_triangle(ctx, t, z, zdx, zdy, span);
    }
}

}  // namespace scan
