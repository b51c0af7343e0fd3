// The geometry utilities against computations of the test's own: rotation by Rodrigues'
// formula, arcs from the sagitta of the bulge, frames and planes by their defining properties;
// polyline segments, radii and picked geometry against a small drawing played by the host.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "hostlink/apu.h"
#include "hostlink/qlk_area.h"
#include "standins/host/link/tests/in_process_host.h"

namespace {

using std::numbers::pi;

// The three doubles lie one after another, so &v.x serves as the double[3] the apu functions take.
// The drawing tests reuse the type for {x, y, bulge} and for a block's three axis scales.
struct Vec {
    double x, y, z;
};

Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec add(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec scale(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The order of the operands sets the handedness the tests rely on: (1,0,0) x (0,1,0) gives
// (0,0,1), and swapping the operands turns the sign.
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double norm(Vec a) {
    return std::sqrt(dot(a, a));
}

// Rodrigues' rotation of p about the axis through a along b - a (right-hand rule).
Vec rodrigues(Vec p, double angle, Vec a, Vec b) {
    // a and b must differ, since the unit axis divides by their distance. Swapping them reverses k
    // and with it the sense of the turn.
    const Vec k = scale(sub(b, a), 1.0 / norm(sub(b, a)));
    const Vec v = sub(p, a);
    // For p = (1,0,0) turned by pi/2 about +Z, the cosine term vanishes, k x v is (0,1,0) and k.v
    // is 0, so the result is (0,1,0). The last term keeps the part of v that lies along the axis.
    const Vec turned = add(add(scale(v, std::cos(angle)), scale(cross(k, v), std::sin(angle))),
                           scale(k, dot(k, v) * (1.0 - std::cos(angle))));
    // The turn was made relative to a, so a is added back; an axis that misses the origin depends
    // on this.
    return add(a, turned);
}

// The tolerance is absolute and holds for each coordinate alone, and got must point at three
// readable doubles.
void expect_near(const double* got, Vec want, double tolerance = 1e-9) {
    EXPECT_NEAR(got[0], want.x, tolerance);
    EXPECT_NEAR(got[1], want.y, tolerance);
    EXPECT_NEAR(got[2], want.z, tolerance);
}

TEST(Geometry, Collinearity) {
    struct Case {
        Vec a, b, c;
        bool collinear;
    };
    // The first two rows lie on either side of the limit. With c = (2, 0, 0.01) the cosine between
    // b - a and c - a is 2 / sqrt(4.0001), about 0.9999875, which falls short of 0.99999; with
    // 0.00001 it differs from 1 by about 1e-11.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.00001}, true},  // cosine above 0.99999
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0.01}, false},   {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {{1, 1, 1}, {1, 1, 1}, {5, 2, 0}, true},     // b - a too short
        {{0, 0, 0}, {1, 1, 1}, {-2, -2, -2}, true},  // opposite directions
    };
    for (const Case& c : cases) {
        EXPECT_EQ(apu_collinear(&c.a.x, &c.b.x, &c.c.x), c.collinear)
            << c.c.x << " " << c.c.y << " " << c.c.z;
    }
}

TEST(Geometry, ArbitraryAxisFramesAreRightHandedAndUseTheNamedWorldAxis) {
    struct Case {
        Vec normal;
        Vec world_axis;  // the X axis is perpendicular to it
    };
    // The first two normals straddle the switch of axis: a tilt of 0.01 in both x and y still
    // takes world Y, while 0.02 in x alone takes world Z. A normal pointing straight down takes
    // world Y as well.
    const Case cases[] = {
        {{0.01, 0.01, 1}, {0, 1, 0}},
        {{0.02, 0, 1}, {0, 0, 1}},
        {{0, 0, -1}, {0, 1, 0}},
        {{1, 2, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        double frame[4][3];
        apu_arbitrary_axis(&c.normal.x, frame);
        const Vec x{frame[0][0], frame[0][1], frame[0][2]};
        const Vec y{frame[1][0], frame[1][1], frame[1][2]};
        const Vec n{frame[2][0], frame[2][1], frame[2][2]};
        // Being perpendicular to the named axis is what tells the two choices apart; the unit
        // length and handedness checks below would pass for either one.
        EXPECT_NEAR(dot(x, c.world_axis), 0.0, 1e-12);
        EXPECT_NEAR(norm(x), 1.0, 1e-12);
        EXPECT_NEAR(norm(y), 1.0, 1e-12);
        // The normals in the table are not all of unit length, (1,2,3) for one, so the third row
        // has to be the normalized normal and not a copy of the input.
        expect_near(&n.x, scale(c.normal, 1.0 / norm(c.normal)));
        // x and y are already known to be unit vectors, so a cross product equal to the unit
        // normal proves two things at once: that they are perpendicular, and that the frame is
        // right-handed.
        const Vec z = cross(x, y);
        expect_near(&z.x, n);
        // The fourth row is the translation, and an arbitrary axis frame has none.
        EXPECT_EQ(frame[3][0] + frame[3][1] + frame[3][2], 0.0);
    }
    // The Z point lies 2 units above the origin, yet both resulting points are expected 1 unit
    // away, so the distance to the Z point must not leak into the axes.
    const double origin[3] = {1, 1, 1};
    const double z_point[3] = {1, 1, 3};
    double x_point[3];
    double plane_point[3];
    apu_ucs_from_z(origin, z_point, x_point, plane_point);
    expect_near(x_point, {2, 1, 1});  // (0,1,0) x (0,0,1) = (1,0,0)
    // Y is Z x X = (0,0,1) x (1,0,0) = (0,1,0), which added to the origin (1,1,1) gives (1,2,1).
    expect_near(plane_point, {1, 2, 1});
}

TEST(Geometry, RotationAboutAnAxisMatchesRodrigues) {
    struct Case {
        Vec point;
        double angle;
        Vec a, b;
    };
    // The second row is the first with a and b exchanged, so its point must land on (0,-1,0)
    // instead of (0,1,0). No point in the table lies on its axis, because the angle read back
    // below needs a direction.
    const Case cases[] = {
        {{1, 0, 0}, pi / 2, {0, 0, 0}, {0, 0, 1}},
        {{1, 0, 0}, pi / 2, {0, 0, 1}, {0, 0, 0}},  // the axis turned round
        {{3, -1, 2}, 0.7, {1, 1, 1}, {2, 3, 4}},
        {{0, 5, 0}, -2.5, {0, 0, 0}, {1, 0, 0}},
        {{2, 2, 7}, 4.0, {1, 0, 0}, {1, 0, 5}},  // vertical through another point
    };
    for (const Case& c : cases) {
        // The rotation overwrites its argument, so it works on a copy and c.point stays available
        // as the position before the turn.
        double point[3] = {c.point.x, c.point.y, c.point.z};
        ASSERT_EQ(apu_rotate_point(point, c.angle, &c.a.x, &c.b.x), RTNORM);
        expect_near(point, rodrigues(c.point, c.angle, c.a, c.b));
        // The angle back from the rotation: the direction of the point before and after.
        const double before[3] = {c.point.x, c.point.y, c.point.z};
        // The measured angle comes back within one full turn from 0, so the given one is
        // normalized first: -2.5 becomes 2 pi - 2.5, about 3.783, while 4.0 stays as it is.
        EXPECT_NEAR(apu_rotation_angle(&c.a.x, &c.b.x, before, point), apu_angle_normalize(c.angle),
                    1e-9);
    }
    double on_axis[3] = {0, 0, 5};
    const double a[3] = {0, 0, 0};
    const double b[3] = {0, 0, 1};
    // A point on the axis has no direction to turn. The call reports RTREJECT and must leave the
    // coordinates untouched.
    EXPECT_EQ(apu_rotate_point(on_axis, 1.0, a, b), RTREJECT);
    expect_near(on_axis, {0, 0, 5});
    const double c[3] = {1, 0, 0};
    const double d[3] = {0, -1, 0};
    // Seen from +Z, the way from +X to -Y is three quarters of a turn counterclockwise, so the
    // answer is 3 pi / 2 and not -pi / 2.
    EXPECT_NEAR(apu_rotation_angle(a, b, c, d), 3 * pi / 2, 1e-12);
    // With one of the points on the axis no angle is defined, and the result is exactly 0.
    EXPECT_EQ(apu_rotation_angle(a, b, on_axis, d), 0.0);
}

TEST(Geometry, AnglesScalesAndPlanes) {
    // One full turn is added here, -pi/2 + 2 pi, and two are taken off in the next check, 5 pi - 4
    // pi.
    EXPECT_NEAR(apu_angle_normalize(-pi / 2), 3 * pi / 2, 1e-12);
    EXPECT_NEAR(apu_angle_normalize(5 * pi), pi, 1e-12);

    struct ScaleCase {
        Vec sx, sy, sz;
        double scale;
    };
    // A result of -1 stands for no uniform scale, both when the axes differ in length and when
    // they have none. In the third row the axes are turned about Z but each is 3 long, so lengths
    // count and not the diagonal.
    const ScaleCase scales[] = {
        {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, 2.0},
        {{2, 0, 0}, {0, 2, 0}, {0, 0, 3}, -1.0},
        {{0, 3, 0}, {-3, 0, 0}, {0, 0, 3}, 3.0},  // rotated
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, -1.0},
    };
    for (const ScaleCase& s : scales) {
        // Each of the first three rows is the image of an axis. The translation (5, 6, 7) is there
        // to show that it has no influence on the scale.
        const double matrix[4][3] = {{s.sx.x, s.sx.y, s.sx.z},
                                     {s.sy.x, s.sy.y, s.sy.z},
                                     {s.sz.x, s.sz.y, s.sz.z},
                                     {5, 6, 7}};
        EXPECT_NEAR(apu_uniform_scale(matrix), s.scale, 1e-12);
    }

    const Vec p[3] = {{1, 0, 2}, {0, 3, 1}, {4, 4, 4}};
    double normal[3];
    double offset = 0;
    // A first argument of 1 means a plane through three points; 0, used further down, means a
    // plane through the first point with its normal towards the second.
    ASSERT_EQ(apu_plane(1, &p[0].x, &p[1].x, &p[2].x, normal, &offset), RTNORM);
    const Vec n{normal[0], normal[1], normal[2]};
    EXPECT_NEAR(norm(n), 1.0, 1e-12);
    // The offset is signed so that n.q + offset is 0 on the plane. Before normalizing, the normal
    // is parallel to (10,-1,-13), whose dot product with each of the three points is -16.
    for (const Vec& q : p) EXPECT_NEAR(dot(n, q) + offset, 0.0, 1e-12);
    const Vec line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Three points on one line fix no plane, so the call fails instead of returning a normal of no
    // length.
    EXPECT_EQ(apu_plane(1, &line[0].x, &line[1].x, &line[2].x, normal, &offset), RTFAULT);
    ASSERT_EQ(apu_plane(0, &p[0].x, &p[1].x, nullptr, normal, &offset), RTNORM);
    // p[1] - p[0] is (-1,3,-1) with length sqrt(11); its unit vector dotted with p[0] is -3 /
    // sqrt(11), which makes the offset about 0.905.
    expect_near(normal, scale(sub(p[1], p[0]), 1.0 / norm(sub(p[1], p[0]))));
    EXPECT_NEAR(offset, -dot({normal[0], normal[1], normal[2]}, p[0]), 1e-12);

    const double matrix[4][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 0, 0}};
    const double point[3] = {1, 2, 3};
    double moved[3];
    // Points multiply as row vectors: 1 * (0,1,0) + 2 * (-1,0,0) + 3 * (0,0,1) + (10,0,0) =
    // (8,1,3). A transposed matrix would give (12,-1,3), so the case settles the convention.
    apu_transform_point(matrix, point, moved);
    expect_near(moved, {8, 1, 3});
}

}  // namespace

