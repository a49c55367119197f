// Geometric and Geometric3d.
#include "datamodel/object/Geometric.h"

#include "core/Color.h"
#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/Matrix4x4.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Gives objects a position, moves them singly or with the tree below, and exposes the position as
// text properties and in archives. Geometric stores nothing: its GetXYZ answers the origin and its
// SetXYZ only raises the Moved notice. Geometric3d keeps the position and stores a new one before
// calling that base method, so callbacks run after the change. The single moves read GetXYZ and
// write through SetXYZ, which is what makes them raise the notice.
HALCYNE_IMPLEMENT_CLASS(Geometric, Object)
HALCYNE_IMPLEMENT_CLASS(Geometric3d, Geometric)

namespace {

// One coordinate of the position, by index.
template <int K>
std::string CoordinateText(const Geometric& g)
{
    const Point3d p = g.GetXYZ();
    return FormatText("%.4f", K == 0 ? p.GetX() : K == 1 ? p.GetY() : p.GetZ());
}

// Changes one coordinate and keeps the other two: setting Y to 2.5 on (1, 2, 3) gives (1, 2.5, 3).
// Text that cannot be read returns false before anything is written.
template <int K>
bool SetCoordinate(Geometric& g, const std::string& value)
{
    double v = 0;
    if (!ReadLeadingDoubles(value, &v, 1))
        return false;
    const Point3d p = g.GetXYZ();
    double c[3] = {p.GetX(), p.GetY(), p.GetZ()};
    c[K] = v;
    g.SetXYZ(Point3d(c[0], c[1], c[2]));
    return true;
}

// The position whole, and each coordinate as text only.
const ShownPropertyList<Geometric> kGeometricShown{
    {.name = "XYZ",
     .text =
         [](const Geometric& g) {
             const Point3d p = g.GetXYZ();
             return FormatText("%.4f %.4f %.4f", p.GetX(), p.GetY(), p.GetZ());
         },
     .set =
         [](Geometric& g, const std::string& value) {
             double v[3];
             // Needs three numbers; otherwise the position stays and no notice is raised.
             if (!ReadLeadingDoubles(value, v, 3))
                 return false;
             g.SetXYZ(Point3d(v[0], v[1], v[2]));
             return true;
         },
     .access = 3,
     .describe = [](const Geometric& g) { return ObjectProperty("XYZ", g.GetXYZ(), 3, ObjectProperty::Point3dValue); }},
    {.name = "X", .text = CoordinateText<0>, .set = SetCoordinate<0>, .describedInBase = true},
    {.name = "Y", .text = CoordinateText<1>, .set = SetCoordinate<1>, .describedInBase = true},
    {.name = "Z", .text = CoordinateText<2>, .set = SetCoordinate<2>, .describedInBase = true},
};

} // namespace

// Geometric

Geometric::Geometric() = default;

Geometric::Geometric(Object* parent) : EventMaskLevel(parent) {}

Geometric::Geometric(const Geometric& other) : EventMaskLevel(other) {}

Point3d Geometric::GetXYZ() const
{
    return Point3d(0, 0, 0);
}

void Geometric::SetXYZ(const Point3d&)
{
    // Raised without comparing positions, so setting the same position again also notifies.
    DoNotify(Geometric::classType, Moved);
}

void Geometric::Rotate(const Point3d& axis, const Point3d& centre, double degrees)
{
    Transform(Matrix4x4(axis, centre, degrees));
}

void Geometric::Rotate(const Point3d& axis, double degrees)
{
    const Matrix4x4 rotation(axis, degrees);
    SetXYZ(rotation.Rotate(GetXYZ()));
}

void Geometric::Transform(const Matrix4x4& matrix)
{
    SetXYZ(matrix.Transform(GetXYZ()));
}

void Geometric::Translate(const Point3d& offset)
{
    SetXYZ(GetXYZ() + offset);
}

// Applies the move to this object and then to the Geometric objects below it. The move passed in
// has to affect one object alone, since the walk reaches the others itself; passing a tree move
// would shift lower objects repeatedly.
template <typename Move>
void Geometric::ApplyToTree(Move move)
{
    move(*this);
    ForEachBelowOfClass<Geometric>(*this, [&](Geometric* g) { move(*g); });
}

void Geometric::RotateTree(const Point3d& axis, const Point3d& centre, double degrees)
{
    ApplyToTree([&](Geometric& g) { g.Rotate(axis, centre, degrees); });
}

void Geometric::TranslateTree(const Point3d& offset)
{
    ApplyToTree([&](Geometric& g) { g.Translate(offset); });
}

