// The exchange vector math: vectors, 3x3 frames and 4x4 matrices of doubles, the host's axis
// frame, the insert matrix, the camera's roll and the view's twist, and the lens conversions.
#include <cmath>
#include <cstring>

#include "render/modelx/xch.h"

namespace {

// xm_unit leaves its output alone at or below this length, so callers set the output beforehand if
// a zero vector can reach it.
constexpr double kUnitFloor = 1e-300;
constexpr double kTiny = 1e-20;
constexpr double kSingular33 = 1e-50;
constexpr double kAxisLimit = 1.0 / 64.0;

// Looks at the diagonal alone. That is enough for rows of unit length, where a 1 on the diagonal
// forces the other entries to zero; a sheared matrix with ones on its diagonal would also pass and
// be skipped by xm_apply33 and xm_apply33t.
bool identity_diagonal(const double frame[3][3]) {
    return frame[0][0] == 1.0 && frame[1][1] == 1.0 && frame[2][2] == 1.0;
}

void copy3(double out[3], const double v[3]) {
    std::memcpy(out, v, 3 * sizeof(double));
}

// The frame whose rows are x, u and d.
void rows_frame(double out[3][3], const double x[3], const double u[3], const double d[3]) {
    copy3(out[0], x);
    copy3(out[1], u);
    copy3(out[2], d);
}

struct LensPoint {
    double fov;   // degrees
    double lens;  // millimetres
};
// Angles fall while lenses rise from row to row. Both conversions rely on that order, in the
// bracket search and in treating the first and last rows as the ends of the range.
constexpr LensPoint kLensTable[] = {{115, 15}, {102, 17}, {84, 24},  {63, 35},  {46, 50},
                                    {28, 85},  {24, 100}, {18, 135}, {12, 200}, {5, 500}};
constexpr int kLensPoints = sizeof kLensTable / sizeof kLensTable[0];
// The factors are the products of the end rows, 115 x 15 = 1725 and 5 x 500 = 2500, so the curves
// outside the table meet it without a jump.
constexpr double kShortLensFactor = 1725.0;  // fov x lens at and beyond 115 degrees
constexpr double kLongLensFactor = 2500.0;   // at and below 5 degrees

double interpolate(double from0, double from1, double to0, double to1, double value) {
    // The two `from` values must differ; neighbouring table rows do in both columns.
    const double t = (value - from0) / (from1 - from0);
    return (1.0 - t) * to0 + t * to1;
}

}  // namespace

double xm_dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void xm_sub(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] - b[i];
    }
}

void xm_add(double out[3], const double a[3], const double b[3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = a[i] + b[i];
    }
}

double xm_len(const double a[3]) {
    return std::sqrt(xm_dot(a, a));
}

double xm_dist(const double a[3], const double b[3]) {
    double d[3];
    xm_sub(d, b, a);
    return xm_len(d);
}

// Writes nothing for a vector of length 1e-300 or less. The length is taken before the first
// write, so `out` may be `a` itself.
void xm_unit(const double a[3], double out[3]) {
    const double length = xm_len(a);
    if (length > kUnitFloor) {
        for (int i = 0; i < 3; ++i) {
            out[i] = a[i] / length;
        }
    }
}