namespace drawing {

using quillhost::HostList;
using quillhost::HostReply;
using quillhost::HostRequest;
using quillhost::HostValue;

// The group builders fill just the member that fits the code's kind of value, and the rest stays
// as make_group leaves it.
HostValue group_text(int code, const char* text) {
    HostValue value = HostValue::make_group(code);
    value.text = text;
    return value;
}
HostValue group_point(int code, double x, double y, double z) {
    HostValue value = HostValue::make_group(code);
    value.point = {x, y, z};
    return value;
}
HostValue group_real(int code, double real) {
    HostValue value = HostValue::make_group(code);
    value.real = real;
    return value;
}
HostValue group_short(int code, int integer) {
    HostValue value = HostValue::make_group(code);
    value.integer = integer;
    return value;
}
HostValue group_name(int code, std::int32_t name) {
    HostValue value = HostValue::make_group(code);
    value.name = {name, 0};
    return value;
}

// A drawing of entities named {1, 0}, {2, 0} ... in order, walked (30) and read (28) through the
// host; transformations (54) are the identity, picks (65) come from a queue.
class DrawingTest : public quillhost::testing::InProcessLinkTest {
  protected:
    void SetUp() override {
        InProcessLinkTest::SetUp();
        // Entity n is stored at index n - 1, so the name in the request is already the index of
        // the next entity. With three entities, {1, 0} gives {2, 0}, and a request without an
        // entity starts the walk at {1, 0}.
        session_.set_answer(30, [this](const HostRequest& request) {
            const std::int32_t name = qlk::slot_type(request.area, 0) == qlk::kSlotEntity
                                          ? qlk::load_i32(request.area, qlk::value_offset(0))
                                          : 0;
            if (name < 0 || name >= static_cast<std::int32_t>(entities_.size())) {
                // After the last entity the reply has status 4 but no values, which ends a walk.
                return HostReply{4, {}};
            }
            return HostReply{4, {HostValue::make_name(RV_ENTITY, name + 1, 0)}};
        });
        session_.set_answer(28, [this](const HostRequest& request) {
            const std::int32_t name = request.values.at(0).name[0];
            HostList data = {HostValue::make_name(RV_ENTITY, name, 0)};
            // at() throws for a name outside the drawing, so a wrong name stops the test instead
            // of reading other memory.
            const HostList& groups = entities_.at(static_cast<std::size_t>(name - 1));
            data.insert(data.end(), groups.begin(), groups.end());
            return HostReply{4, data};
        });
        session_.set_answer(54, [](const HostRequest& request) {
            double p[3];
            for (int k = 0; k < 3; ++k) {
                p[k] = qlk::load_real(request.area, qlk::value_offset(0) + 8 * k);
            }
            return HostReply{4, {HostValue::make_point(p[0], p[1], p[2])}};
        });
        session_.set_answer(65, [this](const HostRequest&) {
            // An empty queue replies 13 without values, which the radius test below expects to see
            // as RTCANCEL.
            if (picks_.empty()) return HostReply{13, {}};
            HostReply reply = picks_.front();
            picks_.erase(picks_.begin());
            return reply;
        });
        start_link();
    }

