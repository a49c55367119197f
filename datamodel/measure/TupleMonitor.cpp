// TupleMonitor: the tied points, their marks and lines.
#include "datamodel/measure/TupleMonitor.h"

#include "core/DisplayList3D.h"
#include "core/LinePrimitives.h"
#include "core/TextPrimitives.h"
#include "datamodel/measure/CentroidMonitor.h"
#include "datamodel/measure/StoredValues.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/Archive.h"
#include "platform/NumberText.h"

#include <vector>

namespace Halcyne {

// Marks tied atoms and centroids with the monitor's number and can join the first of them to the
// others by lines. TiedPoints filters a selection for both CanCreate and the constructor, which
// registers the points in order, so that item 0 becomes the origin of the lines. Nothing is
// measured: Calculate merely clears the recalculation flag. The only setting of its own is the
// display-lines flag, which the archive, the serialized form and the shown property all carry.
HALCYNE_IMPLEMENT_CLASS(TupleMonitor, GeometryMonitor)

namespace {

const Color kTetherColor(50, 255, 50);

} // namespace

const PropertyList<TupleMonitor> TupleMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("TupleMonitor Display Lines",
           [](TupleMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, m.m_displayLines);
           },
           [](TupleMonitor& m, PropertyArchive& archive) {
               // When no integer can be read the flag keeps its present value; a nonzero number
               // counts as true.
               int64_t value = 0;
               if (stored::ReadInteger(archive, value))
                   m.m_displayLines = value != 0;
           }),
}};

TupleMonitor::TupleMonitor()
{
    // The initializer of a function static runs once, so SetCommonName is called at the first
    // default construction and skipped at later ones.
    static const bool commonNameSet = (SetCommonName("Tether"), true);
    (void)commonNameSet;
    SetColor(kTetherColor);
}

// Does not check the selection itself: CanCreate is the test for enough points and distinct
// molecules. With fewer than two points registered, ShouldDeleteMonitor is true from the start.
TupleMonitor::TupleMonitor(Object* parent, const OrdCollection& selection) : GeometryMonitor(parent)
{
    SetColor(kTetherColor);
    OrdCollection points;
    TiedPoints(selection, points);
    for (int i = 0; i < points.GetSize(); ++i)
        RegisterTreeEvent(points.GetAt(i), Geometric::classType, Geometric::Moved, false, nullptr);
}

// Appends to points without emptying it, so callers pass a fresh collection. The order of the
// extracted objects is kept, and null entries are dropped, which lets callers use the elements
// unchecked.
void TupleMonitor::TiedPoints(const OrdCollection& selection, OrdCollection& points)
{
    OrdCollection found;
    GeometryMonitor::ExtractObjects(selection, found, 0);
    for (int i = 0; i < found.GetSize(); ++i) {
        Object* o = found.GetAt(i);
        if (o != nullptr && (o->IsA(Atom::classType) || o->IsA(CentroidMonitor::classType)))
            points.Add(o);
    }
}

bool TupleMonitor::CanCreate(const OrdCollection& selection)
{
    OrdCollection points;
    TiedPoints(selection, points);
    if (points.GetSize() < 2)
        return false;
    // Holds the molecules met so far. For points in molecules A, B and A, the third finds A
    // already listed and the selection is refused.
    std::vector<const Object*> molecules;
    for (int i = 0; i < points.GetSize(); ++i) {
        const Object* molecule = nullptr;
        const Object* parent = points.GetAt(i)->GetParent();
        // Climbs to the nearest molecule above the point, however deeply the point is nested.
        for (; parent != nullptr; parent = parent->GetParent()) {
            if (parent->IsA(Molecule::classType)) {
                molecule = parent;
                break;
            }
        }
        // A point with no molecule above it cannot clash with another, so it still counts towards
        // the two needed.
        if (molecule == nullptr)
            continue;
        for (const Object* seen : molecules) {
            if (seen == molecule)
                return false;
        }
        molecules.push_back(molecule);
    }
    return true;
}

std::string TupleMonitor::GetCommonName() const
{
    return "Tether";
}

std::unique_ptr<Base> TupleMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    // The copy constructor is protected, which rules out std::make_unique.
    return std::unique_ptr<Base>(new TupleMonitor(*this));
}

void TupleMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

void TupleMonitor::FinishLoading(unsigned schema)
{
    GeometryMonitor::FinishLoading(schema);
    Calculate();
}

void TupleMonitor::Serialize(CArchive& ar)
{
    // The base's part comes first in both directions; the flag's byte follows it.
    GeometryMonitor::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(m_displayLines);
        return;
    }
    uint8_t lines = 0;
    ar >> lines;
    m_displayLines = lines != 0;
    Calculate();
}

Point3d TupleMonitor::GetXYZ() const
{
    // Recalculate is not const, hence the cast. Calculate leaves the position alone, so the base
    // returns the stored one.
    const_cast<TupleMonitor*>(this)->Recalculate();
    return GeometryMonitor::GetXYZ();
}

void TupleMonitor::Calculate()
{
    SetNeedsRecalc(false);
}

void TupleMonitor::NormalDisplay(DisplayList3D& list)
{
    // Item 0 anchors the lines and sets the label height, so without it nothing is drawn, even if
    // other points remain.
    const Geometric* first = GetGeometricItem(0);
    if (first == nullptr)
        return;
    const Color color = GetDrawingColor();
    const std::string text = FormatText("%d", GetID());
    const Point3d p0 = first->GetXYZ();
    // The first point's distance from centre to label anchor serves as the lift for all marks,
    // whatever the size of the other points.
    const double lift = Distance(p0, first->GetAnnotationXYZ());
    const unsigned oid = GetOID();
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        const Geometric* item = GetGeometricItem(i);
        if (item == nullptr || !item->IsVisible())
            continue;
        const Point3d pi = item->GetXYZ();
        list.Add(Text3DPrimitive(text.c_str(), pi, lift, color, Font::DefaultBigFont(), oid));
        // Lines fan out from the first point: three points give 0-1 and 0-2 but not 1-2. A hidden
        // first point suppresses all lines, while the marks of the visible points remain.
        if (m_displayLines && i > 0 && first->IsVisible())
            list.Add(LinePrimitive(p0, pi, color, 1, oid));
    }
}

namespace {

// Set: a word starting with y or Y, or "True", shows the lines; anything else hides them.
const ShownPropertyList<TupleMonitor> kTupleShown{
    {.name = "Show lines",
     .text = [](const TupleMonitor& m) { return std::string(m.GetDisplayLines() ? "True" : "False"); },
     .set =
         [](TupleMonitor& m, const std::string& value) {
             m.SetDisplayLines((!value.empty() && (value[0] == 'y' || value[0] == 'Y')) || EqualsNoCase(value, "True"));
             // Reports success for unrecognised text too, which has by then hidden the lines.
             return true;
         },
     .describe =
         [](const TupleMonitor& m) {
             return ObjectProperty("Show lines", m.GetDisplayLines() ? "True" : "False", 3, ObjectProperty::Boolean);
         }},
};

} // namespace

ObjectProperty TupleMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kTupleShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

// Object's properties and the lines: a tether shows no position.
int TupleMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Object::GetProperties(properties);
    return kTupleShown.List(*this, properties);
}

std::string TupleMonitor::GetPropertyAsString(const std::string& name) const
{
    // The fallback for text is Monitor's version, while the setter and the description fall back
    // to Geometric's.
    return kTupleShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

bool TupleMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kTupleShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
