// Shared drawing and storing steps of the 2-D annotations.
#include "datamodel/surface/Annotation2dParts.h"

#include "core/DisplayList3D.h"
#include "core/TextPrimitives.h"
#include "datamodel/object/Object.h"
#include "platform/Archive.h"

#include <climits>
#include <cmath>

namespace Halcyne::annotation2d {

namespace {
constexpr int kHandleSize = 5;
} // namespace

bool ParentShows(const Object& annotation)
{
    const Object* parent = annotation.GetParent();
    return parent != nullptr && parent->IsVisible() && !parent->IsClipped();
}

Color DrawingColor(const Object& annotation)
{
    return annotation.IsSelected() ? Color::Selected() : annotation.GetColor();
}

int PrimitiveWidth(float width)
{
    // Tested first because a NaN would pass both range comparisons below and reach the int cast,
    // which is undefined for it.
    if (std::isnan(width))
        return 0;
    // Clamping is done in double, where both int bounds are exact, and comes before the cast
    // because casting a value beyond them is undefined: 3e9 gives INT_MAX and -2.9 gives -2.
    const double truncated = std::trunc(static_cast<double>(width));
    if (truncated >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (truncated <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(truncated);
}

void AddHandle(DisplayList3D& list, const Point2d& at, const Color& color, unsigned oid)
{
    const Point3d corner(static_cast<float>(at.GetX()), static_cast<float>(at.GetY()), 0.0f);
    list.Add(Rect2DPrimitive(corner, color, kHandleSize, kHandleSize, oid));
}

void WritePoints(CArchive& ar, const Point2d::Array& points)
{
    ar << points;
}

void ReadPoints(CArchive& ar, Point2d::Array& points, std::size_t minimum)
{
    // A local list takes the read, so the archive moves past the stored points even when there are
    // too few of them and the caller's list must stay unchanged.
    Point2d::Array loaded;
    ar >> loaded;
    if (loaded.size() >= minimum)
        points = std::move(loaded);
}

} // namespace Halcyne::annotation2d