void xm_cross(double out[3], const double a[3], const double b[3]) {
    // All three components are computed before the first is stored, so `out` may be one of the
    // inputs.
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

namespace {
// The result's length is twice the triangle's area, and it points to the side from which a, b, c
// run counterclockwise.
void edge_cross(double out[3], const double a[3], const double b[3], const double c[3]) {
    double ab[3];
    double ac[3];
    xm_sub(ab, b, a);
    xm_sub(ac, c, a);
    xm_cross(out, ab, ac);
}
}  // namespace

// A triangle without area leaves `out` as the caller set it.
void xm_tri_normal(double out[3], const double a[3], const double b[3], const double c[3]) {
    double n[3];
    edge_cross(n, a, b, c);
    xm_unit(n, out);
}

bool xm_collinear(const double a[3], const double b[3], const double c[3]) {
    double n[3];
    edge_cross(n, a, b, c);
    // An absolute limit on twice the triangle's area, not on an angle, so the answer depends on
    // the scale of the points.
    return xm_len(n) < kTiny;
}

// Compares the normals of the triangles a, b, c and a, c, d, so the points must go round the
// outline in order. The square (0,0), (1,0), (1,1), (0,1) gives the same normal twice and passes;
// the flat but crossed order (0,0), (1,0), (0,1), (1,1) gives opposite normals and fails.
bool xm_coplanar(const double a[3], const double b[3], const double c[3], const double d[3]) {
    // Preset because xm_tri_normal skips a triangle without area. Its zero normal then differs
    // from that of a proper triangle, while two such triangles count as coplanar.
    double first[3] = {0.0, 0.0, 0.0};
    double second[3] = {0.0, 0.0, 0.0};
    xm_tri_normal(first, a, b, c);
    xm_tri_normal(second, a, c, d);
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(first[i] - second[i]) >= kTiny) {
            return false;
        }
    }
    return true;
}

// Builds rows x, y and n, where n should have unit length because it is copied unscaled. Normal
// (0,0,1) takes the Y base and gives the identity; normal (1,0,0) takes the Z base and gives the
// rows (0,1,0), (0,0,1), (1,0,0).
void xm_axis_frame(double frame[3][3], const double n[3]) {
    static constexpr double kBaseY[3] = {0.0, 1.0, 0.0};
    static constexpr double kBaseZ[3] = {0.0, 0.0, 1.0};
    // When n lies within 1/64 of the Z axis in both x and y, a cross product with Z would be close
    // to zero, so Y serves as the base.
    const double* base =
        std::fabs(n[0]) < kAxisLimit && std::fabs(n[1]) < kAxisLimit ? kBaseY : kBaseZ;
    // Copied first so that n may be a row of the frame being written.
    double normal[3];
    copy3(normal, n);
    double axis[3];
    xm_cross(axis, base, normal);
    xm_unit(axis, frame[0]);
    xm_cross(axis, normal, frame[0]);
    xm_unit(axis, frame[1]);
    copy3(frame[2], normal);
}

// Takes the dot product of v with each row, giving v's coordinates along the frame's axes. With
// the frame of normal (1,0,0), the vector (1,0,0) becomes (0,0,1).
void xm_apply33(double out[3], const double frame[3][3], const double v[3]) {
    if (identity_diagonal(frame)) {
        copy3(out, v);
        return;
    }
    double result[3];
    for (int r = 0; r < 3; ++r) {
        result[r] = xm_dot(frame[r], v);
    }
    copy3(out, result);
}

// Multiplies by the transpose, which undoes xm_apply33 as long as the rows are perpendicular unit
// vectors.
void xm_apply33t(double out[3], const double frame[3][3], const double v[3]) {
    if (identity_diagonal(frame)) {
        copy3(out, v);
        return;
    }
    double result[3];
    for (int c = 0; c < 3; ++c) {
        result[c] = frame[0][c] * v[0] + frame[1][c] * v[1] + frame[2][c] * v[2];
    }
    copy3(out, result);
}

// A null matrix stands for the identity. The translation is in the fourth column, and the fourth
// row is ignored, so there is no perspective divide.
void xm_apply44(double out[3], const double (*matrix)[4], const double p[3]) {
    if (matrix == nullptr) {
        copy3(out, p);
        return;
    }
    double result[3];
    for (int r = 0; r < 3; ++r) {
        result[r] = matrix[r][0] * p[0] + matrix[r][1] * p[1] + matrix[r][2] * p[2] + matrix[r][3];
    }
    copy3(out, result);
}

void xm_mul33(double out[3][3], const double a[3][3], const double b[3][3]) {
    // Collected apart from `out`, which may therefore be a or b.
    double result[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            result[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
    std::memcpy(out, result, sizeof result);
}

void xm_mul44(double out[4][4], const double a[4][4], const double b[4][4]) {
    double result[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[i][k] * b[k][j];
            }
            result[i][j] = sum;
        }
    }
    std::memcpy(out, result, sizeof result);
}

