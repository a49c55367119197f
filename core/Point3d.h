// Point3d: the 3-D point and vector of the system. Three floats are stored; every operation
// computes in double and rounds to float when it stores. Angles are in degrees.
#pragma once

#include <iosfwd>
#include <vector>

class CArchive;

namespace Halcyne {

class RandomSequence;

class Point3d {
public:
    using Array = std::vector<Point3d>;

    struct UninitializedTag {};
    static constexpr UninitializedTag UninitializedPoint{};

    static const Point3d origin;
    static const Point3d zero;
    static const Point3d iVector;
    static const Point3d jVector;
    static const Point3d kVector;
    static const Point3d minimum;
    static const Point3d maximum;

    constexpr Point3d() : m_v{0.0f, 0.0f, 0.0f} {}
    constexpr Point3d(double x, double y, double z)
        : m_v{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} {}
    explicit Point3d(const double* v) : Point3d() { if (v != nullptr) SetXYZ(v[0], v[1], v[2]); }
    explicit Point3d(const float* v) : Point3d() { if (v != nullptr) SetXYZ(v[0], v[1], v[2]); }
    // Leaves the components unset, for arrays about to be filled.
    explicit Point3d(UninitializedTag) {}

    double GetX() const { return m_v[0]; }
    double GetY() const { return m_v[1]; }
    double GetZ() const { return m_v[2]; }
    void GetXYZ(float& x, float& y, float& z) const { x = m_v[0]; y = m_v[1]; z = m_v[2]; }
    void GetXYZ(double& x, double& y, double& z) const { x = m_v[0]; y = m_v[1]; z = m_v[2]; }

    Point3d& SetX(double x) { m_v[0] = static_cast<float>(x); return *this; }
    Point3d& SetY(double y) { m_v[1] = static_cast<float>(y); return *this; }
    Point3d& SetZ(double z) { m_v[2] = static_cast<float>(z); return *this; }
    Point3d& SetXYZ(double x, double y, double z)
    {
        m_v[0] = static_cast<float>(x);
        m_v[1] = static_cast<float>(y);
        m_v[2] = static_cast<float>(z);
        return *this;
    }
    Point3d& SetXYZ(const Point3d& p) { return *this = p; }

    // An index outside 0..2 selects x.
    float& operator[](int i) { return m_v[static_cast<unsigned>(i) < 3u ? i : 0]; }
    const float& operator[](int i) const { return m_v[static_cast<unsigned>(i) < 3u ? i : 0]; }
    operator float*() { return m_v; }
    operator const float*() const { return m_v; }

    Point3d& operator+=(const Point3d& q) { return SetXYZ(GetX() + q.GetX(), GetY() + q.GetY(), GetZ() + q.GetZ()); }
    Point3d& operator-=(const Point3d& q) { return SetXYZ(GetX() - q.GetX(), GetY() - q.GetY(), GetZ() - q.GetZ()); }
    Point3d& operator*=(const Point3d& q) { return SetXYZ(GetX() * q.GetX(), GetY() * q.GetY(), GetZ() * q.GetZ()); }
    // Only when no component of q is zero; otherwise unchanged.
    Point3d& operator/=(const Point3d& q);
    Point3d& operator+=(double s) { return SetXYZ(GetX() + s, GetY() + s, GetZ() + s); }
    Point3d& operator-=(double s) { return SetXYZ(GetX() - s, GetY() - s, GetZ() - s); }
    Point3d& operator*=(double s) { return SetXYZ(GetX() * s, GetY() * s, GetZ() * s); }
    // Only when s is not zero; otherwise unchanged.
    Point3d& operator/=(double s);

