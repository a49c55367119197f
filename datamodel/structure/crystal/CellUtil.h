// CellUtil: the lattice geometry shared by the periodic cells: the matrices whose columns are
// the cell vectors of a surface or crystal cell, the lengths and angles of three given vectors,
// and the test that three cell angles can close a cell. Lengths in angstrom, angles in degrees.
#pragma once

namespace Halcyne {

class Matrix3x3;
class Point3d;

namespace CellUtil {

// How a cell's vectors lie in Cartesian space (stored in documents).
enum CellOrientation : int {
    OrientationDefault = 0,  // the cell's own default
    OrientationSurface = 3,  // surface cell: u along x, v in the xy plane
    OrientationCAlongZ = 15, // crystal cell: c along z, b in the yz plane
    OrientationAAlongX = 18, // crystal cell: a along x, b in the xy plane
};

// The 32-bit float epsilon, the tolerance of the cell family's geometric tests.
inline constexpr double kEpsilon = 1.1920928955078125e-07;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// Columns: the first vector (u, 0, 0), the second (v cos theta, v sin theta, 0) and the unit
// vector along second x first, (0, 0, -1). Only orientation 3 fills out.
void MakeSurfaceMatrix(double u, double v, double theta, Matrix3x3& out, int orientation);

// Columns: the cell vectors a, b, c for orientation 15 or 18; out is untouched for any other.
// Components below kEpsilon in magnitude become 0.
void MakeCellMatrix(double a, double b, double c, double alpha, double beta, double gamma, Matrix3x3& out,
                    int orientation);

// Lengths of the three vectors, then alpha (2nd, 3rd), beta (1st, 3rd), gamma (1st, 2nd). False
// as soon as a length is below kEpsilon (or not finite); the lengths up to it are written, the angles are not.
bool GeometryFromVectors(const Point3d vectors[3], double angles[3], double lengths[3]);

// True when each of beta + gamma - alpha, alpha + gamma - beta and alpha + beta - gamma exceeds
// kEpsilon and the sum is below 360; false for any value that is not a number.
bool CheckAngles(double alpha, double beta, double gamma);

} // namespace CellUtil
} // namespace Halcyne