double xm_det33(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Returns 1 for a singular matrix and leaves `out` untouched, 0 on success; mat44_invert reports
// the other way round.
int xm_invert33(double out[3][3], const double m[3][3]) {
    const double det = xm_det33(m);
    if (std::fabs(det) < kSingular33) {
        return 1;
    }
    double result[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The cofactor of m[j][i], from the rows and columns after it in cyclic order.
            const int r1 = (j + 1) % 3;
            const int r2 = (j + 2) % 3;
            const int c1 = (i + 1) % 3;
            const int c2 = (i + 2) % 3;
            // The cyclic indices already carry the cofactor's sign. For i = 0, j = 1 this is
            // m[2][1] * m[0][2] - m[2][2] * m[0][1], with no separate minus needed.
            result[i][j] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    }
    std::memcpy(out, result, sizeof result);
    return 0;
}

// Turns the first two rows about the third by an angle in radians. At a quarter turn row 0 becomes
// minus the old row 1, and row 1 becomes the old row 0.
void xm_rotate_frame_z(double out[3][3], double angle, const double frame[3][3]) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    double result[3][3];
    for (int k = 0; k < 3; ++k) {
        result[0][k] = c * frame[0][k] - s * frame[1][k];
        result[1][k] = s * frame[0][k] + c * frame[1][k];
        result[2][k] = frame[2][k];
    }
    std::memcpy(out, result, sizeof result);
}

void xm_rotate_frame_back(double out[3][3], double angle, const double frame[3][3]) {
    xm_rotate_frame_z(out, -angle, frame);
}

// Distance to the endless line through a and b, by Pythagoras: for p = (3,4,0) and a line along x
// from the origin, 25 - 9 = 16 gives 4. If a and b coincide, u stays zero and the result is the
// distance from p to a.
double xm_line_dist(const double p[3], const double a[3], const double b[3]) {
    double v[3];
    double direction[3];
    double u[3] = {0.0, 0.0, 0.0};
    xm_sub(v, p, a);
    xm_sub(direction, b, a);
    xm_unit(direction, u);
    const double along = xm_dot(v, u);
    // Rounding can push the difference slightly below zero when p is on the line; fabs keeps the
    // root from becoming a NaN.
    return std::sqrt(std::fabs(xm_dot(v, v) - along * along));
}

void xm_box_centre(double out[3], const double box[2][3]) {
    for (int i = 0; i < 3; ++i) {
        out[i] = (box[0][i] + box[1][i]) / 2.0;
    }
}

// Intersects endless lines, not segments, in x and y. Returns true when there is no single
// crossing, with `out` untouched, and false when `out` holds the point.
bool xm_intersect2d(double out[3], const double p1[3], const double p2[3], const double p3[3],
                    const double p4[3], double limit) {
    double first[3];
    double second[3];
    double u1[3] = {0.0, 0.0, 0.0};
    double u2[3] = {0.0, 0.0, 0.0};
    xm_sub(first, p2, p1);
    xm_sub(second, p4, p3);
    xm_unit(first, u1);
    xm_unit(second, u2);
    // The dot product is the cosine of the angle between the lines, so a limit nearer 1 accepts
    // lines nearer to parallel. The unit vectors include z.
    if (std::fabs(xm_dot(u1, u2)) > limit) {
        return true;
    }
    const double dx1 = first[0];
    const double dx2 = second[0];
    const bool first_vertical = std::fabs(dx1) < kTiny;
    const bool second_vertical = std::fabs(dx2) < kTiny;
    double x;
    double y;
    if (first_vertical && second_vertical) {
        return true;
    }
    // A vertical line has no finite slope, so x comes from that line and y from the other one.
    if (first_vertical) {
        x = p1[0];
        y = p3[1] + (x - p3[0]) * second[1] / dx2;
    } else if (second_vertical) {
        x = p3[0];
        y = p1[1] + (x - p1[0]) * first[1] / dx1;
    } else {
        const double m1 = first[1] / dx1;
        const double m2 = second[1] / dx2;
        if (std::fabs(m2 - m1) < kTiny) {
            return true;
        }
        const double c1 = p1[1] - m1 * p1[0];
        const double c2 = p3[1] - m2 * p3[0];
        // Solves c1 + m1 * x = c2 + m2 * x. For (0,0)-(2,2) and (0,2)-(2,0) the slopes are 1 and
        // -1 and the offsets 0 and 2, so x = -2 / -2 = 1 and y = 1.
        x = (c1 - c2) / (m2 - m1);
        y = c1 + m1 * x;
    }
    out[0] = x;
    out[1] = y;
    // The height is taken from p1, not worked out from the lines.
    out[2] = p1[2];
    return false;
}

