// Volume grids: lattice geometry, index and position rules, statistics and the archive form.
#include "core/NComponentVolume.h"

#include "core/Matrix3x3.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace Halcyne {

namespace {

// Grid indices are clamped to this before they become ints.
constexpr double kIndexLimit = 1 << 30;

// Converts a double to a grid index without the undefined cast of an out-of-range value.
// Infinities become plus or minus 2^30, and NaN fails both sign tests and becomes 0.
int ToIndex(double v)
{
    if (!std::isfinite(v))
        return v > 0 ? static_cast<int>(kIndexLimit) : (v < 0 ? -static_cast<int>(kIndexLimit) : 0);
    return static_cast<int>(std::clamp(v, -kIndexLimit, kIndexLimit));
}

bool ValidSpacing(float d)
{
    return std::isfinite(d) && d > 0.0f;
}

// Coordinates start at 0 and leave the origin out: 3 points with d = 0.5 give 0, 0.5, 1.
// Multiplying i by d, instead of adding d repeatedly, keeps rounding errors from piling up along
// the axis.
void FillAxis(std::vector<float>& axis, int points, float d)
{
    axis.clear();
    axis.resize(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
        axis[static_cast<std::size_t>(i)] = static_cast<float>(i) * d;
}

} // namespace

VolumeGrid::VolumeGrid(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz)
{
    SetGrid(nx, ny, nz, origin, dx, dy, dz);
}

// An axis with n intervals has n + 1 points, so counts of 2, 3, 4 give 3 * 4 * 5 = 60 points, and
// a count of 0 still gives one layer. A result of 0 means an unusable spacing; a result above
// kMaxPoints means the grid is too large.
int64_t VolumeGrid::CountPoints(const int32_t n[3], const float d[3])
{
    int64_t points = 1;
    for (int a = 0; a < 3; ++a) {
        if (!ValidSpacing(d[a]))
            return 0;
        // Widened before the + 1, since a count of INT32_MAX would overflow in 32 bits.
        const int64_t axis = static_cast<int64_t>(std::max(n[a], 0)) + 1;
        if (axis > kMaxAxisPoints)
            return kMaxPoints + 1;
        // Cannot overflow: the product so far is at most 2^31 - 1 and the axis at most 2^20, so
        // the result stays below 2^51.
        points *= axis;
        if (points > kMaxPoints)
            return points; // beyond the cap; callers refuse it
    }
    return points;
}

// Sets the primary fields and rebuilds everything derived from them. On refusal the origin and the
// angles are still kept, and the far corner falls back to the origin.
void VolumeGrid::SetGrid(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz)
{
    const int32_t n[3] = {std::max(nx, 0), std::max(ny, 0), std::max(nz, 0)};
    const float d[3] = {dx, dy, dz};
    for (int a = 0; a < 3; ++a)
        m_origin[a] = origin != nullptr ? origin[a] : 0.0f;
    const bool finiteOrigin = std::isfinite(m_origin[0]) && std::isfinite(m_origin[1]) && std::isfinite(m_origin[2]);
    const int64_t points = CountPoints(n, d);
    if (points == 0 || points > kMaxPoints || !finiteOrigin) {
        // An empty grid: no points, no cells, no axes.
        m_nx = m_ny = m_nz = 0;
        m_NX = m_NY = m_NZ = 0;
        m_slabCells = m_slabPoints = m_numPoints = m_numCells = 0;
        m_dx = m_dy = m_dz = 0;
        for (int a = 0; a < 3; ++a) {
            m_half[a] = m_inverse[a] = 0;
            m_farCorner[a] = m_origin[a];
        }
        m_X.clear();
        m_Y.clear();
        m_Z.clear();
        return;
    }
    m_nx = n[0];
    m_ny = n[1];
    m_nz = n[2];
    m_NX = m_nx + 1;
    m_NY = m_ny + 1;
    m_NZ = m_nz + 1;
    // The int products are in range because a slab has no more points than the grid, whose total
    // was checked above.
    m_slabCells = m_ny * m_nz;
    m_slabPoints = m_NY * m_NZ;
    m_dx = dx;
    m_dy = dy;
    m_dz = dz;
    for (int a = 0; a < 3; ++a) {
        m_half[a] = d[a] * 0.5f;
        m_inverse[a] = 1.0f / d[a];
    }
    // The far corner needs the counts, spacings and origin stored above. SetCellAngles is called
    // with the present angles only to recompute the skewed corner.
    if (IsOrthogonal()) {
        m_farCorner[0] = m_origin[0] + static_cast<float>(m_nx) * m_dx;
        m_farCorner[1] = m_origin[1] + static_cast<float>(m_ny) * m_dy;
        m_farCorner[2] = m_origin[2] + static_cast<float>(m_nz) * m_dz;
    } else {
        SetCellAngles(m_alpha, m_beta, m_gamma);
    }
    m_numPoints = static_cast<int>(points);
    m_numCells = static_cast<int>(static_cast<int64_t>(m_nx) * m_ny * m_nz);
    FillAxis(m_X, m_NX, m_dx);
    FillAxis(m_Y, m_NY, m_dy);
    FillAxis(m_Z, m_NZ, m_dz);
}

// The skewed far corner is derived from the current counts, spacings and origin, so SetGrid calls
// this again whenever those change.
void VolumeGrid::SetCellAngles(double alpha, double beta, double gamma)
{
    m_alpha = static_cast<float>(alpha);
    m_beta = static_cast<float>(beta);
    m_gamma = static_cast<float>(gamma);
    if (IsOrthogonal())
        return;
    // The fractional point (1, 1, 1) times the matrix is the sum of the three cell edges, the
    // diagonal from the origin to the opposite corner.
    const Point3d far = Point3d(1, 1, 1) * GetCellMatrix();
    m_farCorner[0] = static_cast<float>(m_origin[0] + far.GetX());
    m_farCorner[1] = static_cast<float>(m_origin[1] + far.GetY());
    m_farCorner[2] = static_cast<float>(m_origin[2] + far.GetZ());
}

Matrix3x3 VolumeGrid::GetCellMatrix() const
{
    Matrix3x3 m;
    m.FractionalToCartesian(m_nx * static_cast<double>(m_dx), m_ny * static_cast<double>(m_dy),
                            m_nz * static_cast<double>(m_dz), m_alpha, m_beta, m_gamma);
    return m;
}

// Adding half a spacing before truncating rounds to the nearest point: with origin 0 and spacing
// 0.5, 0.8 gives (0.8 + 0.25) * 2 = 2.1, so index 2. The result can lie outside the grid, so check
// it before passing it to Index or GetAxisPoint.
void VolumeGrid::GetGridIndex(const Point3d& p, int& i, int& j, int& k) const
{
    if (IsOrthogonal()) {
        i = ToIndex(std::trunc((p.GetX() - m_origin[0] + m_dx / 2.0) * m_inverse[0]));
        j = ToIndex(std::trunc((p.GetY() - m_origin[1] + m_dy / 2.0) * m_inverse[1]));
        k = ToIndex(std::trunc((p.GetZ() - m_origin[2] + m_dz / 2.0) * m_inverse[2]));
        return;
    }
    // Undoes ToPosition: the inverse matrix gives fractions of the whole grid, which are scaled to
    // lengths so that the origin can be subtracted along the axes.
    Matrix3x3 inverse = GetCellMatrix();
    inverse.Invert();
    const Point3d f = p * inverse;
    const double L[3] = {m_nx * static_cast<double>(m_dx), m_ny * static_cast<double>(m_dy),
                         m_nz * static_cast<double>(m_dz)};
    // With n = 10, spacing 0.5 (L = 5), origin 1 and fraction 0.5, this is (2.5 - 1) / 5 = 0.3,
    // which then gives index trunc(3 + 0.5) = 3.
    const double r[3] = {(f.GetX() * L[0] - m_origin[0]) / L[0], (f.GetY() * L[1] - m_origin[1]) / L[1],
                         (f.GetZ() * L[2] - m_origin[2]) / L[2]};
    i = ToIndex(std::trunc(m_nx * r[0] + 0.5));
    j = ToIndex(std::trunc(m_ny * r[1] + 0.5));
    k = ToIndex(std::trunc(m_nz * r[2] + 0.5));
}

Point3d VolumeGrid::GetAxisPoint(int i, int j, int k) const
{
    return Point3d(m_X[static_cast<std::size_t>(i)], m_Y[static_cast<std::size_t>(j)], m_Z[static_cast<std::size_t>(k)]);
}

// In a skewed grid the origin is an offset along the cell axes, so it is added before the division
// by the lengths and goes through the matrix with v.
Point3d VolumeGrid::ToPosition(const Point3d& v) const
{
    const Point3d origin = GetOriginPoint();
    if (IsOrthogonal())
        return origin + v;
    const Point3d lengths(m_nx * static_cast<double>(m_dx), m_ny * static_cast<double>(m_dy),
                          m_nz * static_cast<double>(m_dz));
    return ((v + origin) / lengths) * GetCellMatrix();
}

void VolumeGrid::GetCorners(Point3d corners[8]) const
{
    static constexpr int kUnitCube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    if (IsOrthogonal()) {
        for (int n = 0; n < 8; ++n) {
            const int* c = kUnitCube[n];
            corners[n] = Point3d(c[0] ? m_farCorner[0] : m_origin[0], c[1] ? m_farCorner[1] : m_origin[1],
                                 c[2] ? m_farCorner[2] : m_origin[2]);
        }
        return;
    }
    const Point3d lengths(m_nx * static_cast<double>(m_dx), m_ny * static_cast<double>(m_dy),
                          m_nz * static_cast<double>(m_dz));
    const Matrix3x3 m = GetCellMatrix();
    const Point3d origin = GetOriginPoint();
    // The mapping of ToPosition, applied to the unit corner scaled by the edge lengths.
    for (int n = 0; n < 8; ++n) {
        const Point3d u(kUnitCube[n][0], kUnitCube[n][1], kUnitCube[n][2]);
        corners[n] = ((u * lengths + origin) / lengths) * m;
    }
}

// The field order must match WriteGeometry. Values are returned as stored, so counts may be
// negative and spacings invalid until the caller has checked them.
VolumeGrid::StoredGeometry VolumeGrid::ReadGeometry(CArchive& ar)
{
    StoredGeometry g;
    ar >> g.origin;
    for (int32_t& n : g.n)
        ar >> n;
    for (float& d : g.d)
        ar >> d;
    for (float& a : g.angles)
        ar >> a;
    return g;
}

// An empty grid is written with zero counts and spacings, which CountPoints turns into 0 points
// again on loading.
void VolumeGrid::WriteGeometry(CArchive& ar) const
{
    ar << GetOriginPoint();
    ar << static_cast<int32_t>(m_nx) << static_cast<int32_t>(m_ny) << static_cast<int32_t>(m_nz);
    ar << m_dx << m_dy << m_dz;
    ar << m_alpha << m_beta << m_gamma;
}

// The angles go in first because SetGrid derives the far corner from them.
void VolumeGrid::Apply(const StoredGeometry& g)
{
    const float origin[3] = {static_cast<float>(g.origin.GetX()), static_cast<float>(g.origin.GetY()),
                             static_cast<float>(g.origin.GetZ())};
    m_alpha = g.angles[0];
    m_beta = g.angles[1];
    m_gamma = g.angles[2];
    SetGrid(g.n[0], g.n[1], g.n[2], origin, g.d[0], g.d[1], g.d[2]);
}

// NComponentVolume

template <typename T>
NComponentVolume<T>::NComponentVolume(int n)
    : m_components(static_cast<std::size_t>(std::max(n, 0))), m_integers(static_cast<std::size_t>(std::max(n, 0)), 0)
{
}

template <typename T>
NComponentVolume<T>::NComponentVolume(int n, int nx, int ny, int nz, const float* origin, float dx, float dy,
                                      float dz)
    : VolumeGrid(nx, ny, nz, origin, dx, dy, dz), m_components(static_cast<std::size_t>(std::max(n, 0)))
{
    // The base class is built first, so m_numPoints is already final here; it is 0 for a refused
    // grid, which leaves the components empty.
    for (auto& c : m_components)
        c.assign(static_cast<std::size_t>(m_numPoints), T(0));
}

template <typename T>
void NComponentVolume<T>::SetDimensions(int nx, int ny, int nz, const float* origin, float dx, float dy, float dz)
{
    SetGrid(nx, ny, nz, origin, dx, dy, dz);
    for (auto& c : m_components) {
        // Without the clear, resize would keep the old samples and zero only the added ones.
        c.clear();
        c.resize(static_cast<std::size_t>(m_numPoints), T(0));
    }
    m_integers.clear();
}

template <typename T>
void NComponentVolume<T>::Describe(int component, float& minimum, float& maximum, int bins,
                                   std::vector<int>& histogram) const
{
    if (m_numPoints == 0 || component < 0 || component >= GetNumComponents())
        return;
    const std::vector<T>& values = m_components[static_cast<std::size_t>(component)];
    bool any = false;
    float lo = 0, hi = 0;
    for (const T& value : values) {
        const float v = static_cast<float>(value);
        if (!std::isfinite(v))
            continue;
        if (!any) {
            lo = hi = v;
            any = true;
        }
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (!any)
        return;
    minimum = lo;
    maximum = hi;
    if (bins < 1)
        return;
    histogram.assign(static_cast<std::size_t>(bins), 0);
    // In doubles: the span of two finite floats may exceed the float range.
    const double width = (static_cast<double>(hi) - lo) / bins;
    // When all finite values are equal the width is 0; the histogram then stays at zeros, and the
    // division below is avoided.
    if (!(width > 0.0))
        return;
    for (const T& value : values) {
        const float v = static_cast<float>(value);
        if (!std::isfinite(v))
            continue;
        // For values 0 to 10 in 5 bins the width is 2: 3 falls in bin 1, while 10 gives 5 and is
        // moved to the last bin, 4. The comparison is made in double, before the cast to int.
        const double bin = std::trunc((static_cast<double>(v) - lo) / width);
        const int b = !(bin < bins - 1) ? bins - 1 : static_cast<int>(std::max(bin, 0.0));
        ++histogram[static_cast<std::size_t>(b)];
    }
}

template <typename T>
void NComponentVolume<T>::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteGeometry(ar);
        ar << static_cast<int32_t>(m_components.size());
        for (const auto& c : m_components) {
            ar.WriteCount(static_cast<uint32_t>(c.size()));
            if (!c.empty())
                ar.Write(c.data(), static_cast<unsigned>(c.size() * sizeof(T)));
        }
        ar.WriteCount(static_cast<uint32_t>(m_integers.size()));
        if (!m_integers.empty())
            ar.Write(m_integers.data(), static_cast<unsigned>(m_integers.size() * sizeof(int32_t)));
        return;
    }
    const StoredGeometry g = ReadGeometry(ar);
    // Clamped as in SetGrid, so that the point count checked here is the one Apply will arrive at.
    const int32_t n[3] = {std::max(g.n[0], 0), std::max(g.n[1], 0), std::max(g.n[2], 0)};
    const float origin[3] = {static_cast<float>(g.origin.GetX()), static_cast<float>(g.origin.GetY()),
                             static_cast<float>(g.origin.GetZ())};
    int64_t points = CountPoints(n, g.d);
    if (points > kMaxPoints)
        throw CArchiveException(CArchiveException::badIndex);
    // SetGrid makes an empty grid of a non-finite origin, so the stored components must then be
    // empty too.
    if (!(std::isfinite(origin[0]) && std::isfinite(origin[1]) && std::isfinite(origin[2])))
        points = 0;
    int32_t count = 0;
    ar >> count;
    // Every component takes at least its two-byte count.
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    ar.RequireBytes(static_cast<uint64_t>(count) * 2);
    std::vector<std::vector<T>> components(static_cast<std::size_t>(count));
    for (auto& c : components) {
        const uint32_t elements = ar.ReadCount();
        // Keeps the rule that each component holds exactly one value per grid point, which Index
        // relies on.
        if (static_cast<int64_t>(elements) != points)
            throw CArchiveException(CArchiveException::badIndex);
        // Checked before the resize, so a false count cannot cause a large allocation.
        ar.RequireBytes(static_cast<uint64_t>(elements) * sizeof(T));
        c.resize(elements);
        if (elements != 0)
            ar.ReadExact(c.data(), elements * sizeof(T));
    }
    // The integer array has its own length, which is not tied to the point count.
    const uint32_t integerCount = ar.ReadCount();
    ar.RequireBytes(static_cast<uint64_t>(integerCount) * sizeof(int32_t));
    std::vector<int32_t> integers(integerCount);
    if (integerCount != 0)
        ar.ReadExact(integers.data(), integerCount * sizeof(int32_t));
    // The members change only from here on; an exception from the reads and checks above leaves
    // the volume as it was.
    Apply(g);
    m_components = std::move(components);
    m_integers = std::move(integers);
}

// The template members are defined in this source file, so another sample type needs its own
// instantiation here, with a matching extern declaration in the header.
template class NComponentVolume<float>;

} // namespace Halcyne
