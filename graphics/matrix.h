// 4x4 transformation matrices: ZT_Matrix, a copy-on-write handle on ZT_Matrix_Data, and
// ZT_Matrix_Adjoint, which carries normals and planes along with the points a matrix moves.
//
// Points and vectors are row vectors multiplied on the left, p' = p x M; m[r][c] is element
// 4r + c; row 3 holds the translation and column 3 the perspective terms
// (w = x m03 + y m13 + z m23 + m33). A x B applies A first. Single precision, degrees.
//
// A body remembers which kinds of transformation it may contain (flags, below) and, while its
// 3x3 part is a rotation times a uniform scale, that scale: products short-cut identities
// (flags 0) and re-normalise their rotation rows to the uniform scale so repeated products do
// not drift. Operations only ever add flags, except the projections, which replace the matrix.
// Output points and vectors must not be the input's storage; the result handle of multiply and
// inverse may be an operand.
#pragma once

#include <cstdint>

#include "graphics/counted.h"
#include "graphics/geometry.h"

enum ZT_Matrix_Flags : std::uint16_t {
    ZT_MATRIX_ROTATION = 1,     // off-diagonal terms of the 3x3 part (rotation or shear)
    ZT_MATRIX_SCALE = 2,        // diagonal not 1
    ZT_MATRIX_TRANSLATION = 4,  // row 3
    ZT_MATRIX_PERSPECTIVE = 8,  // m[2][3] may be non-zero
    ZT_MATRIX_DEPTH = 16,       // the transformation involves z
    ZT_MATRIX_GENERAL = 31,     // all of them, as a product makes
};

struct ZT_General_Matrix {
    float m[4][4];
};

// The matrix by which row-vector normals and planes are multiplied so that they follow the
// points the owning matrix transforms: the cofactor matrix of that matrix.
struct ZT_Matrix_Adjoint {
    // v x the 3x3 part, then normalised.
    void transform(const ZT_Vector3D& in, ZT_Vector3D& out) const;
    void transform(int count, const ZT_Vector3D* in, ZT_Vector3D* out) const;
    // (a, b, c, d) x the adjoint, divided by the length of its first three components; all
    // zeros when that length is 0.
    void transform(const ZT_Plane& in, ZT_Plane& out) const;
    void transform(int count, const ZT_Plane* in, ZT_Plane* out) const;

    float m[4][4];
};

// The body: a new one holds the identity, flags 0, uniform scale 1, no adjoint. Copies take the
// elements, flags and uniform scale, and no cached adjoint.
class ZT_Matrix_Data : public ZT_Counted {
  public:
    ZT_Matrix_Data();
    ZT_Matrix_Data(const ZT_Matrix_Data& other);
    ~ZT_Matrix_Data() override;

    void invalidate_adjoint();  // every change drops the cached adjoint
    void set_identity();

    ZT_General_Matrix matrix;
    std::uint16_t flags = 0;
    float uniform_scale = 1.0f;  // the common row length of a similarity, else 0
    ZT_Matrix_Adjoint* adjoint = nullptr;
};

class ZT_Matrix {
  public:
    ZT_Matrix();  // a new identity

    // result = this x other. An identity operand (flags 0) makes the result share the other
    // operand's body; otherwise the product gets flags 31, is scaled so that m[3][3] becomes +1
    // or -1 (when it was neither 1 nor 0), and its rotation rows are re-normalised.
    void multiply(const ZT_Matrix& other, ZT_Matrix& result) const;
    void translate(float x, float y, float z);  // this = this x T
    void scale(float sx, float sy, float sz);   // this = this x S
    // Shears by the tangents of non-zero angles (degrees), appended:
    void shear_x(float angle_z, float angle_y);  // y += tan(angle_y) x; z += tan(angle_z) x
    void shear_y(float angle_z, float angle_x);  // x += tan(angle_x) y; z += tan(angle_z) y
    void shear_z(float angle_y, float angle_x);  // x += tan(angle_x) z; y += tan(angle_y) z
    // result = the inverse (flags 31); -1, or 0 when singular (the result keeps its values).
    int inverse(ZT_Matrix& result) const;
    // Replace row 0, 1 or 2 of the 3x3 part.
    void basis_x(const ZT_Vector3D& v);
    void basis_y(const ZT_Vector3D& v);
    void basis_z(const ZT_Vector3D& v);
    // Replace the matrix by diag(2 / width, 2 / height, 1 / distance, 1); the perspective form
    // also sets m[2][3] = 1 / distance, so that w = 1 + z / distance.
    void parallel_projection(float width, float height, float distance);
    void perspective_projection(float width, float height, float distance);
    void reset();  // back to the identity: flags 0, uniform scale 1

    // p x M; divided by w when w > 0 and not 1 (w <= 0 leaves the point undivided). `w`, when
    // not null, receives w before the division.
    void transform(const ZT_Point3D& in, ZT_Point3D& out, float* w) const;
    void transform(int count, const ZT_Point3D* in, ZT_Point3D* out, float* w) const;

    // The adjoint of this matrix, made on first use and kept until the next change; null when
    // it cannot be allocated.
    const ZT_Matrix_Adjoint* adjoint() const;

    float element(int row, int column) const { return data_->matrix.m[row][column]; }
    std::uint16_t flags() const { return data_->flags; }
    float uniform_scale() const { return data_->uniform_scale; }
    const ZT_Matrix_Data* data() const { return data_.get(); }

    // Write access (copy on write); null when a copy could not be allocated.
    ZT_Matrix_Data* writable_data();

  private:
    void shear(float angle, int target, int source, std::uint16_t flags);
    void set_basis(int row, const ZT_Vector3D& v, std::uint16_t flags);

    ZT_Counted_Pointer<ZT_Matrix_Data> data_;
};