    // Adds an entity; its name.
    std::int32_t add_entity(HostList groups) {
        // The size after the insertion is the new entity's name, because names count from 1.
        entities_.push_back(std::move(groups));
        return static_cast<std::int32_t>(entities_.size());
    }

    // A polyline with `flags` and vertices {x, y, bulge}; the names of its vertices.
    std::vector<std::int32_t> polyline(int flags, const std::vector<Vec>& vertices) {
        // Header, vertices and SEQEND must be added without anything in between, since the walk
        // simply follows the order of insertion. The z of each Vec goes into group 42 as the
        // bulge, and the vertex itself lies at height 0.
        const std::int32_t owner = add_entity({group_text(0, "POLYLINE"), group_short(70, flags)});
        std::vector<std::int32_t> names;
        for (const Vec& v : vertices) {
            names.push_back(add_entity(
                {group_text(0, "VERTEX"), group_point(10, v.x, v.y, 0), group_real(42, v.z)}));
        }
        // The -2 group names the header, so the polyline's flags can be reached from the end of
        // its vertices.
        add_entity({group_text(0, "SEQEND"), group_name(-2, owner)});
        return names;
    }

    // Queues a pick of `entity`, inside a block with the axis `scales` when given.
    void pick(std::int32_t entity, const Vec* scales = nullptr) {
        // The order of the values matters: entity, pick point, then for a block its three axes,
        // its origin and the name of the insert. Name 99 has no entry in entities_, so reading its
        // data would throw.
        HostList values = {HostValue::make_name(RV_ENTITY, entity, 0),
                           HostValue::make_point(0, 0, 0)};
        if (scales != nullptr) {
            values.push_back(HostValue::make_point(scales->x, 0, 0));
            values.push_back(HostValue::make_point(0, scales->y, 0));
            values.push_back(HostValue::make_point(0, 0, scales->z));
            values.push_back(HostValue::make_point(0, 0, 0));
            values.push_back(HostValue::make_name(RV_ENTITY, 99, 0));
        }
        picks_.push_back({4, values});
    }

