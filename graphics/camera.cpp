// The default camera and its matrices.
#include "graphics/camera.h"

#include <cstdlib>
#include <new>

#include "graphics/trig.h"

// Being noexcept, a null return here makes the whole new expression yield null without running the
// constructor, which is how copy() can report a failed allocation.
void* NEW_ZT_Object::operator new(std::size_t size) noexcept {
    return ZD_Allocate(size);
}

void NEW_ZT_Object::operator delete(void* pointer) noexcept {
    std::free(pointer);
}

ZT_Camera_Data::ZT_Camera_Data(const ZT_Camera_Data& other)
    : NEW_ZT_Counted(other),
      stretched_field(other.stretched_field),
      projection_kind(other.projection_kind) {}

// A derived camera must override this too: cloned through this version, it would become a plain
// ZT_Camera_Data and lose its overrides.
NEW_ZT_Counted* ZT_Camera_Data::copy() const {
    return new ZT_Camera_Data(*this);
}

// The viewing axis points from the eye to the target and must have unit length for d to be the
// true distance. Target (0, 0, 10), axis (0, 0, 1) and distance 5 give (0, 0, 5).
ZT_Point3D ZT_Camera_Data::position() const {
    const ZT_Point3D t = target();
    const ZT_Vector3D a = viewing_axis();
    const float d = distance();
    return ZT_Point3D(t.x - d * a.x, t.y - d * a.y, t.z - d * a.z);
}

float ZT_Camera_Data::angle_of_view() const {
    const float h = field_of_view().height;
    const float d = distance();
    return 2.0f * ZD_ACos(h / ZD_Sqrt(d * d + h * h));
}

float ZT_Camera_Data::aspect_ratio() const {
    const ZT_Camera_Field field = field_of_view();
    return field.height / field.width;
}

namespace {

float dot_product(const ZT_Vector3D& a, const ZT_Vector3D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

ZT_Matrix ZT_Camera_Data::viewing_matrix() const {
    ZT_Matrix view;
    const ZT_Vector3D h = horizontal_axis(), v = vertical_axis(), a = viewing_axis();
    // The comparison is exact, so axes that are perpendicular only up to rounding take the inverse
    // below. For perpendicular unit axes the inverse is the transpose, which the first branch
    // writes directly.
    if (dot_product(h, v) == 0.0f && dot_product(h, a) == 0.0f && dot_product(v, a) == 0.0f) {
        // p maps to (p.h, p.v, p.a).
        view.basis_x(ZT_Vector3D(h.x, v.x, a.x));
        view.basis_y(ZT_Vector3D(h.y, v.y, a.y));
        view.basis_z(ZT_Vector3D(h.z, v.z, a.z));
    } else {
        ZT_Matrix axes;
        axes.basis_x(h);
        axes.basis_y(v);
        axes.basis_z(a);
        if (axes.inverse(view) == 0) view.reset();
    }
    const ZT_Point3D t = target();
    view.translate(-t.x, -t.y, -t.z);
    const ZT_Camera_Obliquity oblique = obliquity();
    view.shear_z(oblique.first, oblique.second);
    return view;
}

ZT_Matrix ZT_Camera_Data::projection_matrix() const {
    ZT_Matrix projection_matrix;
    const ZT_Camera_Field field = field_of_view();
    if (projection() == PROJECTION_PERSPECTIVE) {
        projection_matrix.perspective_projection(field.width, field.height, distance());
    } else {
        projection_matrix.parallel_projection(field.width, field.height, distance());
    }
    return projection_matrix;
}

ZT_Camera::ZT_Camera() : data_(new ZT_Camera_Data) {}

ZT_Camera::ZT_Camera(ZT_Camera_Data* camera) : data_(camera) {}
