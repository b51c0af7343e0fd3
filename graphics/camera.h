// The camera: how the scene is looked at. ZT_Camera_Data is a counted body with sixteen
// virtual operations, so a camera of another kind can override any of them; the default
// camera's answers are fixed (table below). ZT_Camera is the handle a rendition holds.
//
//   target (0, 0, 0)   viewing axis (0, 0, 1)   vertical (0, 1, 0)   horizontal (1, 0, 0)
//   obliquity (0, 0)   distance 5   field 2 x 2   projection 1 (perspective)   not stretched
//   position = target - distance x viewing axis = (0, 0, -5)
//   angle of view = 2 acos(h / sqrt(d^2 + h^2)), about 136.4 degrees
//   aspect ratio = field height / width = 1
//   viewing matrix: identity (flags 0); projection matrix: diag(1, 1, 0.2, 1), m[2][3] 0.2
//
// position, angle_of_view, aspect_ratio and the two matrices read every other value through
// the virtual operations, so overrides are reflected in them.
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/geometry.h"
#include "graphics/matrix.h"

// The second root pair, for the camera: the same heap and counting rules as ZT_Object and
// ZT_Counted, with a virtual copy that copy-on-write clones through.
class NEW_ZT_Object {
  public:
    NEW_ZT_Object() = default;
    NEW_ZT_Object(const NEW_ZT_Object&) = default;
    NEW_ZT_Object& operator=(const NEW_ZT_Object&) = default;
    virtual ~NEW_ZT_Object() = default;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;
};

class NEW_ZT_Counted : public NEW_ZT_Object {
  public:
    NEW_ZT_Counted() : serial(ZEPHANE.next_serial()) {}
    NEW_ZT_Counted(const NEW_ZT_Counted&) : NEW_ZT_Object(), serial(ZEPHANE.next_serial()) {}
    NEW_ZT_Counted& operator=(const NEW_ZT_Counted&) = delete;

    // A new counted copy (refcount 0, fresh serial), or null when it cannot be allocated.
    virtual NEW_ZT_Counted* copy() const = 0;

    void release() {
        if (--refcount == 0) delete this;
    }
    void renew_serial() { serial = ZEPHANE.next_serial(); }

    std::int32_t refcount = 0;
    std::int32_t serial;
};

struct ZT_Camera_Field {
    float width, height;  // the field of view at the target
};

struct ZT_Camera_Obliquity {
    float first, second;  // degrees: the first shears y by z, the second x by z
};

class ZT_Camera_Data : public NEW_ZT_Counted {
  public:
    enum Projection : std::int32_t {
        PROJECTION_PARALLEL = 0,  // any value but 1 is parallel
        PROJECTION_PERSPECTIVE = 1,
    };

    ZT_Camera_Data() = default;
    ZT_Camera_Data(const ZT_Camera_Data& other);

    NEW_ZT_Counted* copy() const override;
    virtual Projection projection() const { return projection_kind; }
    virtual int stretched() const { return stretched_field; }
    virtual ZT_Point3D target() const { return ZT_Point3D(0.0f, 0.0f, 0.0f); }
    virtual ZT_Vector3D viewing_axis() const { return ZT_Vector3D(0.0f, 0.0f, 1.0f); }
    virtual ZT_Vector3D vertical_axis() const { return ZT_Vector3D(0.0f, 1.0f, 0.0f); }
    virtual ZT_Vector3D horizontal_axis() const { return ZT_Vector3D(1.0f, 0.0f, 0.0f); }
    virtual ZT_Camera_Obliquity obliquity() const { return {0.0f, 0.0f}; }
    virtual ZT_Point3D position() const;
    virtual float distance() const { return 5.0f; }
    virtual ZT_Camera_Field field_of_view() const { return {2.0f, 2.0f}; }
    virtual float angle_of_view() const;
    virtual float aspect_ratio() const;
    // The axes (directly when mutually perpendicular, else the inverse of the axis matrix, or
    // the identity when that is singular), then the target translation, then the obliquity.
    virtual ZT_Matrix viewing_matrix() const;
    // The perspective projection of field and distance, or the parallel one.
    virtual ZT_Matrix projection_matrix() const;

    std::int32_t stretched_field = 0;  // non-zero: the field is stretched to fill the window
    Projection projection_kind = PROJECTION_PERSPECTIVE;
};

// A camera handle: a new one holds a new default camera.
class ZT_Camera {
  public:
    ZT_Camera();
    explicit ZT_Camera(ZT_Camera_Data* camera);  // takes the first reference

    const ZT_Camera_Data& data() const { return *data_; }
    const ZT_Camera_Data* operator->() const { return data_.get(); }

  private:
    ZT_Counted_Pointer<ZT_Camera_Data> data_;
};