void Geometric::TransformTree(const Matrix4x4& matrix)
{
    ApplyToTree([&](Geometric& g) { g.Transform(matrix); });
}

// Averages the positions of the Geometric objects below with equal weight, leaving out this
// object's own: (0, 0, 0) and (2, 4, 0) give (1, 2, 0). A plain Geometric below counts with the
// origin it reports.
Point3d Geometric::CalculateCenter() const
{
    double sum[3] = {0, 0, 0};
    long count = 0;
    ForEachBelowOfClass<Geometric>(*this, [&](const Geometric* g) {
        const Point3d p = g->GetXYZ();
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        sum[2] += p.GetZ();
        ++count;
    });
    // Avoids dividing by zero and lets an object with nothing below answer with its own position.
    if (count == 0)
        return GetXYZ();
    return Point3d(sum[0] / double(count), sum[1] / double(count), sum[2] / double(count));
}

void Geometric::CalculateExtents(Point3d& upper, Point3d& lower) const
{
    // The answer for an object with nothing below: a box of no size at its own position. Once
    // anything is found below, this position no longer counts.
    upper = lower = GetXYZ();
    // Starting from the opposite limits lets the first position found set both corners.
    Point3d high = Point3d::minimum;
    Point3d low = Point3d::maximum;
    bool any = false;
    ForEachBelowOfClass<Geometric>(*this, [&](const Geometric* g) {
        const Point3d p = g->GetXYZ();
        high.Maximum(p);
        low.Minimum(p);
        any = true;
    });
    if (any) {
        upper = high;
        lower = low;
    }
}

Point3d Geometric::GetAnnotationXYZ() const
{
    Point3d upper, lower;
    CalculateExtents(upper, lower);
    // For an object with nothing below, this is its own position.
    return upper;
}

void Geometric::DisplayJack(const Color& color, uint32_t oid, DisplayList3D& list) const
{
    if (list.GetRenderMode() == 0)
        return;
    const Point3d p = GetXYZ();
    const Point3d arms[3] = {Point3d(0.2, 0, 0), Point3d(0, 0.2, 0), Point3d(0, 0, 0.2)};
    // Each arm reaches 0.2 to both sides of the position, so the cross is 0.4 long on each axis.
    for (const Point3d& d : arms)
        list.Add(LinePrimitive(p + d, p - d, color, 1, 0));
    // Only the dot carries the object's identifier; the three lines are added with 0 instead.
    list.Add(DotPrimitive(p, color, 1, oid));
}

// Property protocol

std::string Geometric::GetPropertyAsString(const std::string& name) const
{
    return kGeometricShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

bool Geometric::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kGeometricShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

ObjectProperty Geometric::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kGeometricShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

int Geometric::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kGeometricShown.List(*this, properties);
}

// Geometric3d

Geometric3d::Geometric3d() = default;

Geometric3d::Geometric3d(Object* parent) : Geometric(parent) {}

Geometric3d::Geometric3d(const Geometric3d& other) : Geometric(other), m_position(other.m_position) {}

std::unique_ptr<Base> Geometric3d::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Geometric3d(*this));
}

void Geometric::GetSetObjectProperties(PropertyArchive& archive)
{
    Object::GetSetObjectProperties(archive);
}

const PropertyList<Geometric3d> Geometric3d::kProperties{NameMatch::Exact, {
    prop::Block("XYZ", [](const Geometric3d& g, CArchive& ar) { ar << g.m_position; },
          [](Geometric3d& g, CArchive& ar) {
              // The block's length tells its form whatever the outer archive's schema: three
              // floats, or three doubles from writers before schema 7.
              const uint64_t length = ar.BytesLeft();
              // Three 4-byte floats make 12 bytes and three 8-byte doubles make 24. Any other
              // length leaves the schema as it was.
              if (length == 12)
                  ar.SetObjectSchema(10);
              else if (length == 24)
                  ar.SetObjectSchema(6);
              // Read into a local first, so a read that throws leaves the old position. The member
              // is then set directly, and loading raises no Moved notice.
              Point3d p;
              ar >> p;
              g.m_position = p;
          }),
}};

void Geometric3d::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric::GetSetObjectProperties(archive); });
}

void Geometric3d::Serialize(CArchive& ar)
{
    // The base part comes first both when storing and when loading; the two orders have to stay
    // the same or the bytes are misread.
    Object::Serialize(ar);
    if (ar.IsStoring())
        ar << m_position;
    else
        ar >> m_position;
}

void Geometric3d::SetXYZ(const Point3d& position)
{
    // Stored before the base call, because that call raises Moved and a callback may read the
    // position at once.
    m_position = position;
    Geometric::SetXYZ(position);
}

} // namespace Halcyne
