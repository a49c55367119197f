// Geometric2d: a 2-D annotation's screen position, its centre and extents over its children,
// its persisted position and the position properties shown to users.
#include "datamodel/object/Geometric2d.h"

#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/object/TreeWalk.h"
#include "platform/NumberText.h"

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(Geometric2d, Object)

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
    DoNotify(Geometric2d::classType, Moved);
}

void Geometric2d::Translate(const Point2d& offset, const Point2d&)
{
    Translate(offset);
}

void Geometric2d::Translate(const Point2d& offset)
{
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
    if (count == 0)
        return GetXY();
    return Point2d(sum[0] / double(count), sum[1] / double(count));
}

void Geometric2d::CalculateExtents(Point2d& upper, Point2d& lower) const
{
    upper = lower = GetXY();
    Point2d high = Point2d::minimum;
    Point2d low = Point2d::maximum;
    bool any = false;
    ForEachBelowOfClass<Geometric2d>(*this, [&](const Geometric2d* g) {
        const Point2d p = g->GetXY();
        high.Maximum(p);
        low.Minimum(p);
        any = true;
    });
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
    Object::Serialize(ar);
}

std::string Geometric2d::GetPropertyAsString(const std::string& name) const
{
    if (name.empty())
        return {};
    const Point2d p = GetXY();
    if (PropertyNameIs(name, "XY"))
        return FormatText("%.4f %.4f", p.GetX(), p.GetY());
    if (PropertyNameIs(name, "X"))
        return FormatText("%.4f", p.GetX());
    if (PropertyNameIs(name, "Y"))
        return FormatText("%.4f", p.GetY());
    return Object::GetPropertyAsString(name);
}

bool Geometric2d::SetPropertyFromString(const std::string& name, const std::string& value)
{
    if (name.empty())
        return false;
    if (PropertyNameIs(name, "XY")) {
        double v[2];
        if (!ReadLeadingDoubles(value, v, 2))
            return false;
        SetXY(Point2d(v[0], v[1]));
        return true;
    }
    const bool isX = PropertyNameIs(name, "X");
    if (isX || PropertyNameIs(name, "Y")) {
        double v = 0;
        if (!ReadLeadingDoubles(value, &v, 1))
            return false;
        const Point2d p = GetXY();
        SetXY(isX ? Point2d(v, p.GetY()) : Point2d(p.GetX(), v));
        return true;
    }
    return Object::SetPropertyFromString(name, value);
}

ObjectProperty Geometric2d::GetPropertyAsObjectProperty(const std::string& name) const
{
    if (name.empty())
        return {};
    if (PropertyNameIs(name, "XY"))
        return ObjectProperty("XY", GetXY(), 3, ObjectProperty::Point2dValue);
    return Object::GetPropertyAsObjectProperty(name);
}

int Geometric2d::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    properties.push_back(GetPropertyAsObjectProperty("XY"));
    return static_cast<int>(properties.size());
}

} // namespace Halcyne
