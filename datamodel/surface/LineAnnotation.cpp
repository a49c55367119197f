// Lines and polylines: creation, drawing, the "LineWidth" text and the stored point lists.
#include "datamodel/surface/LineAnnotation.h"

#include "core/DisplayList3D.h"
#include "core/AnnotationPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/surface/Annotation2dParts.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cfloat>

namespace Halcyne {

// Keeps, draws and stores straight lines on the screen plane. The two classes differ mainly in how
// many points they hold: a line keeps exactly two, a polyline takes a list of any length. Both
// draw through DrawSegments and show their width as text through LineShown, while kProperties
// reads and writes points and width in the archive. Each property call hands the matching base
// class call along as a lambda. Create sets points, colour, width and style on a new or reused
// object.
HALCYNE_IMPLEMENT_CLASS(LineAnnotation, Geometric2d)
HALCYNE_IMPLEMENT_CLASS(PolylineAnnotation, Geometric2d)

namespace {

// The constructors and SetPoints keep to this size, so code that uses a line's points can count on
// two entries.
constexpr std::size_t kLinePoints = 2;

// "LineWidth" of lines and polylines: any number that fits a float, four decimals.
bool ReadLineWidth(const std::string& text, float& width)
{
    // Parsed as a double first so that the range can be tested before the cast; converting a
    // double beyond float's range is undefined. 1e39 is refused, -2.5 is accepted, and a refusal
    // leaves width as it was.
    double v = 0;
    if (!ReadLeadingDoubles(text, &v, 1) || v > FLT_MAX || v < -FLT_MAX)
        return false;
    width = static_cast<float>(v);
    return true;
}

// The template gives each class its own table, so an entry added here appears on lines and
// polylines alike. A static inside the function is built on the first call, whatever the order in
// which other statics are set up.
template <class Line>
const ShownPropertyList<Line>& LineShown()
{
    // A width of 1.5 is shown as "1.5000".
    static const ShownPropertyList<Line> kShown{
        {"LineWidth", [](const Line& l) { return FormatText("%.4f", l.GetLineWidth()); },
         [](Line& l, const std::string& v) {
             float width = 0;
             // Refused text returns before the setter, so the old width stays.
             if (!ReadLineWidth(v, width))
                 return false;
             l.SetLineWidth(width);
             return true;
         },
         3},
    };
    return kShown;
}

// The segments from each point to the next, with a handle at every point while selected.
void DrawSegments(const Object& line, const Point2d::Array& points, float width, DisplayList3D& list)
{
    // The size test must come before points[0] is read below, as a polyline may be empty.
    if (points.size() < 2 || !annotation2d::ParentShows(line))
        return;
    const Color color = annotation2d::DrawingColor(line);
    const bool selected = line.IsSelected();
    const int drawnWidth = annotation2d::PrimitiveWidth(width);
    // The loop adds a handle only at the end of each segment, so the first point gets its handle
    // here. Four points on a selected line give three segments and four handles.
    if (selected)
        annotation2d::AddHandle(list, points[0], color, line.GetOID());
    for (std::size_t i = 1; i < points.size(); ++i) {
        list.Add(LineSegmentPrimitive(points[i - 1], points[i], color, drawnWidth, line.GetOID()));
        if (selected)
            annotation2d::AddHandle(list, points[i], color, line.GetOID());
    }
}

} // namespace

// LineAnnotation

const PropertyList<LineAnnotation> LineAnnotation::kProperties{NameMatch::Exact, {
    prop::Block("Points", [](const LineAnnotation& l, CArchive& ar) { annotation2d::WritePoints(ar, l.m_points); },
                [](LineAnnotation& l, CArchive& ar) {
                    // Reads into a copy and stores through SetPoints, which keeps the count at
                    // two. If fewer than two points come back, SetPoints ignores them and the line
                    // keeps its old ones.
                    Point2d::Array points = l.m_points;
                    annotation2d::ReadPoints(ar, points, kLinePoints);
                    l.SetPoints(points);
                }),
    prop::Field<&LineAnnotation::m_width>("LineWidth"),
}};

LineAnnotation::LineAnnotation() : m_points(kLinePoints)
{
    // The comma expression sets the common name once, at the first default construction, and not
    // for each object. The bool exists only to trigger it.
    static const bool commonNameSet = (SetCommonName("LineAnnotation"), true);
    (void)commonNameSet;
}

// The base is built before m_points, so GetXY can already be called here. Both ends start at that
// position, giving a line of no length until SetPoints is called.
LineAnnotation::LineAnnotation(Object* parent) : Geometric2d(parent), m_points(kLinePoints, GetXY()) {}

std::string LineAnnotation::GetCommonName() const
{
    return "LineAnnotation";
}

std::unique_ptr<Base> LineAnnotation::ShallowCopy() const
{
    // Uses new because the copy constructor is protected and std::make_unique could not call it.
    return std::unique_ptr<Base>(new LineAnnotation(*this));
}

LineAnnotation* LineAnnotation::Create(Object* parent, Point2d start, Point2d end, Color color, float width)
{
    if (parent == nullptr)
        return nullptr;
    // The class type must match exactly, so a parent of a derived class gets a new line under it
    // and is not overwritten.
    auto* line = parent->GetClassType() == classType ? static_cast<LineAnnotation*>(parent) : new LineAnnotation(parent);
    line->SetPoints({start, end});
    line->SetColor(color);
    line->SetLineWidth(width);
    // Applies to a reused line too, so its earlier style is replaced.
    line->SetDisplayStyle(1);
    return line;
}

void LineAnnotation::SetPoints(const Point2d::Array& points)
{
    if (points.size() < kLinePoints)
        return;
    m_points.assign(points.begin(), points.begin() + kLinePoints);
}

void LineAnnotation::NormalDisplay(DisplayList3D& list)
{
    DrawSegments(*this, m_points, m_width, list);
}

void LineAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric2d::GetSetObjectProperties(archive); });
}

