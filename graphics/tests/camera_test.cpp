// The default camera, overridden cameras and their matrices, against values computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/camera.h"

namespace zt_test {
namespace {

TEST(Camera, DefaultAnswers) {
    const ZT_Camera camera;
    const ZT_Point3D position = camera->position();
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.z, -5.0f);
    EXPECT_EQ(camera->aspect_ratio(), 1.0f);
    EXPECT_EQ(camera->projection(), ZT_Camera_Data::PROJECTION_PERSPECTIVE);
    EXPECT_EQ(camera->stretched(), 0);
    const double expected = 2.0 * std::acos(2.0 / std::sqrt(29.0)) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(camera->angle_of_view(), expected, 0.01);
    EXPECT_NEAR(camera->angle_of_view(), 136.4, 0.05);

    const ZT_Matrix viewing = camera->viewing_matrix();
    EXPECT_EQ(viewing.flags(), 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(viewing.element(r, c), r == c ? 1.0f : 0.0f);
    }
    const ZT_Matrix projection = camera->projection_matrix();
    EXPECT_EQ(projection.element(2, 2), 0.2f);
    EXPECT_EQ(projection.element(2, 3), 0.2f);
    EXPECT_EQ(projection.element(0, 0), 1.0f);
}

TEST(Camera, CopyKeepsTheMembersWithAFreshSerial) {
    ZT_Camera_Data original;
    original.projection_kind = ZT_Camera_Data::PROJECTION_PARALLEL;
    original.stretched_field = 1;
    NEW_ZT_Counted* copy = original.copy();
    auto* camera = static_cast<ZT_Camera_Data*>(copy);
    EXPECT_EQ(camera->projection(), ZT_Camera_Data::PROJECTION_PARALLEL);
    EXPECT_EQ(camera->stretched(), 1);
    EXPECT_GT(camera->serial, original.serial);
    EXPECT_EQ(camera->refcount, 0);
    delete copy;
}

TEST(Camera, ParallelProjectionOfTheDefaultField) {
    auto* data = new ZT_Camera_Data;
    data->projection_kind = ZT_Camera_Data::PROJECTION_PARALLEL;
    const ZT_Camera camera(data);
    const ZT_Matrix projection = camera->projection_matrix();
    EXPECT_EQ(projection.flags(), ZT_MATRIX_SCALE | ZT_MATRIX_DEPTH);
    EXPECT_EQ(projection.element(2, 2), 0.2f);
    EXPECT_EQ(projection.element(2, 3), 0.0f);
}

// A camera looking along the axes it is given, from a target it is given.
class AxisCamera : public ZT_Camera_Data {
  public:
    AxisCamera(ZT_Vector3D h, ZT_Vector3D v, ZT_Vector3D a, ZT_Point3D t)
        : h_(h), v_(v), a_(a), t_(t) {}

    ZT_Vector3D horizontal_axis() const override { return h_; }
    ZT_Vector3D vertical_axis() const override { return v_; }
    ZT_Vector3D viewing_axis() const override { return a_; }
    ZT_Point3D target() const override { return t_; }
    ZT_Camera_Obliquity obliquity() const override { return {0.0f, 45.0f}; }

  private:
    ZT_Vector3D h_, v_, a_;
    ZT_Point3D t_;
};

TEST(Camera, PerpendicularAxesMapAPointOntoThem) {
    // Looking down -x with z up: h = (0, 1, 0), v = (0, 0, 1), a = (-1, 0, 0).
    const AxisCamera camera({0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {1, 2, 3});
    const ZT_Matrix view = camera.viewing_matrix();
    EXPECT_EQ(camera.position().x, 6.0f);  // target - 5 x axis
    const ZT_Point3D p(4.0f, 5.0f, 6.0f);
    ZT_Point3D q;
    view.transform(p, q, nullptr);
    // (p.h, p.v, p.a), then the target subtracted as it stands (the translation is appended
    // after the axes), then x += tan(45) z of the obliquity.
    const double h = 5 - 1, v = 6 - 2, a = -4 - 3;
    EXPECT_NEAR(q.x, h + a, 1e-4);
    EXPECT_NEAR(q.y, v, 1e-5);
    EXPECT_NEAR(q.z, a, 1e-5);
}

TEST(Camera, SkewAxesUseTheInverseAndDependentAxesTheIdentity) {
    const AxisCamera skew({1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 0});
    const ZT_Matrix view = skew.viewing_matrix();
    // The inverse of the axis rows [[1,0,0],[1,1,0],[0,0,1]]: a point (x, y, z) = u h + w v
    // comes back as its coordinates (u, w).
    ZT_Point3D q;
    view.transform(ZT_Point3D(3.0f, 2.0f, 0.0f), q, nullptr);  // 1 x h + 2 x v
    EXPECT_NEAR(q.x, 1.0, 1e-5);
    EXPECT_NEAR(q.y, 2.0, 1e-5);

    const AxisCamera flat({1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {0, 0, 0});
    const ZT_Matrix identity_view = flat.viewing_matrix();
    identity_view.transform(ZT_Point3D(3.0f, 2.0f, 1.0f), q, nullptr);
    EXPECT_NEAR(q.x, 3.0 + 1.0, 1e-5);  // identity, then x += tan(45) z
    EXPECT_EQ(q.y, 2.0f);
}

}  // namespace
}  // namespace zt_test
