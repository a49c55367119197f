// Point3d geometry, rigid superposition and input/output.
#include "core/Point3d.h"

#include "core/RandomSequence.h"
#include "core/Vec3d.h"
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne {


// Does the geometry of three-float points by widening them to doubles, working there and rounding
// once when the result is stored. Degenerate input such as a zero divisor, parallel vectors or
// coincident points gets a fixed answer instead of a division by zero. RMSBestFit centres two
// point sets, sums their products into a 3x3 matrix, has BestRotation turn that into a rotation
// through LargestEigenvector, and applies the motion to a third array. In archives a single point
// follows the object schema, while an array is stored as floats.
Point3d& Point3d::operator/=(const Point3d& q)
{
    if (q.m_v[0] != 0 && q.m_v[1] != 0 && q.m_v[2] != 0)
        SetXYZ(GetX() / q.GetX(), GetY() / q.GetY(), GetZ() / q.GetZ());
    return *this;
}

Point3d& Point3d::operator/=(double s)
{
    if (s != 0)
        SetXYZ(GetX() / s, GetY() / s, GetZ() / s);
    return *this;
}

// The divisor is rounded to float before the zero test, unlike in operator/=. Dividing by 1e-50
// therefore returns p unchanged, because 1e-50 is 0 as a float.
Point3d operator/(const Point3d& p, double s)
{
    const double d = static_cast<float>(s);
    if (d == 0)
        return p;
    return Point3d(p.GetX() / d, p.GetY() / d, p.GetZ() / d);
}

bool operator==(const Point3d& a, const Point3d& b)
{
    return a.Compare(b, detail::kSmallestNormalFloat);
}

double Point3d::Length() const
{
    return std::sqrt(Length2());
}

// The sign of n is dropped, so n = -2 gives the same sum as n = 2: 14 for (1, 2, 3). Converting to
// double before taking the absolute value keeps the lowest int from overflowing.
double Point3d::SumPowers(int n) const
{
    const double e = std::abs(static_cast<double>(n));
    return std::pow(GetX(), e) + std::pow(GetY(), e) + std::pow(GetZ(), e);
}

double Point3d::Distance2(const Point3d& q) const
{
    const detail::Vec3d d = detail::Vec3d(*this) - detail::Vec3d(q);
    return detail::Dot(d, d);
}

double Point3d::Distance(const Point3d& q) const
{
    return std::sqrt(Distance2(q));
}

Point3d Point3d::Cross(const Point3d& q) const
{
    const detail::Vec3d c = detail::Cross(detail::Vec3d(*this), detail::Vec3d(q));
    const Point3d result(c.x, c.y, c.z);
    // Tested after rounding so that the stored result is never the zero vector.
    if (result.m_v[0] == 0 && result.m_v[1] == 0 && result.m_v[2] == 0)
        return Normal();
    return result;
}

void CrossProduct(const Point3d& a, const Point3d& b, Point3d& out)
{
    const detail::Vec3d c = detail::Cross(detail::Vec3d(a), detail::Vec3d(b));
    out.SetXYZ(c.x, c.y, c.z);
    // This test uses the tolerance of operator==, so a product that is merely below the smallest
    // normal float is replaced too, whereas Cross replaces only an exact zero.
    if (out == Point3d::zero)
        out = a.Normal();
}

Point3d Point3d::Normal() const
{
    const detail::Vec3d v = detail::PerpendicularOf(detail::Vec3d(*this));
    return Point3d(v.x, v.y, v.z);
}

// The order of the points sets the direction by the right-hand rule: (0,0,0), (1,0,0), (1,1,0)
// gives (0,0,1). For collinear points Cross falls back to a perpendicular of b - a, so the result
// still has a direction.
Point3d Normal(const Point3d& a, const Point3d& b, const Point3d& c)
{
    return Normalize((b - a).Cross(c - b));
}

// Nothing is rescaled when the length already equals L, which avoids needless rounding of the
// stored floats.
Point3d& Point3d::ChangeLength(double L)
{
    const double len = Length();
    if (len != L && len > 0)
        *this *= L / len;
    return *this;
}

Point3d& Point3d::Maximum(const Point3d& q)
{
    for (int i = 0; i < 3; ++i)
        m_v[i] = std::max(m_v[i], q.m_v[i]);
    return *this;
}

Point3d& Point3d::Minimum(const Point3d& q)
{
    for (int i = 0; i < 3; ++i)
        m_v[i] = std::min(m_v[i], q.m_v[i]);
    return *this;
}

bool Point3d::CheckInsideBox(const Point3d& min, const Point3d& max) const
{
    // The condition is written as a negated "inside" so that a NaN component, for which every
    // comparison is false, counts as outside.
    for (int i = 0; i < 3; ++i)
        if (!(min.m_v[i] <= m_v[i] && m_v[i] <= max.m_v[i]))
            return false;
    return true;
}

// The measure is the sum of the axis differences, not the straight distance. Points 0.5 apart on
// each axis sum to 1.5 and fail a tol of 1, though they are only about 0.87 apart.
bool Point3d::Compare(const Point3d& q, double tol) const
{
    return std::abs(GetX() - q.GetX()) + std::abs(GetY() - q.GetY()) + std::abs(GetZ() - q.GetZ()) <= tol;
}

double Angle(const Point3d& a, const Point3d& b, const Point3d& c)
{
    const detail::Vec3d vb = detail::Vec3d(b);
    const detail::Vec3d u = detail::Vec3d(a) - vb;
    const detail::Vec3d v = detail::Vec3d(c) - vb;
    const double s = detail::Dot(u, u) * detail::Dot(v, v);
    double x = detail::Dot(u, v);
    // Degenerate arms keep the raw dot product, which is near zero: about 90 degrees.
    if (s > detail::kFloatEpsilon)
        x = std::clamp(x / std::sqrt(s), -1.0, 1.0);
    return std::acos(x) * detail::kRadToDeg;
}

double Dihedral(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d)
{
    const detail::Vec3d va = detail::Vec3d(a), vb = detail::Vec3d(b), vc = detail::Vec3d(c), vd = detail::Vec3d(d);
    const detail::Vec3d bc = vc - vb;
    // n1 and n2 are normals of the planes a-b-c and b-c-d, and the angle between them is the size
    // of the dihedral. With a = (1,0,0), b = (0,0,0), c = (0,0,1), d = (0,1,1) they are (0,-1,0)
    // and (1,0,0), which gives 90 degrees.
    const detail::Vec3d n1 = detail::CrossOrPerpendicular((va - vb), bc);
    const detail::Vec3d n2 = detail::CrossOrPerpendicular((vb - vc), (vd - vc));
    const double dot = detail::Dot(n1, n2);
    const double L = std::sqrt(detail::Dot(n1, n1)) * std::sqrt(detail::Dot(n2, n2));
    double x = 0;
    if (L >= detail::kFloatEpsilon)
        x = dot / L;
    else
        x = dot >= detail::kFloatEpsilon ? 1.0 : 0.0;
    const double angle = std::acos(std::clamp(x, -1.0, 1.0)) * detail::kRadToDeg;
    // acos cannot tell the two turning directions apart, so the sign comes from whether n1 x n2
    // points along b to c. In the example above it is (0,0,1), the same way as bc, so the result
    // is +90.
    return detail::Dot(detail::CrossOrPerpendicular(n1, n2), bc) >= 0 ? angle : -angle;
}

double Point3d::DistanceToLine2(const Point3d& l1, const Point3d& l2) const
{
    const detail::Vec3d p1 = detail::Vec3d(l1);
    const detail::Vec3d D = p1 - detail::Vec3d(l2);
    const double d2 = detail::Dot(D, D);
    // This is a squared length, so line points up to 0.001 apart count as coincident.
    if (d2 <= 1e-6)
        return 0;
    // The double cross product has length |D|^2 times the distance, hence the division by d2 * d2.
    // For the line (0,0,0) to (2,0,0) and the point (0,3,0), perp is (0,12,0) and 144 / 16 = 9, a
    // distance of 3.
    const detail::Vec3d perp = detail::Cross(D, detail::Cross((detail::Vec3d(*this) - p1), D));
    return detail::Dot(perp, perp) / (d2 * d2);
}

double Point3d::DistanceToLine(const Point3d& l1, const Point3d& l2) const
{
    return std::sqrt(DistanceToLine2(l1, l2));
}

double Point3d::DistanceToPlane2(const Point3d& p0, const Point3d& p1, int& side) const
{
    const detail::Vec3d o = detail::Vec3d(p0);
    const detail::Vec3d N = detail::Vec3d(p1) - o;
    const double n2 = detail::Dot(N, N);
    if (n2 <= 1e-6)
        return 0;
    // v carries a factor |N|, removed by dividing its square by n2. With p0 at the origin, p1 =
    // (0,0,2) and the point (1,1,-3), v is -6, side is -1 and the result is 36 / 4 = 9.
    const double v = detail::Dot((detail::Vec3d(*this) - o), N);
    side = v > 0 ? 1 : -1;
    return v * v / n2;
}

double Point3d::DistanceToPlane(const Point3d& p0, const Point3d& p1, int& side) const
{
    return std::sqrt(DistanceToPlane2(p0, p1, side));
}

Point3d Point3d::ProjectToLine(const Point3d& a, const Point3d& b) const
{
    // The signed length of (p - a) along b - a, taken directly from the dot product rather
    // than through Angle, which reads very short arms as perpendicular.
    const detail::Vec3d va = detail::Vec3d(a);
    const detail::Vec3d ab = detail::Vec3d(b) - va;
    const double len2 = detail::Dot(ab, ab);
    if (len2 == 0)
        return a;
    // t is not limited to 0..1, so the foot may lie beyond a or b: for a = (0,0,0), b = (4,0,0)
    // and the point (6,3,0), t = 24 / 16 = 1.5 and the foot is (6,0,0).
    const double t = detail::Dot((detail::Vec3d(*this) - va), ab) / len2;
    return Point3d(va.x + ab.x * t, va.y + ab.y * t, va.z + ab.z * t);
}

Point3d Point3d::ProjectToPlane(const Point3d& p0, const Point3d& p1, double& dist, int& side) const
{
    // When p0 and p1 coincide side is not written, but dist is then 0 and the return below comes
    // before side is read.
    dist = DistanceToPlane(p0, p1, side);
    if (dist == 0)
        return *this;
    // Restoring the sign makes one subtraction serve both sides. For p0 at the origin, p1 =
    // (0,0,1) and the point (2,0,-3), f is -3 and z becomes -3 + 3 = 0.
    const double f = side * dist;
    const detail::Vec3d N = detail::Vec3d(p1) - detail::Vec3d(p0);
    return Point3d(GetX() - N.x * f, GetY() - N.y * f, GetZ() - N.z * f);
}

Point3d Point3d::ProjectToPlane(const Point3d& p0, const Point3d& p1, float& dist, int& side) const
{
    double d = 0;
    const Point3d result = ProjectToPlane(p0, p1, d, side);
    dist = static_cast<float>(d);
    return result;
}

Point3d& Point3d::RotateAboutX(double degrees)
{
    // Only an exact 0 skips the work; a full turn of 360 goes through the sine and cosine. A turn
    // of 90 takes (0,1,0) to (0,0,1), up to rounding.
    if (degrees == 0)
        return *this;
    const double c = std::cos(degrees * detail::kDegToRad), s = std::sin(degrees * detail::kDegToRad);
    const double y = GetY(), z = GetZ();
    return SetXYZ(GetX(), y * c - z * s, y * s + z * c);
}

Point3d& Point3d::RotateAboutY(double degrees)
{
    if (degrees == 0)
        return *this;
    const double c = std::cos(degrees * detail::kDegToRad), s = std::sin(degrees * detail::kDegToRad);
    const double x = GetX(), z = GetZ();
    // The signs are swapped compared with the other two axes because a right-handed turn about y
    // carries z towards x: 90 degrees takes (0,0,1) to (1,0,0).
    return SetXYZ(x * c + z * s, GetY(), z * c - x * s);
}

Point3d& Point3d::RotateAboutZ(double degrees)
{
    if (degrees == 0)
        return *this;
    const double c = std::cos(degrees * detail::kDegToRad), s = std::sin(degrees * detail::kDegToRad);
    const double x = GetX(), y = GetY();
    return SetXYZ(x * c - y * s, x * s + y * c, GetZ());
}

Point3d Point3d::Random(RandomSequence& seq)
{
    // The draws are separate statements because C++ does not fix the order in which function
    // arguments are evaluated; x, y, z must follow the sequence for repeatable results.
    const double x = seq();
    const double y = seq();
    const double z = seq();
    return Point3d(x, y, z);
}

Point3d Point3d::Random()
{
    UniformRandomSequence seq(-1, 1);
    return Random(seq).Normalize();
}

Point3d& Point3d::Randomize(RandomSequence& seq)
{
    // The length must be read before the draw overwrites the point. A zero vector has no length to
    // restore and keeps the length of the raw draw.
    const double len = Length();
    *this = Random(seq);
    if (len > 0)
        ChangeLength(len);
    return *this;
}

Point3d& Point3d::Randomize()
{
    UniformRandomSequence seq(-1, 1);
    return Randomize(seq);
}

namespace {

using Rows = std::array<std::array<double, 3>, 3>;
using Rows4 = std::array<std::array<double, 4>, 4>;

// The eigenvector of the largest eigenvalue of a symmetric 4x4 matrix, by cyclic Jacobi
// rotations (exact to rounding for so small a matrix).
std::array<double, 4> LargestEigenvector(Rows4 a)
{
    // v starts as the identity and gathers every rotation, so its columns end up as the
    // eigenvectors matching the diagonal of a.
    Rows4 v{};
    for (int i = 0; i < 4; ++i)
        v[i][i] = 1;
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0, scale = 0;
        for (int p = 0; p < 4; ++p) {
            scale += std::abs(a[p][p]);
            for (int q = p + 1; q < 4; ++q)
                off += std::abs(a[p][q]);
        }
        // The remaining off-diagonal sum is judged relative to the diagonal, so the stopping point
        // does not depend on the units or number of the points.
        if (off == 0 || off <= 1e-15 * scale)
            break;
        for (int p = 0; p < 3; ++p) {
            for (int q = p + 1; q < 4; ++q) {
                if (a[p][q] == 0)
                    continue;
                // t is the tangent of the angle that makes a[p][q] zero, taken as the smaller root
                // so that the turn is at most 45 degrees. For diagonal entries 2 and 2 with 1
                // between them, theta is 0, t is 1, and the diagonal becomes 1 and 3.
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                // The rows are turned after the columns, using their updated values; both passes
                // are needed to keep a symmetric and its eigenvalues unchanged.
                for (int k = 0; k < 4; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 4; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (a[i][i] > a[best][best])
            best = i;
    }
    return {v[0][best], v[1][best], v[2][best], v[3][best]};
}

// The proper rotation U that maximises the trace of U*R, R[i][j] the sum of from_i * to_j
// over the centred pairs, so that U carries the moving points onto the reference.
Rows BestRotation(const Rows& R)
{
    const double xx = R[0][0], xy = R[0][1], xz = R[0][2];
    const double yx = R[1][0], yy = R[1][1], yz = R[1][2];
    const double zx = R[2][0], zy = R[2][1], zz = R[2][2];
    // For a unit quaternion q, the product q*n*q equals the trace to be maximised, which is why
    // the largest eigenvalue is the one wanted.
    const Rows4 n{{{xx + yy + zz, yz - zy, zx - xz, xy - yx},
                   {yz - zy, xx - yy - zz, xy + yx, zx + xz},
                   {zx - xz, xy + yx, -xx + yy - zz, yz + zy},
                   {xy - yx, zx + xz, yz + zy, -xx - yy + zz}}};
    std::array<double, 4> q = LargestEigenvector(n);
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(norm > 0))
        return Rows{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (double& c : q)
        c /= norm;
    // q and -q give the same matrix, since each entry is built from products of two components, so
    // the eigenvector's sign does not matter. w = z = sqrt(0.5) gives a 90 degree turn about z.
    const double w = q[0], x = q[1], y = q[2], z = q[3];
    return Rows{{{w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)},
                 {2 * (x * y + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)},
                 {2 * (x * z - w * y), 2 * (y * z + w * x), w * w - x * x - y * y + z * z}}};
}

} // namespace

// The motion is worked out completely before points is changed, so points may be the same array as
// from or to, and its length need not match theirs. With no pairs it is left alone; a single pair
// fixes only a shift.
void RMSBestFit(const Point3d::Array& from, const Point3d::Array& to, Point3d::Array& points)
{
    // Only the pairs both arrays hold take part.
    const std::size_t n = std::min(from.size(), to.size());
    if (n < 1)
        return;
    if (n == 1) {
        const detail::Vec3d shift = detail::Vec3d(to[0]) - detail::Vec3d(from[0]);
        for (Point3d& p : points)
            p.SetXYZ(p.GetX() + shift.x, p.GetY() + shift.y, p.GetZ() + shift.z);
        return;
    }

    detail::Vec3d cA{0, 0, 0}, cB{0, 0, 0};
    for (std::size_t k = 0; k < n; ++k) {
        cA.x += from[k].GetX(), cA.y += from[k].GetY(), cA.z += from[k].GetZ();
        cB.x += to[k].GetX(), cB.y += to[k].GetY(), cB.z += to[k].GetZ();
    }
    const double inv = 1.0 / static_cast<double>(n);
    cA = {cA.x * inv, cA.y * inv, cA.z * inv};
    cB = {cB.x * inv, cB.y * inv, cB.z * inv};

    // Centring both sets first removes the shift, leaving a pure rotation to find. If the pairs
    // lie on one line, the turn about that line is undetermined and one of the equally good
    // rotations is used.
    Rows R{};
    for (std::size_t k = 0; k < n; ++k) {
        const detail::Vec3d a = detail::Vec3d(from[k]) - cA;
        const detail::Vec3d b = detail::Vec3d(to[k]) - cB;
        const double av[3] = {a.x, a.y, a.z};
        for (int i = 0; i < 3; ++i) {
            R[i][0] += av[i] * b.x;
            R[i][1] += av[i] * b.y;
            R[i][2] += av[i] * b.z;
        }
    }

    // Horn's unit quaternion: the rotation is the eigenvector of the largest eigenvalue of a
    // symmetric 4x4 matrix built from R. Unlike an ascent over plane rotations it cannot stall
    // at a saddle (half turns, mirror images, reversed lines) and it never yields a reflection.
    const Rows U = BestRotation(R);
    const double ca[3] = {cA.x, cA.y, cA.z};
    const double cb[3] = {cB.x, cB.y, cB.z};
    // T is cB - U*cA, so U*p + T turns about the centre of from and lands on the centre of to in
    // one step.
    double T[3];
    for (int j = 0; j < 3; ++j)
        T[j] = cb[j] - (U[j][0] * ca[0] + U[j][1] * ca[1] + U[j][2] * ca[2]);
    for (Point3d& p : points) {
        const double x = p.GetX(), y = p.GetY(), z = p.GetZ();
        p.SetXYZ(U[0][0] * x + U[0][1] * y + U[0][2] * z + T[0],
                 U[1][0] * x + U[1][1] * y + U[1][2] * z + T[1],
                 U[2][0] * x + U[2][1] * y + U[2][2] * z + T[2]);
    }
}

void Point3d::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

namespace {
bool StoresPointAsDoubles(const CArchive& ar)
{
    // The comparison is signed so that an unset schema, -1 in MFC, falls below 7 and selects
    // doubles; as an unsigned number it would be huge and select floats.
    return ar.GetObjectSchemaSigned() < 7;
}
} // namespace

CArchive& operator<<(CArchive& ar, const Point3d& p)
{
    if (StoresPointAsDoubles(ar))
        return ar << p.GetX() << p.GetY() << p.GetZ();
    return ar << static_cast<float>(p.GetX()) << static_cast<float>(p.GetY()) << static_cast<float>(p.GetZ());
}

CArchive& operator>>(CArchive& ar, Point3d& p)
{
    if (StoresPointAsDoubles(ar)) {
        double x = 0, y = 0, z = 0;
        ar >> x >> y >> z;
        p.SetXYZ(x, y, z);
    } else {
        // The type of the locals decides how many bytes are taken from the archive, so each branch
        // must match its counterpart in operator<<.
        float x = 0, y = 0, z = 0;
        ar >> x >> y >> z;
        p.SetXYZ(x, y, z);
    }
    return ar;
}

CArchive& operator<<(CArchive& ar, const Point3d::Array& points)
{
    ar.WriteCount(static_cast<uint32_t>(points.size()));
    // Components are written one by one instead of through the point operator, which could emit
    // 24-byte records under an old schema while the array reader expects 12.
    for (const Point3d& p : points)
        ar << static_cast<float>(p.GetX()) << static_cast<float>(p.GetY()) << static_cast<float>(p.GetZ());
    return ar;
}

CArchive& operator>>(CArchive& ar, Point3d::Array& points)
{
    const uint32_t count = ar.ReadCount();
    ar.RequireBytes(uint64_t{count} * 12);
    // Reading into a separate array means that an exception on the way leaves points with its old
    // contents.
    Point3d::Array loaded;
    loaded.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        float x = 0, y = 0, z = 0;
        ar >> x >> y >> z;
        loaded.emplace_back(x, y, z);
    }
    points = std::move(loaded);
    return ar;
}

std::istream& operator>>(std::istream& is, Point3d& p)
{
    double x = 0, y = 0, z = 0;
    if (is >> x >> y >> z)
        p.SetXYZ(x, y, z);
    return is;
}

std::ostream& operator<<(std::ostream& os, const Point3d& p)
{
    // A set width applies to one insertion only, so it is saved and set again for y and z. A width
    // of 8 prints (1, 2, 3) as 24 characters with no added spaces between fields.
    const std::streamsize w = os.width();
    if (w < 1)
        return os << p.GetX() << ' ' << p.GetY() << ' ' << p.GetZ();
    os << p.GetX();
    os.width(w);
    os << p.GetY();
    os.width(w);
    return os << p.GetZ();
}

} // namespace Halcyne