    QelItem* data(std::int32_t entity) {
        const std::int32_t name[2] = {entity, 0};
        // The list returned belongs to the caller, who gives it back with qel_freelist.
        return qel_entget(name);
    }

    std::vector<HostList> entities_;
    std::vector<HostReply> picks_;
};

// The arc of bulge b from s to e by its sagitta: the arc's middle lies b c / 2 to the right of
// the chord (a positive bulge turns counterclockwise), r = ((c / 2)^2 + h^2) / 2h.
void expected_arc(Vec s, Vec e, double bulge, Vec& center, double& radius) {
    // For (2,0) to (2,2) with bulge 0.5: c = 2, right = (1,0), h = 0.5 and r = 1.25 / 1, so the
    // center is (2,1) + (0.5 - 1.25) * (1,0) = (1.25,1). A negative bulge makes h and the quotient
    // negative, which moves the center to the other side; fabs affects the radius alone. A bulge
    // of 0 would divide by zero.
    const Vec chord = sub(e, s);
    const double c = norm(chord);
    const Vec right{chord.y / c, -chord.x / c, 0};
    const double h = bulge * c / 2;
    radius = std::fabs(((c / 2) * (c / 2) + h * h) / (2 * h));
    const Vec middle = scale(add(s, e), 0.5);
    center = add(middle, scale(right, h - ((c / 2) * (c / 2) + h * h) / (2 * h)));
}

TEST_F(DrawingTest, VertexSegmentsWithBulgesCloseToTheFirstVertex) {
    const std::vector<Vec> corners = {{0, 0, 1}, {2, 0, 0.5}, {2, 2, -0.3}, {0, 2, 0.00000005}};
    const std::vector<std::int32_t> vertices = polyline(1, corners);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        const std::int32_t name[2] = {vertices[i], 0};
        QelItem* list = data(vertices[i]);
        // The radius starts at -1, a value no result has, so a straight segment that left it unset
        // would fail the comparison with 0.
        double start[3], end[3], center[3], normal[3], radius = -1;
        ASSERT_EQ(apu_vertex_segment(name, list, start, end, center, &radius, normal), RTNORM);
        qel_freelist(list);
        const Vec s{corners[i].x, corners[i].y, 0};
        // The modulo joins the last corner to the first: segment 3 runs from (0,2) back to (0,0).
        const Vec& next = corners[(i + 1) % corners.size()];
        const Vec e{next.x, next.y, 0};
        expect_near(start, s);
        expect_near(end, e);
        expect_near(normal, {0, 0, 0});
        // The last bulge, 5e-8, counts as straight: radius exactly 0 and the midpoint of the chord
        // as center, here (0,1,0). The sagitta formula is skipped because its divisor would be
        // nearly zero.
        if (std::fabs(corners[i].z) < 1e-7) {
            EXPECT_EQ(radius, 0.0);
            expect_near(center, scale(add(s, e), 0.5));
            continue;
        }
        Vec want_center;
        double want_radius = 0;
        expected_arc(s, e, corners[i].z, want_center, want_radius);
        EXPECT_NEAR(radius, want_radius, 1e-12);
        expect_near(center, want_center);
    }
    const std::vector<std::int32_t> spatial = polyline(8, {{0, 0, 1}, {1, 0, 0}});
    const std::int32_t name[2] = {spatial[0], 0};
    QelItem* list = data(spatial[0]);
    double start[3], end[3], center[3], normal[3], radius;
    // Flag 8 marks a 3D polyline, and its vertices are rejected even though the first one carries
    // a bulge of 1.
    EXPECT_EQ(apu_vertex_segment(name, list, start, end, center, &radius, normal), RTREJECT);
    qel_freelist(list);
}