// Returns a block from rnd_alloc that passes to the caller, or null when memory runs out; that
// error is recorded but not raised, so the caller must test the result.
double (*xm_insert_matrix(const double insertion[3], const double normal[3], const double scale[3],
                          const double base[3], double rotation))[4] {
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    // Moves the base point to the origin, then scales, then rotates about z. The fourth column is
    // the base after scaling and rotation, negated.
    const double placed[4][4] = {
        {c * scale[0], -s * scale[1], 0.0, s * base[1] * scale[1] - c * base[0] * scale[0]},
        {s * scale[0], c * scale[1], 0.0, -(s * base[0] * scale[0] + c * base[1] * scale[1])},
        {0.0, 0.0, scale[2], -base[2] * scale[2]},
        {0.0, 0.0, 0.0, 1.0}};
    double frame[3][3];
    xm_axis_frame(frame, normal);
    double frame44[4][4] = {};
    for (int r = 0; r < 3; ++r) {
        std::memcpy(frame44[r], frame[r], sizeof frame[r]);
    }
    frame44[3][3] = 1.0;

    RndFlags& flags = rnd_flags();
    const bool quiet = flags.quiet_alloc;
    flags.quiet_alloc = true;
    auto* matrix = static_cast<double(*)[4]>(rnd_alloc(sizeof(double[4][4])));
    // The flag's earlier value is put back before the result is tested, so both ways out leave it
    // as it was.
    flags.quiet_alloc = quiet;
    if (matrix == nullptr) {
        xch_record_error(kXchNoMemory);
        return nullptr;
    }
    xm_mul44(matrix, frame44, placed);
    double offset[3];
    xm_apply33(offset, frame, insertion);
    for (int r = 0; r < 3; ++r) {
        // The base point was mapped to the origin above, so this sum puts it on the insertion
        // point as seen in the axis frame. With normal (0,0,1), base (1,0,0), scale 2 and
        // insertion (10,0,0), the base gives 2 - 2 + 10 = 10.
        matrix[r][3] += offset[r];
    }
    matrix[3][0] = 0.0;
    matrix[3][1] = 0.0;
    matrix[3][2] = 0.0;
    matrix[3][3] = 1.0;
    return matrix;
}

// Up vector of a camera looking at the target, with the roll in radians. Looking along +x, roll 0
// gives (0,0,1) and a quarter turn gives (0,-1,0).
void xm_camera_up(const double camera[3], const double target[3], double roll, double out[3]) {
    double d[3];
    xm_sub(d, target, camera);
    const double azimuth =
        std::fabs(d[0]) < kTiny && std::fabs(d[1]) < kTiny ? 0.0 : std::atan2(d[1], d[0]);
    const double elevation = std::atan2(-d[2], std::sqrt(d[0] * d[0] + d[1] * d[1]));
    const double ca = std::cos(azimuth);
    const double sa = std::sin(azimuth);
    const double ce = std::cos(elevation);
    const double se = std::sin(elevation);
    const double cr = std::cos(roll);
    const double sr = std::sin(roll);
    out[0] = ca * se * cr + sa * sr;
    out[1] = sa * se * cr - ca * sr;
    out[2] = ce * cr;
}