    double Dot(const Point3d& q) const { return GetX() * q.GetX() + GetY() * q.GetY() + GetZ() * q.GetZ(); }
    double Sum() const { return GetX() + GetY() + GetZ(); }
    double SumSquares() const { return Dot(*this); }
    double Length2() const { return Dot(*this); }
    double Length() const;
    double SumPowers(int n) const;
    double Distance2(const Point3d& q) const;
    double Distance(const Point3d& q) const;
    // q - p: the vector from this point to q.
    Point3d Direction(const Point3d& q) const { return Point3d(q.GetX() - GetX(), q.GetY() - GetY(), q.GetZ() - GetZ()); }
    Point3d MidPoint(const Point3d& q) const
    {
        return Point3d((GetX() + q.GetX()) * 0.5, (GetY() + q.GetY()) * 0.5, (GetZ() + q.GetZ()) * 0.5);
    }
    // The cross product; when it is exactly zero, Normal() of this vector instead.
    Point3d Cross(const Point3d& q) const;
    // A unit vector perpendicular to this one; (1,1,1)/sqrt(3) for the zero vector.
    Point3d Normal() const;
    // Scales to length L; a zero vector stays zero and a negative L reverses the direction.
    Point3d& ChangeLength(double L);
    Point3d& Normalize() { return ChangeLength(1.0); }
    Point3d& Maximum(const Point3d& q);
    Point3d& Minimum(const Point3d& q);
    // Bounds included.
    bool CheckInsideBox(const Point3d& min, const Point3d& max) const;
    // True when the sum of the absolute component differences is at most tol.
    bool Compare(const Point3d& q, double tol) const;

    // Distance to the infinite line through l1 and l2 (0 when l1 and l2 coincide).
    double DistanceToLine2(const Point3d& l1, const Point3d& l2) const;
    double DistanceToLine(const Point3d& l1, const Point3d& l2) const;
    // Distance to the plane through p0 with normal p1 - p0; side is +1 in front of it, -1 on
    // it or behind it, and is left alone when p1 and p0 coincide (the result is then 0).
    double DistanceToPlane2(const Point3d& p0, const Point3d& p1, int& side) const;
    double DistanceToPlane(const Point3d& p0, const Point3d& p1, int& side) const;
    // The foot of the perpendicular on the line through a and b.
    Point3d ProjectToLine(const Point3d& a, const Point3d& b) const;
    // The projection onto the plane of DistanceToPlane when |p1 - p0| is 1.
    Point3d ProjectToPlane(const Point3d& p0, const Point3d& p1, double& dist, int& side) const;
    Point3d ProjectToPlane(const Point3d& p0, const Point3d& p1, float& dist, int& side) const;

    // Right-handed turns about the coordinate axes through the origin.
    Point3d& RotateAboutX(double degrees);
    Point3d& RotateAboutY(double degrees);
    Point3d& RotateAboutZ(double degrees);

    // Three successive draws of seq.
    static Point3d Random(RandomSequence& seq);
    // A random unit direction from the default generator (not uniform on the sphere).
    static Point3d Random();
    // New direction from three draws, same length.
    Point3d& Randomize(RandomSequence& seq);
    Point3d& Randomize();

