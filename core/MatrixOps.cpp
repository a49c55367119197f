// Square-matrix routines on row-major arrays (sums, scaling, product, transpose, Gauss-Jordan
// inverse, text forms), kept once so that Matrix3x3 and Matrix4x4 compute alike.
#include "core/MatrixOps.h"

#include "core/Vec3d.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne::detail {

// Works on flat n by n arrays whose size the caller passes in. The local buffers hold 16 doubles,
// so product, inverse and text input are limited to 4 by 4. These three build their result locally
// and copy it out last, which permits in-place use and leaves the target intact when inversion or
// reading fails.
void AddMatrices(double* m, const double* b, int n)
{
    for (int i = 0; i < n * n; ++i)
        m[i] += b[i];
}

void SubtractMatrices(double* m, const double* b, int n)
{
    for (int i = 0; i < n * n; ++i)
        m[i] -= b[i];
}

void ScaleMatrix(double* m, int n, double s)
{
    for (int i = 0; i < n * n; ++i)
        m[i] *= s;
}

void DivideMatrix(double* m, int n, double s)
{
    if (s == 0)
        return;
    for (int i = 0; i < n * n; ++i)
        m[i] /= s;
}

void MultiplyMatrices(const double* a, const double* b, double* out, int n)
{
    // The separate buffer lets out be the same array as a or b; writing directly would overwrite
    // elements that later sums still read.
    double result[16];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < n; ++k)
                sum += a[n * i + k] * b[n * k + j];
            result[n * i + j] = sum;
        }
    std::copy(result, result + n * n, out);
}

void TransposeMatrix(double* m, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            std::swap(m[n * i + j], m[n * j + i]);
}

bool InvertMatrix(double* m, int n)
{
    double work[16];
    double inverse[16];
    std::copy(m, m + n * n, work);
    FillDiagonal(inverse, n, 1);
    for (int i = 0; i < n; ++i) {
        // Taking the largest magnitude in the column limits rounding error and gets past a zero on
        // the diagonal. For rows (0, 2), (4, 0) the rows are swapped first, and the inverse comes
        // out as (0, 0.25), (0.5, 0).
        int pivot = i;
        for (int r = i + 1; r < n; ++r)
            if (std::abs(work[n * r + i]) > std::abs(work[n * pivot + i]))
                pivot = r;
        // Only an exact zero counts as singular. m has not been written yet, so it stays as it
        // was.
        if (work[n * pivot + i] == 0)
            return false;
        if (pivot != i) {
            // Columns left of i are already zero in both rows, so work can start at i, but the
            // inverse needs its full rows swapped.
            for (int k = i; k < n; ++k)
                std::swap(work[n * i + k], work[n * pivot + k]);
            for (int k = 0; k < n; ++k)
                std::swap(inverse[n * i + k], inverse[n * pivot + k]);
        }
        const double p = work[n * i + i];
        if (p != 1) {
            work[n * i + i] = 1;
            for (int k = i + 1; k < n; ++k)
                work[n * i + k] /= p;
            for (int k = 0; k < n; ++k)
                inverse[n * i + k] /= p;
        }
        // Rows above the pivot are cleared as well, so no back substitution is needed.
        for (int j = 0; j < n; ++j) {
            const double f = work[n * j + i];
            if (j == i || f == 0)
                continue;
            work[n * j + i] = 0;
            for (int k = i + 1; k < n; ++k)
                work[n * j + k] -= f * work[n * i + k];
            for (int k = 0; k < n; ++k)
                inverse[n * j + k] -= f * inverse[n * i + k];
        }
    }
    std::copy(inverse, inverse + n * n, m);
    return true;
}

void FillDiagonal(double* m, int n, double x)
{
    std::fill(m, m + n * n, 0.0);
    for (int i = 0; i < n; ++i)
        m[n * i + i] = x;
}

void AxisRotation(double x, double y, double z, double degrees, double out[9])
{
    const double rad = degrees * kDegToRad;
    const double c = std::cos(rad), s = std::sin(rad), t = 1 - c;
    // The axis must have unit length, as nothing here normalises it. The layout suits row vectors:
    // for axis (0, 0, 1) and 90 degrees the first row is (0, 1, 0), so x turns onto y.
    const double rows[9] = {x * x + c * (1 - x * x), x * y * t + z * s,       x * z * t - y * s,
                            x * y * t - z * s,       y * y + c * (1 - y * y), y * z * t + x * s,
                            x * z * t + y * s,       y * z * t - x * s,       z * z + c * (1 - z * z)};
    std::copy(rows, rows + 9, out);
}

void WriteMatrix(std::ostream& os, const double* m, int count)
{
    // Inserting a number resets the stream's width to 0, so the caller's width is saved and set
    // again for each element.
    const std::streamsize w = os.width();
    for (int i = 0; i < count; ++i) {
        if (w == 0) {
            os << m[i] << ' ';
        } else {
            os.width(w);
            os << m[i];
        }
    }
}

void ReadMatrix(std::istream& is, double* m, int count)
{
    double read[16];
    for (int i = 0; i < count && is; ++i)
        is >> read[i];
    // Reaching the end of input right after the last number does not count as failure, so the
    // values are still stored.
    if (is)
        std::copy(read, read + count, m);
}

void PrintMatrix(std::ostream& os, const double* m, int n)
{
    // The stream stays in fixed notation afterwards, and the precision is the caller's.
    os.setf(std::ios::fixed, std::ios::floatfield);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            os.width(10);
            os << m[n * i + j];
        }
        os << '\n';
    }
}

} // namespace Halcyne::detail