TEST_F(DrawingTest, RadiusPicksScaleByTheBlockAndPickAgainOnRefusals) {
    const std::int32_t circle =
        add_entity({group_text(0, "CIRCLE"), group_point(10, 1, 1, 0), group_real(40, 2)});
    const std::int32_t line =
        add_entity({group_text(0, "LINE"), group_point(10, 0, 0, 0), group_point(11, 1, 0, 0)});
    const std::vector<std::int32_t> vertices = polyline(0, {{0, 0, 0}, {4, 0, 1}});
    const Vec uniform{3, 3, 3};
    const Vec flat{3, 3, 1};
    // All four picks are consumed by the single call below. The first three are refused with a
    // message and asked again; the last has radius 2 in a block scaled by 3, which gives 6.
    pick(circle, &flat);     // 36:10
    pick(line);              // 36:11
    pick(vertices[0]);       // straight: 36:13
    pick(circle, &uniform);  // 6
    double radius = 0;
    ASSERT_EQ(apu_pick_radius("Radius: ", &radius), RTNORM);
    EXPECT_DOUBLE_EQ(radius, 6.0);
    EXPECT_TRUE(printed("not scaled uniformly"));
    EXPECT_TRUE(printed("not a circle, arc or polyline"));
    EXPECT_TRUE(printed("segment is straight"));
    pick(vertices[1]);  // the closing arc of bulge 1 on a chord of 4
    // The segment of the last vertex runs to the first one although the header's flag is 0. With c
    // = 4 and h = 2 the radius is (4 + 4) / 4 = 2.
    ASSERT_EQ(apu_pick_radius("Radius: ", &radius), RTNORM);
    EXPECT_DOUBLE_EQ(radius, 2.0);
    EXPECT_EQ(apu_pick_radius("Radius: ", &radius), RTCANCEL);  // no pick left: cancelled
}