std::string LineAnnotation::GetPropertyAsString(const std::string& name) const
{
    return LineShown<LineAnnotation>().Text(*this, name, [&] { return Geometric2d::GetPropertyAsString(name); });
}

bool LineAnnotation::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return LineShown<LineAnnotation>().Set(*this, name, value,
                                           [&] { return Geometric2d::SetPropertyFromString(name, value); });
}

ObjectProperty LineAnnotation::GetPropertyAsObjectProperty(const std::string& name) const
{
    return LineShown<LineAnnotation>().Describe(*this, name,
                                                [&] { return Geometric2d::GetPropertyAsObjectProperty(name); });
}

int LineAnnotation::GetProperties(ObjectPropertyArray& properties) const
{
    // The base entries go in first. The result is what List returns; the base's own count is not
    // used.
    Geometric2d::GetProperties(properties);
    return LineShown<LineAnnotation>().List(*this, properties);
}

// PolylineAnnotation

const PropertyList<PolylineAnnotation> PolylineAnnotation::kProperties{NameMatch::Exact, {
    prop::Block("Points",
                [](const PolylineAnnotation& l, CArchive& ar) { annotation2d::WritePoints(ar, l.m_points); },
                [](PolylineAnnotation& l, CArchive& ar) { annotation2d::ReadPoints(ar, l.m_points, 0); }),
    prop::Field<&PolylineAnnotation::m_width>("LineWidth"),
}};

// The point list starts empty, so a polyline draws nothing until it has been given at least two
// points.
PolylineAnnotation::PolylineAnnotation()
{
    static const bool commonNameSet = (SetCommonName("PolylineAnnotation"), true);
    (void)commonNameSet;
}

PolylineAnnotation::PolylineAnnotation(Object* parent) : Geometric2d(parent) {}

std::string PolylineAnnotation::GetCommonName() const
{
    return "PolylineAnnotation";
}

std::unique_ptr<Base> PolylineAnnotation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new PolylineAnnotation(*this));
}

PolylineAnnotation* PolylineAnnotation::Create(Object* parent, Point2d::Array points, Color color, float width)
{
    if (parent == nullptr)
        return nullptr;
    // Reuses the parent under the same exact type rule as LineAnnotation::Create.
    auto* line = parent->GetClassType() == classType ? static_cast<PolylineAnnotation*>(parent)
                                                     : new PolylineAnnotation(parent);
    line->SetPoints(points);
    line->SetColor(color);
    line->SetLineWidth(width);
    line->SetDisplayStyle(1);
    return line;
}

void PolylineAnnotation::SetPoints(const Point2d::Array& points)
{
    // Skips the copy when handed its own list. Any length is stored, including an empty list,
    // which DrawSegments then ignores.
    if (&points != &m_points)
        m_points = points;
}

void PolylineAnnotation::NormalDisplay(DisplayList3D& list)
{
    DrawSegments(*this, m_points, m_width, list);
}

void PolylineAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Geometric2d::GetSetObjectProperties(archive); });
}

std::string PolylineAnnotation::GetPropertyAsString(const std::string& name) const
{
    return LineShown<PolylineAnnotation>().Text(*this, name, [&] { return Geometric2d::GetPropertyAsString(name); });
}

bool PolylineAnnotation::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return LineShown<PolylineAnnotation>().Set(*this, name, value,
                                               [&] { return Geometric2d::SetPropertyFromString(name, value); });
}

ObjectProperty PolylineAnnotation::GetPropertyAsObjectProperty(const std::string& name) const
{
    return LineShown<PolylineAnnotation>().Describe(*this, name,
                                                    [&] { return Geometric2d::GetPropertyAsObjectProperty(name); });
}

int PolylineAnnotation::GetProperties(ObjectPropertyArray& properties) const
{
    // Same order and result as for lines: base entries first, List's value returned.
    Geometric2d::GetProperties(properties);
    return LineShown<PolylineAnnotation>().List(*this, properties);
}

} // namespace Halcyne