namespace {
// The camera's x, up and direction rows for `roll`; a camera on its target gives zero rows.
void camera_rows(const double camera[3], const double target[3], double roll, double x[3],
                 double u[3], double d[3]) {
    xm_camera_up(camera, target, roll, u);
    double view[3];
    xm_sub(view, target, camera);
    // Zeroed first because xm_unit writes nothing when camera and target coincide; the cross
    // product below is then zero as well.
    d[0] = d[1] = d[2] = 0.0;
    xm_unit(view, d);
    xm_cross(x, u, d);
}

double frame_angle(const double r[3][3]) {
    // Reads the turn from the first row. A frame turned by xm_rotate_frame_z through a, measured
    // against the unturned one, comes out as -a.
    return std::atan2(r[0][1], r[0][0]);
}
}  // namespace

// Measures the camera's rows against the axis frame of its view direction. Both have d as third
// row, so what remains is a turn about d. Looking along +x with a quarter-turn roll, x is (0,0,1),
// the frame's second row, and the twist is a quarter turn too.
double xm_twist_from_roll(const double camera[3], const double target[3], double roll) {
    double x[3];
    double u[3];
    double d[3];
    camera_rows(camera, target, roll, x, u, d);
    double frame[3][3];
    xm_axis_frame(frame, d);
    // Zeroed because xm_invert33 leaves its output alone for a singular frame; the product is then
    // zero and so is the angle.
    double inverse[3][3] = {};
    xm_invert33(inverse, frame);
    double rows[3][3];
    rows_frame(rows, x, u, d);
    double r[3][3];
    xm_mul33(r, rows, inverse);
    return frame_angle(r);
}

double xm_roll_from_twist(const double camera[3], const double target[3], double twist) {
    double x[3];
    double u[3];
    double d[3];
    // Roll 0 is the reference: the result is the angle from these rows to the axis frame turned by
    // the twist.
    camera_rows(camera, target, 0.0, x, u, d);
    double frame[3][3];
    xm_axis_frame(frame, d);
    // Turned back by the twist, so that this inverts xm_twist_from_roll: turned forward, a roll
    // would come back with its sign changed.
    double turned[3][3];
    xm_rotate_frame_back(turned, twist, frame);
    double rows[3][3];
    rows_frame(rows, x, u, d);
    double inverse[3][3] = {};
    xm_invert33(inverse, rows);
    double r[3][3];
    xm_mul33(r, turned, inverse);
    return frame_angle(r);
}

// Degrees in, millimetres out. For 50 degrees the bracket is 63 to 46, t = 13/17, and the lens is
// 35 + 15 * 13/17, about 46.5.
double lens_from_fov(double fov) {
    if (fov <= kLensTable[kLensPoints - 1].fov) {
        return kLongLensFactor / fov;
    }
    if (fov >= kLensTable[0].fov) {
        return kShortLensFactor / fov;
    }
    for (int i = 0; i + 1 < kLensPoints; ++i) {
        const LensPoint& a = kLensTable[i];
        const LensPoint& b = kLensTable[i + 1];
        if (a.fov >= fov && fov >= b.fov) {
            return interpolate(a.fov, b.fov, a.lens, b.lens, fov);
        }
    }
    return fov;  // a NaN
}

// The inverse lookup on the same rows: a 30 mm lens lies 6/11 of the way from 24 to 35, giving 84
// - 21 * 6/11, about 72.5 degrees. Past the table, 1000 mm gives 2.5.
double fov_from_lens(double lens) {
    if (lens >= kLensTable[kLensPoints - 1].lens) {
        return kLongLensFactor / lens;
    }
    if (lens <= kLensTable[0].lens) {
        return kShortLensFactor / lens;
    }
    for (int i = 0; i + 1 < kLensPoints; ++i) {
        const LensPoint& a = kLensTable[i];
        const LensPoint& b = kLensTable[i + 1];
        if (a.lens <= lens && lens <= b.lens) {
            return interpolate(a.lens, b.lens, a.fov, b.fov, lens);
        }
    }
    return lens;  // a NaN
}
