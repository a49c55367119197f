// Decorated shapes: the shared outline and fill settings with their texts and stored keys,
// and the drawing of rectangles and ellipses.
#include "datamodel/surface/DecoratedAnnotation.h"

#include "core/AnnotationPrimitives.h"
#include "core/DisplayList3D.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/DataModelHooks.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/object/TextNumbers.h"
#include "datamodel/surface/Annotation2dParts.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <cfloat>

namespace Halcyne {

HALCYNE_IMPLEMENT_CLASS(DecoratedAnnotation, Geometric2d)
HALCYNE_IMPLEMENT_CLASS(RectangleAnnotation, DecoratedAnnotation)
HALCYNE_IMPLEMENT_CLASS(EllipseAnnotation, DecoratedAnnotation)

namespace {

// Old documents keep decorated annotations' positions in view units; the document scales them.
const bool decoratedHookSet = (DataModelHooks::decoratedAnnotationType = DecoratedAnnotation::classType, true);

// m_corners holds exactly two points from construction on: both constructors, SetCorners and the
// loader keep that size, and Normalize and NormalDisplay index [0] and [1] without a test.
constexpr std::size_t kRectangleCorners = 2;
constexpr double kMinimumShownWidth = 1.0;

const char* FlagText(bool on)
{
    return on ? "True" : "False";
}

// Reads back what FlagText writes, in any letter case, and also 1: "TRUE" and "1" give true, while
// "yes" or "0" give false rather than an error.
bool FlagFromText(const std::string& text)
{
    return EqualsNoCase(text, "True") || text == "1";
}

ObjectProperty DescribeFlag(const char* name, bool on)
{
    return ObjectProperty(name, std::string(FlagText(on)), 3, ObjectProperty::Boolean);
}

// Table behind the four property methods of DecoratedAnnotation below. An entry holds the shown
// name, a text reader, a text writer and, for all but Line Width, a function that builds the typed
// ObjectProperty. The shown names differ from the stored keys in kProperties ("Line Width" against
// "LineWidth"), so a new setting needs an entry in both tables to be shown and saved.
const ShownPropertyList<DecoratedAnnotation> kDecoratedShown{
    {"Line Width", [](const DecoratedAnnotation& d) { return FormatText("%.1f", d.GetLineWidth()); },
     [](DecoratedAnnotation& d, const std::string& v) {
         double width = 0;
         // A text with no leading number, or a width below 1.0 or above FLT_MAX, is refused and
         // leaves the width as it was. The upper limit matters for the cast below, which is
         // undefined for a double beyond float's range. "2.5" stores 2.5, "0.5" returns false.
         if (!ReadLeadingDoubles(v, &width, 1) || width < kMinimumShownWidth || width > FLT_MAX)
             return false;
         d.SetLineWidth(static_cast<float>(width));
         return true;
     },
     3},
    {"Outlined", [](const DecoratedAnnotation& d) { return std::string(FlagText(d.GetIsOutlined())); },
     [](DecoratedAnnotation& d, const std::string& v) {
         d.SetIsOutlined(FlagFromText(v));
         return true;
     },
     3, [](const DecoratedAnnotation& d) { return DescribeFlag("Outlined", d.GetIsOutlined()); }},
    {"Fill Color", [](const DecoratedAnnotation& d) { return d.GetFillColor().GetRGBString(); },
     [](DecoratedAnnotation& d, const std::string& v) {
         // The colour starts fresh instead of from the present fill, so an earlier transparency
         // does not carry over.
         Color fill(0, 0, 0, 0);
         fill.SetRGB(v);
         d.SetFillColor(fill);
         return true;
     },
     3,
     [](const DecoratedAnnotation& d) {
         return ObjectProperty("Fill Color", d.GetFillColor(), 3, ObjectProperty::ColorValue);
     }},
    {"Filled", [](const DecoratedAnnotation& d) { return std::string(FlagText(d.GetIsFilled())); },
     [](DecoratedAnnotation& d, const std::string& v) {
         d.SetIsFilled(FlagFromText(v));
         return true;
     },
     3, [](const DecoratedAnnotation& d) { return DescribeFlag("Filled", d.GetIsFilled()); }},
};

} // namespace

// DecoratedAnnotation

const PropertyList<DecoratedAnnotation> DecoratedAnnotation::kProperties{NameMatch::Exact, {
    prop::Field<&DecoratedAnnotation::m_width>("LineWidth"),
    prop::Field<&DecoratedAnnotation::m_outlined>("IsOutlined"),
    prop::Block("FillColor", [](const DecoratedAnnotation& d, CArchive& ar) { ar << d.m_fill; },
                [](DecoratedAnnotation& d, CArchive& ar) {
                    // Read into a local first, so a read that throws leaves the present fill in
                    // place.
                    Color fill;
                    ar >> fill;
                    d.m_fill = fill;
                }),
    prop::Field<&DecoratedAnnotation::m_filled>("IsFilled"),
}};

DecoratedAnnotation::DecoratedAnnotation() : m_fill(0, 0, 0, 0)
{
    (void)decoratedHookSet;
    // The static local makes SetCommonName run on the first default construction and not again.
    static const bool commonNameSet = (SetCommonName("DecoratedAnnotation"), true);
    (void)commonNameSet;
}

DecoratedAnnotation::DecoratedAnnotation(Object* parent) : Geometric2d(parent), m_fill(255, 255, 255, 0) {}

std::string DecoratedAnnotation::GetCommonName() const
{
    return "DecoratedAnnotation";
}

std::unique_ptr<Base> DecoratedAnnotation::ShallowCopy() const
{
    // std::make_unique could not reach the protected copy constructor, hence the plain new inside
    // a member.
    return std::unique_ptr<Base>(new DecoratedAnnotation(*this));
}

void DecoratedAnnotation::NormalDisplay(DisplayList3D&) {}

void DecoratedAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    // Own settings go through kProperties; the lambda hands the archive on to Geometric2d so that
    // its properties are stored and loaded as well. The rectangle and the ellipse do the same with
    // this method as their base step, which makes a chain.
    kProperties.Visit(*this, archive, [&] { Geometric2d::GetSetObjectProperties(archive); });
}

