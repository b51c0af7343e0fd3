// The mapping matrices: the 3x4 float matrix that maps a point, the matrix of an origin and
// three axis points, and the Gauss-Jordan inverse of a 4x4 matrix.
#include <cmath>
#include <cstring>
#include <utility>

#include "render/modelx/xch.h"

namespace {
// A pivot of this size or smaller counts as zero, so a uniform scale of 1e-10 is reported as
// singular although its inverse exists.
constexpr double kPivotFloor = 1e-9;
}  // namespace

void mat43_apply(const float matrix[12], const double p[3], double out[3]) {
    double result[3];
    for (int r = 0; r < 3; ++r) {
        const float* row = matrix + 4 * r;
        // Summed in long double and rounded to double once at the end. The fourth entry of each
        // row is the translation.
        const long double sum = static_cast<long double>(row[0]) * p[0] +
                                static_cast<long double>(row[1]) * p[1] +
                                static_cast<long double>(row[2]) * p[2] + row[3];
        result[r] = static_cast<double>(sum);
    }
    std::memcpy(out, result, sizeof result);
}

// The columns are the axis points relative to the origin, so mat43_apply takes (0,0,0) to the
// origin and (1,0,0) to e1, up to float rounding.
void mat43_from_points(const double origin[3], const double e1[3], const double e2[3],
                       const double e3[3], float matrix[12]) {
    const double* const axes[3] = {e1, e2, e3};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            matrix[4 * r + c] = static_cast<float>(axes[c][r] - origin[r]);
        }
        matrix[4 * r + 3] = static_cast<float>(origin[r]);
    }
}

// Returns 1 on success and 0 for a singular matrix, with `result` untouched in that case. Work is
// done on copies, so `result` may be the input matrix.
int mat44_invert(double result[4][4], const double matrix[4][4]) {
    double a[4][4];
    double inverse[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::memcpy(a, matrix, sizeof a);
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        // Takes the first usable row from the diagonal down, not the one with the largest entry.
        while (pivot < 4 && std::fabs(a[pivot][column]) <= kPivotFloor) {
            ++pivot;
        }
        if (pivot == 4) {
            return 0;
        }
        if (pivot != column) {
            std::swap(a[pivot], a[column]);
            // Each row step is repeated on `inverse`; once `a` has become the identity, `inverse`
            // holds the answer.
            std::swap(inverse[pivot], inverse[column]);
        }
        if (const double p = a[column][column]; p != 1.0) {
            for (int k = 0; k < 4; ++k) {
                a[column][k] /= p;
                inverse[column][k] /= p;
            }
        }
        for (int row = 0; row < 4; ++row) {
            // Read before the loop below, which zeroes this very entry when k reaches `column`.
            const double factor = a[row][column];
            if (row == column || factor == 0.0) {
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                a[row][k] -= factor * a[column][k];
                inverse[row][k] -= factor * inverse[column][k];
            }
        }
    }
    std::memcpy(result, inverse, sizeof inverse);
    return 1;
}
