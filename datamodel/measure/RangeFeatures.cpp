// The range features: bounds, the "Range" text, suggestions and persistence.
#include "datamodel/measure/RangeFeatures.h"

#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <cmath>
#include <sstream>

namespace Halcyne {

// Adds a lower and an upper bound to three monitor classes and answers the property "Range" from
// them, passing other names to the monitor. One macro generates the property, persistence and copy
// methods for the three classes, so a change there changes them all. Text edits go through
// SetRangeText, which checks and orders the bounds; constructors and loading fill m_lower and
// m_upper directly, without either step. The static SuggestedValue functions measure a selection
// and write text in the form that SetRangeText reads back.
HALCYNE_IMPLEMENT_QUERY_TERM(DistanceFeature, DistanceMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(AngleFeature, AngleMonitor)
HALCYNE_IMPLEMENT_QUERY_TERM(DihedralFeature, DihedralMonitor)

namespace {

constexpr const char* kRangeName = "Range";

bool IsUsableBound(float value)
{
    // The limit is inclusive: 1e6 and -1e6 pass, while NaN, the infinities and anything larger in
    // size fail.
    return std::isfinite(value) && std::fabs(value) <= kMaxRangeBound;
}

// A number, one separator that is not blank, a number; the smaller becomes the lower bound.
template <class F>
bool SetRangeText(F& feature, const std::string& text)
{
    std::istringstream in(text);
    float a = 0;
    float b = 0;
    char separator = 0;
    // Everything is parsed and checked before the first setter runs, so a refused text leaves both
    // bounds as they were. Extraction skips blanks: "3.5 - 2" gives a = 3.5, separator '-' and b =
    // 2. Whatever follows the second number is not looked at.
    if (!(in >> a >> separator >> b) || !IsUsableBound(a) || !IsUsableBound(b))
        return false;
    // Typing order does not matter: "3.5 - 2" takes the else branch and stores lower 2, upper 3.5.
    // Equal numbers also go there and give a range of zero width.
    if (a < b) {
        feature.SetLower(a);
        feature.SetUpper(b);
    } else {
        feature.SetLower(b);
        feature.SetUpper(a);
    }
    return true;
}

template <class F>
std::string RangeText(const F& feature, const char* format)
{
    // The text is rounded by the format, so writing it back can change the bounds: a lower bound
    // of 2.34 shows as 2.3 under "%.1f", and 2.3 is what SetRangeText would then store.
    return FormatText(format, static_cast<double>(feature.GetLower()), static_cast<double>(feature.GetUpper()));
}

bool IsRange(const std::string& name)
{
    // Case is ignored, so "range" and "RANGE" are answered here too and do not reach the monitor.
    return EqualsNoCase(name, kRangeName);
}

void SerializeBounds(CArchive& ar, float& lower, float& upper)
{
    // The stream carries no names, only two values in a fixed order after the monitor's data.
    // Swapping them or changing their type would misread stored documents.
    if (ar.IsStoring())
        ar << lower << upper;
    else
        ar >> lower >> upper;
}

} // namespace

// The three classes answer "Range" the same way, each in its own format; the monitors answer
// every other name.
#define HALCYNE_RANGE_PROPERTIES(ClassName, BaseName, Format)                                          \
    std::string ClassName::GetPropertyAsString(const std::string& name) const                          \
    {                                                                                                  \
        return IsRange(name) ? RangeText(*this, Format) : BaseName::GetPropertyAsString(name);         \
    }                                                                                                  \
    bool ClassName::SetPropertyFromString(const std::string& name, const std::string& value)           \
    {                                                                                                  \
        return IsRange(name) ? SetRangeText(*this, value) : BaseName::SetPropertyFromString(name, value); \
    }                                                                                                  \
    ObjectProperty ClassName::GetPropertyAsObjectProperty(const std::string& name) const               \
    {                                                                                                  \
        if (IsRange(name))                                                                             \
            return ObjectProperty(kRangeName, RangeText(*this, Format), 3, ObjectProperty::Text);     \
        return BaseName::GetPropertyAsObjectProperty(name);                                            \
    }                                                                                                  \
    int ClassName::GetProperties(ObjectPropertyArray& properties) const                                \
    {                                                                                                  \
        BaseName::GetProperties(properties);                                                           \
        properties.push_back(GetPropertyAsObjectProperty(kRangeName));                                 \
        return static_cast<int>(properties.size());                                                    \
    }                                                                                                  \
    void ClassName::Serialize(CArchive& ar)                                                            \
    {                                                                                                  \
        BaseName::Serialize(ar);                                                                       \
        SerializeBounds(ar, m_lower, m_upper);                                                         \
    }                                                                                                  \
    void ClassName::GetSetObjectProperties(PropertyArchive& archive)                                   \
    {                                                                                                  \
        kProperties.Visit(*this, archive, [&] { BaseName::GetSetObjectProperties(archive); });         \
    }                                                                                                  \
    std::unique_ptr<Base> ClassName::ShallowCopy() const                                               \
    {                                                                                                  \
        if (!ShallowCopyOK())                                                                          \
            return nullptr;                                                                            \
        return std::unique_ptr<Base>(new ClassName(*this));                                            \
    }

// The formats differ in precision: distances and dihedrals show one decimal, angles none. The
// generated ShallowCopy uses plain new because the copy constructors are protected, out of reach
// of std::make_unique, and it returns null when ShallowCopyOK refuses.
HALCYNE_RANGE_PROPERTIES(DistanceFeature, DistanceMonitor, "%.1f - %.1f")
HALCYNE_RANGE_PROPERTIES(AngleFeature, AngleMonitor, "%.f - %.f")
HALCYNE_RANGE_PROPERTIES(DihedralFeature, DihedralMonitor, "%.1f - %.1f")

#undef HALCYNE_RANGE_PROPERTIES

const PropertyList<DistanceFeature> DistanceFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&DistanceFeature::m_lower>("DistanceFeature Lower Bound"),
    prop::Field<&DistanceFeature::m_upper>("DistanceFeature Upper Bound"),
}};