std::string DecoratedAnnotation::GetPropertyAsString(const std::string& name) const
{
    // The lambda passes the name on to Geometric2d when the table has no entry for it; setting and
    // describing work the same way.
    return kDecoratedShown.Text(*this, name, [&] { return Geometric2d::GetPropertyAsString(name); });
}

bool DecoratedAnnotation::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDecoratedShown.Set(*this, name, value, [&] { return Geometric2d::SetPropertyFromString(name, value); });
}

ObjectProperty DecoratedAnnotation::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDecoratedShown.Describe(*this, name, [&] { return Geometric2d::GetPropertyAsObjectProperty(name); });
}

int DecoratedAnnotation::GetProperties(ObjectPropertyArray& properties) const
{
    // Base properties are added first and the table's own after them; the result is what List
    // returns, and the base call's return value is dropped.
    Geometric2d::GetProperties(properties);
    return kDecoratedShown.List(*this, properties);
}

// RectangleAnnotation

const PropertyList<RectangleAnnotation> RectangleAnnotation::kProperties{NameMatch::Exact, {
    prop::Block("Corners",
                [](const RectangleAnnotation& r, CArchive& ar) { annotation2d::WritePoints(ar, r.m_corners); },
                [](RectangleAnnotation& r, CArchive& ar) {
                    // Loaded corners stay as stored until the next drawing orders them.
                    Point2d::Array corners;
                    // ReadPoints leaves the local list empty when fewer than two points were
                    // stored, and the size test then keeps the present corners. Of a longer list
                    // the first two are taken.
                    annotation2d::ReadPoints(ar, corners, kRectangleCorners);
                    if (corners.size() >= kRectangleCorners)
                        r.m_corners.assign(corners.begin(), corners.begin() + kRectangleCorners);
                }),
}};

RectangleAnnotation::RectangleAnnotation() : m_corners(kRectangleCorners)
{
    static const bool commonNameSet = (SetCommonName("RectangleAnnotation"), true);
    (void)commonNameSet;
}

// Both corners start at the object's position, which gives a rectangle of no extent until
// SetCorners or a load.
RectangleAnnotation::RectangleAnnotation(Object* parent)
    : DecoratedAnnotation(parent), m_corners(kRectangleCorners, GetXY())
{
}

std::string RectangleAnnotation::GetCommonName() const
{
    return "RectangleAnnotation";
}

std::unique_ptr<Base> RectangleAnnotation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new RectangleAnnotation(*this));
}

RectangleAnnotation* RectangleAnnotation::Create(Object* parent, const Point2d& first, const Point2d& second,
                                                 float width, const Color& outline, bool outlined, const Color& fill,
                                                 bool filled)
{
    if (parent == nullptr)
        return nullptr;
    // Exact class equality, so an object of a derived class counts as an ordinary parent. A reused
    // rectangle has its corners, colours, width and flags overwritten below, and no new object is
    // made.
    auto* rectangle = parent->GetClassType() == classType ? static_cast<RectangleAnnotation*>(parent)
                                                          : new RectangleAnnotation(parent);
    // SetCorners orders the points, so the caller may pass either diagonal in either direction.
    rectangle->SetCorners({first, second});
    rectangle->SetColor(outline);
    rectangle->SetLineWidth(width);
    rectangle->SetIsOutlined(outlined);
    rectangle->SetFillColor(fill);
    rectangle->SetIsFilled(filled);
    rectangle->SetDisplayStyle(1);
    return rectangle;
}

void RectangleAnnotation::SetCorners(const Point2d::Array& corners)
{
    if (corners.size() < kRectangleCorners)
        return;
    m_corners.assign(corners.begin(), corners.begin() + kRectangleCorners);
    Normalize();
}