TEST_F(DrawingTest, PickedGeometryGivesFourPointsByKind) {
    const std::int32_t arc =
        add_entity({group_text(0, "ARC"), group_point(10, 5, 5, 0), group_real(40, 1)});
    const std::int32_t line =
        add_entity({group_text(0, "LINE"), group_point(10, 1, 2, 3), group_point(11, 4, 6, 3)});
    const std::int32_t point_entity =
        add_entity({group_text(0, "POINT"), group_point(10, 0, 0, 0)});
    double p1[3], p2[3], p3[3], p4[3];
    pick(point_entity);  // 36:4
    pick(line);
    // The second argument decides whether lines are accepted: with 1 the line is taken, with 0 in
    // the next call it is refused and the arc behind it in the queue is used.
    ASSERT_EQ(apu_pick_geometry(nullptr, 1, p1, p2, p3, p4), RTNORM);
    expect_near(p1, {1, 2, 3});
    // For a line the start appears both as p1 and as p3, and p4 is the end.
    expect_near(p3, {1, 2, 3});
    expect_near(p4, {4, 6, 3});
    EXPECT_TRUE(printed("not a line, circle, arc or polyline"));
    pick(line);  // lines not allowed: 36:4
    pick(arc);
    ASSERT_EQ(apu_pick_geometry(nullptr, 0, p1, p2, p3, p4), RTNORM);
    // For an arc p1 is the center, p2 and p3 lie at the radius along X and Y, and p4 lies off the
    // plane along Z. With a radius of 1 each is one unit from (5,5,0).
    expect_near(p1, {5, 5, 0});
    expect_near(p2, {6, 5, 0});
    expect_near(p3, {5, 6, 0});
    expect_near(p4, {5, 5, 1});
}

}  // namespace drawing
