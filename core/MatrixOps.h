// Square-matrix routines shared by Matrix3x3 and Matrix4x4, on row-major arrays of n*n doubles.
#pragma once

#include <iosfwd>

namespace Halcyne::detail {

// Element by element: m += b, m -= b, m *= s, m /= s (nothing changes when s is zero).
void AddMatrices(double* m, const double* b, int n);
void SubtractMatrices(double* m, const double* b, int n);
void ScaleMatrix(double* m, int n, double s);
void DivideMatrix(double* m, int n, double s);
// out = a * b; out may alias a or b.
void MultiplyMatrices(const double* a, const double* b, double* out, int n);
void TransposeMatrix(double* m, int n);
// Gauss-Jordan with partial pivoting; false (m unchanged) on an exactly zero pivot.
bool InvertMatrix(double* m, int n);
// The diagonal x, zeros elsewhere.
void FillDiagonal(double* m, int n, double x);
// The upper-left 3x3 rotation block of the axis-angle form (right-handed, row vectors), with
// the axis given as a unit vector in double precision.
void AxisRotation(double x, double y, double z, double degrees, double out[9]);

void WriteMatrix(std::ostream& os, const double* m, int count);
// Reads count doubles into m only when all of them were read.
void ReadMatrix(std::istream& is, double* m, int count);
void PrintMatrix(std::ostream& os, const double* m, int n);

} // namespace Halcyne::detail
