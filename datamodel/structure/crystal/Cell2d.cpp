// Cell2d: the surface cell's geometry and its matrices.
#include "datamodel/structure/crystal/Cell2d.h"

#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/crystal/CellUtil.h"
#include "platform/Archive.h"

#include <cmath>

namespace Halcyne {

// Describes a two-axis cell by the lengths u and v and the angle theta in degrees, and derives the
// matrices the base class tests with. MakeTransforms builds a lattice matrix from these values and
// the orientation and passes it to SetMatricesFromColumns. The matrices are not stored, so both
// ways of loading restore the base part, check the geometry and then remake them.
HALCYNE_IMPLEMENT_CLASS(Cell2d, Cell)

namespace {

// At 0 or 180 degrees u and v would be parallel and the lattice matrix would have no inverse, so
// both ends are kept out by epsilon.
constexpr double kMaxTheta = 180.0 - CellUtil::kEpsilon;

bool ValidSurfaceLength(double x)
{
    // Turns away NaN and infinity as well as zero and negative lengths.
    return std::isfinite(x) && x >= CellUtil::kEpsilon;
}

bool ValidTheta(double theta)
{
    return CellUtil::kEpsilon < theta && theta < kMaxTheta;
}

} // namespace

Cell2d::Cell2d() : Cell2d(nullptr) {}

Cell2d::Cell2d(Object* parent) : Cell(parent) {}

// The base constructor has already copied the matrices, so they need no remaking here.
Cell2d::Cell2d(const Cell2d& other) : Cell(other)
{
    CopyStaticData(other);
}

Cell2d::~Cell2d() = default;

std::unique_ptr<Base> Cell2d::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Cell2d(*this));
}

void Cell2d::CopyStaticData(const Cell2d& other)
{
    m_u = other.m_u;
    m_v = other.m_v;
    m_theta = other.m_theta;
}

void Cell2d::MakeTransforms()
{
    Matrix3x3 columns;
    // The resolved orientation is used, so a stored 0 counts as OrientationSurface.
    CellUtil::MakeSurfaceMatrix(m_u, m_v, m_theta, columns, GetOrientation(true));
    SetMatricesFromColumns(columns);
}

bool Cell2d::SetOrientation(int orientation)
{
    // ValidateLoadedGeometry applies the same upper limit to stored values.
    if (orientation >= 14)
        return false;
    if (ChangeOrientationValue(orientation))
        MakeTransforms();
    return true;
}

int Cell2d::GetOrientation(bool resolve) const
{
    return ResolveOrientation(resolve, CellUtil::OrientationSurface);
}

bool Cell2d::SetGeometry(const float lengths[2], float theta)
{
    return SetGeometry(double{lengths[0]}, double{lengths[1]}, double{theta});
}

bool Cell2d::SetGeometry(const double lengths[2], double theta)
{
    return SetGeometry(lengths[0], lengths[1], theta);
}

bool Cell2d::SetGeometry(double u, double v, double theta)
{
    if (!SetLengths(u, v))
        return false;
    if (!SetTheta(theta))
        return false;
    // SetLengths made the matrices with the former angle, so they are made again for the new one.
    MakeTransforms();
    return true;
}

void Cell2d::GetGeometry(double lengths[2], double* theta) const
{
    lengths[0] = m_u;
    lengths[1] = m_v;
    *theta = m_theta;
}

bool Cell2d::SetLengths(double u, double v)
{
    // Both lengths are checked before either is stored, so a refusal changes nothing.
    if (!ValidSurfaceLength(u) || !ValidSurfaceLength(v))
        return false;
    m_u = u;
    m_v = v;
    MakeTransforms();
    return true;
}

void Cell2d::GetLengths(double* u, double* v) const
{
    *u = m_u;
    *v = m_v;
}

// The slot is a reference to m_u or m_v; a refused value leaves it and the matrices alone.
bool Cell2d::SetOneLength(double& slot, double value)
{
    if (!ValidSurfaceLength(value))
        return false;
    slot = value;
    MakeTransforms();
    return true;
}

bool Cell2d::SetU(double u)
{
    return SetOneLength(m_u, u);
}

bool Cell2d::SetV(double v)
{
    return SetOneLength(m_v, v);
}

bool Cell2d::SetTheta(double theta)
{
    if (!ValidTheta(theta))
        return false;
    m_theta = theta;
    return true;
}

void Cell2d::ValidateLoadedGeometry()
{
    // One bad value replaces all three: u = 5 with v = 0 loads as 10, 10 and 90 degrees.
    if (!ValidSurfaceLength(m_u) || !ValidSurfaceLength(m_v) || !ValidTheta(m_theta)) {
        m_u = 10.0;
        m_v = 10.0;
        m_theta = 90.0;
    }
    if (GetOrientationValue() >= 14)
        SetOrientationValue(CellUtil::OrientationDefault);
}

} // namespace Halcyne

namespace Halcyne {

const PropertyList<Cell2d> Cell2d::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&Cell2d::m_u>("Cell2D Length 0"),
    prop::Field<&Cell2d::m_v>("Cell2D Length 1"),
    prop::Field<&Cell2d::m_theta>("Cell2D Theta"),
}};

void Cell2d::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Cell::GetSetObjectProperties(archive); });
    // Waits for the end of the object, when the lengths, the angle and the orientation have all
    // been read.
    if (archive.GetMethodType() == PropertyArchive::EndObject && archive.IsLoading()) {
        ValidateLoadedGeometry();
        MakeTransforms();
    }
}

void Cell2d::Serialize(CArchive& ar)
{
    // The base part comes first in the stream and brings the orientation that MakeTransforms needs
    // below.
    Cell::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_u << m_v << m_theta;
        return;
    }
    double u = 0, v = 0, theta = 0;
    ar >> u >> v >> theta;
    m_u = u, m_v = v, m_theta = theta;
    ValidateLoadedGeometry();
    MakeTransforms();
}

} // namespace Halcyne
