// Point2d: the 2-D point of the annotation layer, two doubles. Angles are in degrees.
#pragma once

#include <iosfwd>
#include <vector>

class CArchive;

namespace Halcyne {

class Point3d;

class Point2d {
public:
    using Array = std::vector<Point2d>;

    static const Point2d origin;
    static const Point2d iVector;
    static const Point2d jVector;
    static const Point2d minimum;
    static const Point2d maximum;

    constexpr Point2d() : m_v{0.0, 0.0} {}
    constexpr Point2d(double x, double y) : m_v{x, y} {}
    // Takes x and y.
    explicit Point2d(const Point3d& p);
    explicit Point2d(const double* v) : Point2d() { if (v != nullptr) SetXY(v[0], v[1]); }
    // Reads x then y; stays (0, 0) when reading fails.
    explicit Point2d(std::istream& is);
    // Loads two doubles.
    explicit Point2d(CArchive& ar);

    double GetX() const { return m_v[0]; }
    double GetY() const { return m_v[1]; }
    void GetXY(float& x, float& y) const { x = static_cast<float>(m_v[0]); y = static_cast<float>(m_v[1]); }
    void GetXY(double& x, double& y) const { x = m_v[0]; y = m_v[1]; }
    void SetX(double x) { m_v[0] = x; }
    void SetY(double y) { m_v[1] = y; }
    void SetXY(double x, double y) { m_v[0] = x; m_v[1] = y; }
    void SetXY(const Point3d& p);

    // An index outside 0..1 selects x.
    double& operator[](int i) { return m_v[static_cast<unsigned>(i) < 2u ? i : 0]; }
    double operator[](int i) const { return m_v[static_cast<unsigned>(i) < 2u ? i : 0]; }
    operator double*() { return m_v; }
    operator const double*() const { return m_v; }

    Point2d& operator+=(const Point2d& q) { m_v[0] += q.m_v[0]; m_v[1] += q.m_v[1]; return *this; }
    Point2d& operator-=(const Point2d& q) { m_v[0] -= q.m_v[0]; m_v[1] -= q.m_v[1]; return *this; }
    Point2d& operator*=(const Point2d& q) { m_v[0] *= q.m_v[0]; m_v[1] *= q.m_v[1]; return *this; }
    Point2d& operator*=(double s) { m_v[0] *= s; m_v[1] *= s; return *this; }
    // Only when neither component of q is zero; otherwise unchanged.
    Point2d& operator/=(const Point2d& q)
    {
        if (q.m_v[0] != 0 && q.m_v[1] != 0) {
            m_v[0] /= q.m_v[0];
            m_v[1] /= q.m_v[1];
        }
        return *this;
    }
    // Only when s is not zero; otherwise unchanged.
    Point2d& operator/=(double s)
    {
        if (s != 0) {
            m_v[0] /= s;
            m_v[1] /= s;
        }
        return *this;
    }

    double Dot(const Point2d& q) const { return m_v[0] * q.m_v[0] + m_v[1] * q.m_v[1]; }
    double Sum() const { return m_v[0] + m_v[1]; }
    double SumSquares() const { return Dot(*this); }
    double Length2() const { return Dot(*this); }
    double Length() const;
    double Distance2(const Point2d& q) const { return Point2d(q.m_v[0] - m_v[0], q.m_v[1] - m_v[1]).Length2(); }
    double Distance(const Point2d& q) const;
    // q - p.
    Point2d Direction(const Point2d& q) const { return Point2d(q.m_v[0] - m_v[0], q.m_v[1] - m_v[1]); }
    Point2d MidPoint(const Point2d& q) const { return Point2d((m_v[0] + q.m_v[0]) * 0.5, (m_v[1] + q.m_v[1]) * 0.5); }
    double SumPowers(unsigned n) const;

    Point2d& Maximum(const Point2d& q);
    Point2d& Minimum(const Point2d& q);
    void ChangeLength(double L);
    void Normalize() { ChangeLength(1.0); }
    // Counter-clockwise by degrees; whole turns change nothing.
    void Rotate(double degrees);

    void Serialize(CArchive& ar);

private:
    double m_v[2];
};

inline constexpr Point2d Point2d::origin{0.0, 0.0};
inline constexpr Point2d Point2d::iVector{1.0, 0.0};
inline constexpr Point2d Point2d::jVector{0.0, 1.0};
inline constexpr Point2d Point2d::minimum{-3.4028234663852886e38, -3.4028234663852886e38};
inline constexpr Point2d Point2d::maximum{3.4028234663852886e38, 3.4028234663852886e38};

inline Point2d operator+(const Point2d& a, const Point2d& b) { return Point2d(a) += b; }
inline Point2d operator-(const Point2d& a, const Point2d& b) { return Point2d(a) -= b; }
inline Point2d operator*(const Point2d& a, const Point2d& b) { return Point2d(a) *= b; }
inline Point2d operator*(const Point2d& p, double s) { return Point2d(p) *= s; }
inline Point2d operator*(double s, const Point2d& p) { return Point2d(p) *= s; }
inline Point2d operator/(const Point2d& a, const Point2d& b) { return Point2d(a) /= b; }
inline Point2d operator/(const Point2d& p, double s) { return Point2d(p) /= s; }
inline Point2d operator+(const Point2d& p) { return p; }
inline Point2d operator-(const Point2d& p) { return Point2d(-p.GetX(), -p.GetY()); }

// Equal when the components differ by less than the smallest normal float in sum.
int operator==(const Point2d& a, const Point2d& b);
inline int operator!=(const Point2d& a, const Point2d& b) { return !(a == b); }

inline Point2d Direction(const Point2d& a, const Point2d& b) { return a.Direction(b); }
inline double Distance(const Point2d& a, const Point2d& b) { return a.Distance(b); }
inline double Distance2(const Point2d& a, const Point2d& b) { return a.Distance2(b); }
inline double Length(const Point2d& p) { return p.Length(); }
inline double Length2(const Point2d& p) { return p.Length2(); }
inline double SumSquares(const Point2d& p) { return p.SumSquares(); }
inline Point2d MidPoint(const Point2d& a, const Point2d& b) { return a.MidPoint(b); }
inline double Sum(const Point2d& p) { return p.Sum(); }
inline double SumPowers(const Point2d& p, unsigned n) { return p.SumPowers(n); }
// The angle at b between a and c, 0 to 180 degrees.
double Angle(const Point2d& a, const Point2d& b, const Point2d& c);

// Two doubles, whatever the archive's schema.
CArchive& operator<<(CArchive& ar, const Point2d& p);
CArchive& operator>>(CArchive& ar, Point2d& p);
// Point2d::Array: a count, then raw two-double records.
CArchive& operator<<(CArchive& ar, const Point2d::Array& points);
CArchive& operator>>(CArchive& ar, Point2d::Array& points);
// x then y; the point changes only when both were read.
std::istream& operator>>(std::istream& is, Point2d& p);
std::ostream& operator<<(std::ostream& os, const Point2d& p);

} // namespace Halcyne