// Takes the minimum and maximum of x and y separately, so any two opposite corners work: (5, 1)
// and (2, 4) become (2, 1) and (5, 4), neither of which was a given point.
void RectangleAnnotation::Normalize()
{
    Point2d& low = m_corners[0];
    Point2d& high = m_corners[1];
    // Copies are needed because low and high refer into m_corners, and writing low would spoil the
    // values that high is computed from.
    const Point2d a = low;
    const Point2d b = high;
    low = Point2d(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()));
    high = Point2d(std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()));
}

void RectangleAnnotation::NormalDisplay(DisplayList3D& list)
{
    if (!annotation2d::ParentShows(*this))
        return;
    // Loaded corners may come in any order; without this step the size high - low could have
    // negative parts.
    Normalize();
    const Point2d& low = m_corners[0];
    const Point2d& high = m_corners[1];
    // The outline keeps the own colour while selected: the handles show the selection.
    list.Add(RectanglePrimitive(high - low, low, GetIsOutlined(), GetColor(),
                                annotation2d::PrimitiveWidth(GetLineWidth()), GetIsFilled(), GetFillColor(), GetOID()));
    if (!IsSelected())
        return;
    const Color color = annotation2d::DrawingColor(*this);
    // The two stored corners give the other two by mixing their coordinates; the order runs around
    // the rectangle from the lower left.
    const Point2d handles[] = {low, Point2d(high.GetX(), low.GetY()), high, Point2d(low.GetX(), high.GetY())};
    for (const Point2d& at : handles)
        annotation2d::AddHandle(list, at, color, GetOID());
}

void RectangleAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { DecoratedAnnotation::GetSetObjectProperties(archive); });
}

// EllipseAnnotation

const PropertyList<EllipseAnnotation> EllipseAnnotation::kProperties{NameMatch::Exact, {
    prop::Block("Size", [](const EllipseAnnotation& e, CArchive& ar) { ar << e.m_size; },
                [](EllipseAnnotation& e, CArchive& ar) {
                    Point2d size;
                    ar >> size;
                    e.m_size = size;
                }),
}};

EllipseAnnotation::EllipseAnnotation()
{
    static const bool commonNameSet = (SetCommonName("EllipseAnnotation"), true);
    (void)commonNameSet;
}

EllipseAnnotation::EllipseAnnotation(Object* parent) : DecoratedAnnotation(parent) {}

std::string EllipseAnnotation::GetCommonName() const
{
    return "EllipseAnnotation";
}

std::unique_ptr<Base> EllipseAnnotation::ShallowCopy() const
{
    return std::unique_ptr<Base>(new EllipseAnnotation(*this));
}

EllipseAnnotation* EllipseAnnotation::Create(Object* parent, const Point2d& centre, const Point2d& size, float width,
                                             const Color& outline, bool outlined, const Color& fill, bool filled)
{
    if (parent == nullptr)
        return nullptr;
    auto* ellipse = parent->GetClassType() == classType ? static_cast<EllipseAnnotation*>(parent)
                                                        : new EllipseAnnotation(parent);
    // The centre is the object's own position and no separate member; NormalDisplay reads it back
    // with GetXY.
    ellipse->SetXY(centre);
    ellipse->SetSize(size);
    ellipse->SetColor(outline);
    ellipse->SetLineWidth(width);
    ellipse->SetIsOutlined(outlined);
    ellipse->SetFillColor(fill);
    ellipse->SetIsFilled(filled);
    ellipse->SetDisplayStyle(1);
    return ellipse;
}

void EllipseAnnotation::NormalDisplay(DisplayList3D& list)
{
    if (!annotation2d::ParentShows(*this))
        return;
    // Unlike the rectangle's, this outline takes the selection colour while selected, and the box
    // and handles share it.
    const Color color = annotation2d::DrawingColor(*this);
    const int width = annotation2d::PrimitiveWidth(GetLineWidth());
    const Point2d centre = GetXY();
    list.Add(EllipsePrimitive(m_size, centre, GetIsOutlined(), color, width, GetIsFilled(), GetFillColor(), GetOID()));
    if (!IsSelected())
        return;
    const double cx = centre.GetX();
    const double cy = centre.GetY();
    const double sx = m_size.GetX();
    const double sy = m_size.GetY();
    // The corners of the enclosing box in cyclic order, which the segment loop relies on to close
    // it: centre (10, 10) with semi-axes (4, 2) gives (14, 8), (14, 12), (6, 12) and (6, 8).
    const Point2d box[] = {Point2d(cx + sx, cy - sy), Point2d(cx + sx, cy + sy), Point2d(cx - sx, cy + sy),
                           Point2d(cx - sx, cy - sy)};
    for (std::size_t i = 0; i < 4; ++i)
        list.Add(LineSegmentPrimitive(box[i], box[(i + 1) % 4], color, width, GetOID()));
    for (const Point2d& at : box)
        annotation2d::AddHandle(list, at, color, GetOID());
}

void EllipseAnnotation::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { DecoratedAnnotation::GetSetObjectProperties(archive); });
}

} // namespace Halcyne
