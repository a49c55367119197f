// Geometric2d: a 2-D annotation's screen position, its centre and extents over its children,
// its persisted position and the position properties shown to users.
#include "datamodel/object/Geometric2d.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/NumberText.h"

namespace Halcyne {

// Keeps the screen position of a 2-D annotation and offers it to code as a point, to users as text
// properties and to the archive as one block. Text edits are parsed first and then go through
// SetXY, so they raise Moved just as a move in code does, while Translate and loading write the
// stored position directly and raise nothing. Property requests that the shown list does not
// handle fall back to Object. Centre and extents are not stored but worked out on each call from
// the Geometric2d objects below this one.
HALCYNE_IMPLEMENT_CLASS(Geometric2d, Object)

namespace {

// One coordinate of the position, by index.
template <int K>
std::string Coordinate2dText(const Geometric2d& g)
{
    return FormatText("%.4f", K == 0 ? g.GetXY().GetX() : g.GetXY().GetY());
}

template <int K>
bool SetCoordinate2d(Geometric2d& g, const std::string& value)
{
    double v = 0;
    // Text that does not start with a number is refused before the position is touched.
    if (!ReadLeadingDoubles(value, &v, 1))
        return false;
    const Point2d p = g.GetXY();
    // The other coordinate is carried over: at (1, 2), setting X to 5 stores (5, 2) and raises
    // Moved once.
    g.SetXY(K == 0 ? Point2d(v, p.GetY()) : Point2d(p.GetX(), v));
    return true;
}

// The position whole, and each coordinate as text only.
const ShownPropertyList<Geometric2d> kGeometric2dShown{
    {.name = "XY",
     .text =
         [](const Geometric2d& g) {
             const Point2d p = g.GetXY();
             return FormatText("%.4f %.4f", p.GetX(), p.GetY());
         },
     .set =
         [](Geometric2d& g, const std::string& value) {
             double v[2];
             // Both numbers must parse, otherwise nothing moves.
             if (!ReadLeadingDoubles(value, v, 2))
                 return false;
             g.SetXY(Point2d(v[0], v[1]));
             return true;
         },
     .access = 3,
     .describe = [](const Geometric2d& g) { return ObjectProperty("XY", g.GetXY(), 3, ObjectProperty::Point2dValue); }},
    {.name = "X", .text = Coordinate2dText<0>, .set = SetCoordinate2d<0>, .describedInBase = true},
    {.name = "Y", .text = Coordinate2dText<1>, .set = SetCoordinate2d<1>, .describedInBase = true},
};

} // namespace

Geometric2d::Geometric2d() = default;

Geometric2d::Geometric2d(Object* parent) : EventMaskLevel(parent) {}

Geometric2d::Geometric2d(const Geometric2d& other) : EventMaskLevel(other), m_position(other.m_position) {}

std::unique_ptr<Base> Geometric2d::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Geometric2d(*this));
}

void Geometric2d::SetXY(const Point2d& position)
{
    m_position = position;
    // Raised after the store, so that a listener calling GetXY sees the new position; it is raised
    // even when the position is unchanged.
    DoNotify(Geometric2d::classType, Moved);
}

void Geometric2d::Translate(const Point2d& offset, const Point2d&)
{
    Translate(offset);
}

void Geometric2d::Translate(const Point2d& offset)
{
    // Changes the field without going through SetXY, so an override of SetXY does not run either.
    m_position += offset;
}

Point2d Geometric2d::CalculateCenter() const
{
    double sum[2] = {0, 0};
    long count = 0;
    ForEachBelowOfClass<Geometric2d>(*this, [&](const Geometric2d* g) {
        const Point2d p = g->GetXY();
        sum[0] += p.GetX();
        sum[1] += p.GetY();
        ++count;
    });
    // Avoids dividing by zero. The own position counts only in this case: objects below at (0, 0)
    // and (4, 2) give (2, 1), wherever this one lies.
    if (count == 0)
        return GetXY();
    return Point2d(sum[0] / double(count), sum[1] / double(count));
}

void Geometric2d::CalculateExtents(Point2d& upper, Point2d& lower) const
{
    upper = lower = GetXY();
    // The two corners start at the opposite ends of the range, so the first point visited replaces
    // both.
    Point2d high = Point2d::minimum;
    Point2d low = Point2d::maximum;
    bool any = false;
    ForEachBelowOfClass<Geometric2d>(*this, [&](const Geometric2d* g) {
        const Point2d p = g->GetXY();
        high.Maximum(p);
        low.Minimum(p);
        any = true;
    });
    // Without this test the starting limits would be handed out as corners when nothing lies
    // below.
    if (any) {
        upper = high;
        lower = low;
    }
}

const PropertyList<Geometric2d> Geometric2d::kProperties{NameMatch::Exact, {
    prop::Block("XY", [](const Geometric2d& g, CArchive& ar) { ar << g.m_position; },
          [](Geometric2d& g, CArchive& ar) {
              Point2d p;
              ar >> p;
              g.m_position = p;
          }),
}};

void Geometric2d::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
}

void Geometric2d::Serialize(CArchive& ar)
{
    // Nothing is written here for the position, which travels as the XY block of kProperties.
    Object::Serialize(ar);
}

std::string Geometric2d::GetPropertyAsString(const std::string& name) const
{
    return kGeometric2dShown.Text(*this, name, [&] { return Object::GetPropertyAsString(name); });
}

bool Geometric2d::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kGeometric2dShown.Set(*this, name, value, [&] { return Object::SetPropertyFromString(name, value); });
}

ObjectProperty Geometric2d::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kGeometric2dShown.Describe(*this, name, [&] { return Object::GetPropertyAsObjectProperty(name); });
}

int Geometric2d::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kGeometric2dShown.List(*this, properties);
}

} // namespace Halcyne