    // 24 bytes (three doubles) when the archive's object schema is unset or below 7, else 12.
    void Serialize(CArchive& ar);

private:
    float m_v[3];
};

inline constexpr Point3d Point3d::origin{0.0, 0.0, 0.0};
inline constexpr Point3d Point3d::zero{0.0, 0.0, 0.0};
inline constexpr Point3d Point3d::iVector{1.0, 0.0, 0.0};
inline constexpr Point3d Point3d::jVector{0.0, 1.0, 0.0};
inline constexpr Point3d Point3d::kVector{0.0, 0.0, 1.0};
inline constexpr Point3d Point3d::minimum{-3.4028234663852886e38, -3.4028234663852886e38, -3.4028234663852886e38};
inline constexpr Point3d Point3d::maximum{3.4028234663852886e38, 3.4028234663852886e38, 3.4028234663852886e38};

inline Point3d operator+(const Point3d& a, const Point3d& b) { return Point3d(a) += b; }
inline Point3d operator-(const Point3d& a, const Point3d& b) { return Point3d(a) -= b; }
inline Point3d operator*(const Point3d& a, const Point3d& b) { return Point3d(a) *= b; }
inline Point3d operator*(const Point3d& p, double s) { return Point3d(p) *= s; }
inline Point3d operator*(double s, const Point3d& p) { return Point3d(p) *= s; }
// Componentwise; a copy of a when any component of b is zero.
inline Point3d operator/(const Point3d& a, const Point3d& b) { return Point3d(a) /= b; }
// Divides by s rounded to float; a copy of p when that is zero.
Point3d operator/(const Point3d& p, double s);
inline Point3d operator+(const Point3d& p) { return p; }
inline Point3d operator-(const Point3d& p) { return Point3d(-p.GetX(), -p.GetY(), -p.GetZ()); }

// Equal when the components differ by less than the smallest normal float in sum.
bool operator==(const Point3d& a, const Point3d& b);
inline bool operator!=(const Point3d& a, const Point3d& b) { return !(a == b); }

inline double DotProduct(const Point3d& a, const Point3d& b) { return a.Dot(b); }
inline double Sum(const Point3d& p) { return p.Sum(); }
inline double SumSquares(const Point3d& p) { return p.SumSquares(); }
inline double Length2(const Point3d& p) { return p.Length2(); }
inline double Length(const Point3d& p) { return p.Length(); }
inline double Distance2(const Point3d& a, const Point3d& b) { return a.Distance2(b); }
inline double Distance(const Point3d& a, const Point3d& b) { return a.Distance(b); }
// b - a.
inline Point3d Direction(const Point3d& a, const Point3d& b) { return a.Direction(b); }
inline Point3d MidPoint(const Point3d& a, const Point3d& b) { return a.MidPoint(b); }
inline Point3d CrossProduct(const Point3d& a, const Point3d& b) { return a.Cross(b); }
void CrossProduct(const Point3d& a, const Point3d& b, Point3d& out);
inline Point3d Normal(const Point3d& p) { return p.Normal(); }
// The unit normal of the plane through a, b and c.
Point3d Normal(const Point3d& a, const Point3d& b, const Point3d& c);
inline Point3d ChangeLength(const Point3d& p, double L) { return Point3d(p).ChangeLength(L); }
inline Point3d Normalize(const Point3d& p) { return Point3d(p).Normalize(); }
inline Point3d Maximum(const Point3d& a, const Point3d& b) { return Point3d(a).Maximum(b); }
inline Point3d Minimum(const Point3d& a, const Point3d& b) { return Point3d(a).Minimum(b); }
inline bool CheckPointInsideBox(const Point3d& min, const Point3d& max, const Point3d& p) { return p.CheckInsideBox(min, max); }
inline bool Compare(const Point3d& a, const Point3d& b, double tol) { return a.Compare(b, tol); }

// The angle at b between a and c, 0 to 180 degrees.
double Angle(const Point3d& a, const Point3d& b, const Point3d& c);
// The signed dihedral a-b-c-d, -180 to 180 degrees: positive when a turns clockwise onto d
// seen along b to c.
double Dihedral(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d);
inline double Torsion(const Point3d& a, const Point3d& b, const Point3d& c, const Point3d& d) { return Dihedral(a, b, c, d); }

// Moves every point of `points` by the rigid motion (no reflection, no scaling) that best
// superimposes `from` on `to` in the least-squares sense, over their common length.
void RMSBestFit(const Point3d::Array& from, const Point3d::Array& to, Point3d::Array& points);

CArchive& operator<<(CArchive& ar, const Point3d& p);
CArchive& operator>>(CArchive& ar, Point3d& p);
// Point3d::Array: a count, then raw three-float records whatever the schema.
CArchive& operator<<(CArchive& ar, const Point3d::Array& points);
CArchive& operator>>(CArchive& ar, Point3d::Array& points);
// Three doubles; the point changes only when all three were read.
std::istream& operator>>(std::istream& is, Point3d& p);
std::ostream& operator<<(std::ostream& os, const Point3d& p);

} // namespace Halcyne
