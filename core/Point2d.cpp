// Point2d measures, rotation and input/output.
#include "core/Point2d.h"

#include "core/Point3d.h"
#include "core/Vec3d.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

namespace Halcyne {

// Computes lengths, angles and turns for a pair of doubles and moves such pairs through archives
// and text streams. The stream and archive constructors start from (0, 0) and then go through the
// extraction operators, and Serialize only picks the direction. The archive layout, x then y,
// therefore lives in one pair of operators, which the array versions reuse.
Point2d::Point2d(const Point3d& p) : m_v{p.GetX(), p.GetY()} {}

Point2d::Point2d(std::istream& is) : Point2d()
{
    is >> *this;
}

Point2d::Point2d(CArchive& ar) : Point2d()
{
    ar >> *this;
}

void Point2d::SetXY(const Point3d& p)
{
    SetXY(p.GetX(), p.GetY());
}

double Point2d::Length() const
{
    return std::sqrt(Length2());
}

double Point2d::Distance(const Point2d& q) const
{
    return std::sqrt(Distance2(q));
}

double Point2d::SumPowers(unsigned n) const
{
    return std::pow(m_v[0], n) + std::pow(m_v[1], n);
}

Point2d& Point2d::Maximum(const Point2d& q)
{
    m_v[0] = std::max(m_v[0], q.m_v[0]);
    m_v[1] = std::max(m_v[1], q.m_v[1]);
    return *this;
}

Point2d& Point2d::Minimum(const Point2d& q)
{
    m_v[0] = std::min(m_v[0], q.m_v[0]);
    m_v[1] = std::min(m_v[1], q.m_v[1]);
    return *this;
}

// (3, 4) with L = 10 is scaled by 10 / 5 to (6, 8); a zero vector has no direction to scale and
// stays zero.
void Point2d::ChangeLength(double L)
{
    const double len = Length();
    if (len != L && len > 0)
        *this *= L / len;
}

void Point2d::Rotate(double degrees)
{
    if (std::fmod(degrees, 360.0) == 0)
        return;
    const double rad = degrees * detail::kDegToRad;
    const double c = std::cos(rad), s = std::sin(rad);
    // Both results need both old components, so they are copied before m_v[0] is overwritten.
    const double x = m_v[0], y = m_v[1];
    m_v[0] = x * c - y * s;
    m_v[1] = y * c + x * s;
}

void Point2d::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << *this;
    else
        ar >> *this;
}

int operator==(const Point2d& a, const Point2d& b)
{
    return std::abs(a.GetX() - b.GetX()) + std::abs(a.GetY() - b.GetY()) <= detail::kSmallestNormalFloat;
}

double Angle(const Point2d& a, const Point2d& b, const Point2d& c)
{
    const Point2d u = a - b;
    const Point2d v = c - b;
    const double s = u.Length2() * v.Length2();
    double x = u.Dot(v);
    // Tiny arms keep the small dot product, giving about 90 degrees; the clamp stops rounding just
    // past 1 from turning acos into NaN.
    if (s > detail::kFloatEpsilon)
        x = std::clamp(x / std::sqrt(s), -1.0, 1.0);
    return std::acos(x) * detail::kRadToDeg;
}

CArchive& operator<<(CArchive& ar, const Point2d& p)
{
    return ar << p.GetX() << p.GetY();
}

CArchive& operator>>(CArchive& ar, Point2d& p)
{
    double x = 0, y = 0;
    ar >> x >> y;
    p.SetXY(x, y);
    return ar;
}

CArchive& operator<<(CArchive& ar, const Point2d::Array& points)
{
    ar.WriteCount(static_cast<uint32_t>(points.size()));
    for (const Point2d& p : points)
        ar << p;
    return ar;
}

CArchive& operator>>(CArchive& ar, Point2d::Array& points)
{
    const uint32_t count = ar.ReadCount();
    // The count is widened first: 2^28 points times 16 bytes would wrap to 0 in 32 bits.
    ar.RequireBytes(uint64_t{count} * 16);
    Point2d::Array loaded(count);
    for (Point2d& p : loaded)
        ar >> p;
    points = std::move(loaded);
    return ar;
}

std::istream& operator>>(std::istream& is, Point2d& p)
{
    double x = 0, y = 0;
    if (is >> x >> y)
        p.SetXY(x, y);
    return is;
}

std::ostream& operator<<(std::ostream& os, const Point2d& p)
{
    // Each insertion resets the width to 0, so it is saved here for y.
    const std::streamsize w = os.width();
    os << p.GetX();
    if (w < 1)
        os << ' ';
    else
        os.width(w);
    return os << p.GetY();
}

} // namespace Halcyne