// These names are the keys under which the bounds are stored, so renaming one would leave the
// value in an existing document unmatched. Unlike the distance keys, they do not end in "Bound".
const PropertyList<AngleFeature> AngleFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&AngleFeature::m_lower>("AngleFeature Lower"),
    prop::Field<&AngleFeature::m_upper>("AngleFeature Upper"),
}};

const PropertyList<DihedralFeature> DihedralFeature::kProperties{NameMatch::IgnoreCase, {
    prop::Field<&DihedralFeature::m_lower>("DihedralMonitor Lower"),
    prop::Field<&DihedralFeature::m_upper>("DihedralMonitor Upper"),
}};

DistanceFeature::DistanceFeature(Object* parent, Geometric* first, Geometric* second, float lower, float upper)
    : DistanceMonitor(parent, first, second), m_lower(lower), m_upper(upper)
{
}

DistanceFeature::DistanceFeature(Object* parent, const OrdCollection& selection, float lower, float upper)
    : DistanceMonitor(parent, selection), m_lower(lower), m_upper(upper)
{
}

bool DistanceFeature::SuggestedValue(const OrdCollection& selection, std::string& text)
{
    OrdCollection points;
    // Both the result and the count are tested, so a selection that yields one or three points is
    // refused before text is touched.
    if (!GeometryMonitor::ExtractObjects(selection, points, 2) || points.GetSize() != 2)
        return false;
    const auto* a = dynamic_cast<const Geometric*>(points.GetAt(0));
    const auto* b = dynamic_cast<const Geometric*>(points.GetAt(1));
    // dynamic_cast gives null for a null entry as well as for an object that is not Geometric, so
    // this one test covers both.
    if (a == nullptr || b == nullptr)
        return false;
    const double d = a->GetXYZ().Distance(b->GetXYZ());
    // A distance of 3.22 gives "2.72 - 3.72". A short one is not clamped at zero: 0.3 gives "-0.20
    // - 0.80".
    text = FormatText("%.2f - %.2f", d - 0.5, d + 0.5);
    return true;
}

void DistanceFeature::SetDistance(double distance)
{
    DistanceMonitor::SetDistance(distance);
    // Half the width is taken before either setter runs, since each setter changes the width. A
    // range of 2 to 4 moved to distance 5 has half = 1 and becomes 4 to 6.
    const float half = (GetUpper() - GetLower()) * 0.5f;
    SetUpper(static_cast<float>(distance + half));
    SetLower(static_cast<float>(distance - half));
}

AngleFeature::AngleFeature(Object* parent, Geometric* first, Geometric* vertex, Geometric* third, float lower,
                           float upper)
    : AngleMonitor(parent, first, vertex, third), m_lower(lower), m_upper(upper)
{
}

AngleFeature::AngleFeature(Object* parent, const OrdCollection& selection, float lower, float upper)
    : AngleMonitor(parent, selection), m_lower(lower), m_upper(upper)
{
}

namespace {

// The positions of the points, when each is positioned.
bool PositionsOfPoints(const OrdCollection& points, Point3d* out, int count)
{
    // The caller's array has exactly count places, so a longer collection must be refused before
    // the loop writes to it.
    if (points.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        const auto* g = dynamic_cast<const Geometric*>(points.GetAt(i));
        if (g == nullptr)
            return false;
        // Entries are written as they are found, so after a false result the start of out may
        // already be filled and should not be used.
        out[i] = g->GetXYZ();
    }
    return true;
}

} // namespace

bool AngleFeature::SuggestedValue(const OrdCollection& selection, std::string& text)
{
    OrdCollection points;
    AngleMonitor::ExtractObjects(selection, points);
    // The count decides whether the selection fits, and it must be 3 to match the array below.
    if (points.GetSize() != 3)
        return false;
    Point3d p[3];
    if (PositionsOfPoints(points, p, 3)) {
        const double a = Angle(p[0], p[1], p[2]);
        // The ends are not clamped: an angle of 109.4 gives "99.40 - 119.40", and one of 5 gives
        // "-5.00 - 15.00".
        text = FormatText("%0.2f - %0.2f", a - 10, a + 10);
    }
    return true;
}

DihedralFeature::DihedralFeature(Object* parent, const OrdCollection& selection, float lower, float upper)
    : DihedralMonitor(parent, selection), m_lower(lower), m_upper(upper)
{
}

bool DihedralFeature::SuggestedValue(const OrdCollection& selection, std::string& text)
{
    OrdCollection points;
    DihedralMonitor::ExtractObjects(selection, points);
    if (points.GetSize() != 4)
        return false;
    Point3d p[4];
    if (PositionsOfPoints(points, p, 4)) {
        const double t = Dihedral(p[0], p[1], p[2], p[3]);
        // Negative ends still read back: -170 gives "-180.00 - -160.00", where SetRangeText takes
        // the lone dash as the separator and the next one as the sign of the second number.
        text = FormatText("%0.2f - %0.2f", t - 10, t + 10);
    }
    return true;
}

} // namespace Halcyne
