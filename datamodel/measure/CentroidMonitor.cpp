// CentroidMonitor: the mean or mass-weighted centre of the items.
#include "datamodel/measure/CentroidMonitor.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/measure/StoredValues.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TextCompare.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"

namespace Halcyne {

// Keeps a point at the mean position of the monitored items or, in centre-of-mass mode, at the
// mass-weighted centre of the atoms among them. Calculate stores the result in the Geometric3d
// base, and GetCenter brings it up to date before reading it back. GetXYZ, the annotation point
// and the drawing go through GetCenter, so they agree. Two stored flags steer the class: one
// admits mass weighting, which also needs the atoms' element events, and the other lets a monitor
// without items be placed by hand.
HALCYNE_IMPLEMENT_CLASS(CentroidMonitor, GeometryMonitor)

namespace {

constexpr double kSphereRadius = 0.3;
// Equal to kSphereRadius, so the anchor lies on the surface of the drawn sphere, in the +z
// direction.
constexpr double kAnchorLift = 0.3;

// Leaves the flag as it was when no integer can be read, so a member keeps its default. Any
// non-zero number counts as true: 2 reads as true, 0 as false.
bool ReadFlag(PropertyArchive& archive, bool& flag)
{
    int64_t value = 0;
    if (!stored::ReadInteger(archive, value))
        return false;
    flag = value != 0;
    return true;
}

} // namespace

const PropertyList<CentroidMonitor> CentroidMonitor::kProperties{NameMatch::IgnoreCase, {
    prop::Custom("Movable",
           [](CentroidMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, m.m_movable);
           },
           [](CentroidMonitor& m, PropertyArchive& archive) { ReadFlag(archive, m.m_movable); }),
    prop::Custom("COM",
           [](CentroidMonitor& m, PropertyArchive& archive, const std::string& cls, const std::string& name) {
               stored::WriteBool(archive, cls, name, m.m_centerOfMass);
           },
           [](CentroidMonitor& m, PropertyArchive& archive) { ReadFlag(archive, m.m_centerOfMass); }),
}};

CentroidMonitor::CentroidMonitor(Object* parent) : GeometryMonitor(parent) {}

CentroidMonitor::CentroidMonitor(Object* parent, const OrdCollection& objects) : GeometryMonitor(parent)
{
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* o = objects.GetAt(i);
        // The null test has to come first, because the type tests call through the pointer.
        if (o == nullptr || o->IsA(Molecule::classType) || o->IsA(SubUnit::classType) || o->IsA(Bond::classType) ||
            !o->IsA(Geometric::classType))
            continue;
        RegisterTreeEvent(o, Geometric::classType, Geometric::Moved, false, nullptr);
    }
}

CentroidMonitor::~CentroidMonitor() = default; // Monitor drops every callback of this monitor

bool CentroidMonitor::CanCreate(const OrdCollection& selection)
{
    int atoms = 0;
    // Counting stops at the second atom, so a large selection is not walked to its end. Null
    // entries and other kinds of object are passed over.
    for (int i = 0; i < selection.GetSize() && atoms < 2; ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Atom::classType))
            ++atoms;
    }
    return atoms >= 2;
}

bool CentroidMonitor::SuggestedValue(const OrdCollection&, std::string&)
{
    return false;
}

std::unique_ptr<Base> CentroidMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new CentroidMonitor(*this));
}

// Centre-of-mass mode hears the atoms' element changes again on copies and loaded documents.
void CentroidMonitor::DeepenShallowCopy()
{
    GeometryMonitor::DeepenShallowCopy();
    // The copy constructor brings over the flag alone; the element events are hung here, once the
    // base has dealt with the items.
    if (m_centerOfMass)
        WatchAtomMasses(true);
}

void CentroidMonitor::FinishLoading(unsigned schema)
{
    GeometryMonitor::FinishLoading(schema);
    // Loading writes the flag straight into the member without calling SetCenterOfMass, so the
    // element events still have to be hung.
    if (m_centerOfMass)
        WatchAtomMasses(true);
}

void CentroidMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { GeometryMonitor::GetSetObjectProperties(archive); });
}

// Works on the items present at the time of the call. Registering and unregistering must pass the
// same class, mask and flags, or the removal would not match what was hung.
void CentroidMonitor::WatchAtomMasses(bool on)
{
    for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
        Object* item = GetItem(i);
        if (item == nullptr || !item->IsA(Atom3d::classType))
            continue;
        if (on)
            RegisterTreeEvent(item, Atom3d::classType, 1, false, nullptr);
        else
            UnregisterTreeEvent(item, Atom3d::classType, 1, false, nullptr);
    }
}

void CentroidMonitor::SetCenterOfMass(bool on)
{
    m_centerOfMass = on;
    WatchAtomMasses(on);
    // Marked stale even when the mode stays the same, so the next read computes the centre again.
    SetNeedsRecalc(true);
}

Point3d CentroidMonitor::GetCenter() const
{
    // Recalculating writes the stored position and the stale flag, which a const method could not
    // do without the cast.
    const_cast<CentroidMonitor*>(this)->Recalculate();
    // The qualified call is needed: the virtual GetXYZ of this class calls GetCenter, and the two
    // would call each other without end.
    return Geometric3d::GetXYZ();
}

void CentroidMonitor::SetXYZ(const Point3d& position)
{
    // With items the position is a computed value, so a position given from outside is ignored
    // without a message. Calculate calls the base's SetXYZ directly and so gets past this test.
    if (GetNumItemsMonitoring() == 0 && m_movable)
        Geometric3d::SetXYZ(position);
}

Point3d CentroidMonitor::GetAnnotationXYZ() const
{
    return GetCenter() + Point3d(0, 0, kAnchorLift);
}

// Each position is summed times its weight, then divided by the total weight. Masses 12 at x = 0
// and 16 at x = 7 give 16 * 7 / 28 = 4, where the plain mean gives 3.5. In mass mode items that
// are not atoms add nothing, as long as the atoms have a mass between them.
void CentroidMonitor::Calculate()
{
    Point3d sum;
    double weight = 0;
    if (m_centerOfMass) {
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            const Object* item = GetItem(i);
            if (item == nullptr || !item->IsA(Atom::classType))
                continue;
            const auto* atom = static_cast<const Atom*>(item);
            const double mass = atom->GetMass();
            sum = sum + atom->GetXYZ() * mass;
            weight += mass;
        }
    }
    // No atom (or no mass) among the items: the plain mean.
    if (!(weight > 0)) {
        // The test above is written as "not greater than zero" so that a NaN total also ends up
        // here. Both sums start again, so nothing from the mass pass enters the mean.
        sum = Point3d();
        weight = 0;
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            if (const Geometric* item = GetGeometricItem(i)) {
                // An item that is itself a centroid brings itself up to date in this call, because
                // its GetXYZ recalculates first.
                sum = sum + item->GetXYZ();
                weight += 1;
            }
        }
    }
    // With nothing to average the old position stays. This avoids a division by zero and keeps a
    // free point where SetXYZ put it.
    if (weight > 0)
        Geometric3d::SetXYZ(sum / weight);
    SetNeedsRecalc(false);
}

void CentroidMonitor::NormalDisplay(DisplayList3D& list)
{
    list.Add(SpherePrimitive(GetCenter(), kSphereRadius, GetDrawingColor(), GetOID()));
}

// "false"/"0" and "true"/"1"; any other word changes nothing and answers false. Either way the
// centre is recalculated.
const ShownPropertyList<CentroidMonitor> CentroidMonitor::kShown{
    {.name = "Center of Mass",
     .text = [](const CentroidMonitor& m) { return std::string(m.GetCenterOfMass() ? "True" : "False"); },
     .set =
         [](CentroidMonitor& m, const std::string& value) {
             bool accepted = true;
             if (EqualsNoCase(value, "false") || value == "0")
                 m.SetCenterOfMass(false);
             else if (EqualsNoCase(value, "true") || value == "1")
                 m.SetCenterOfMass(true);
             else
                 accepted = false;
             // SetCenterOfMass has already marked the centre stale, so this call makes a
             // difference only for a refused word such as "yes".
             m.SetNeedsRecalc(true);
             return accepted;
         },
     .describe =
         [](const CentroidMonitor& m) {
             return ObjectProperty("Center of Mass", m.GetCenterOfMass() ? "True" : "False", 3,
                                   ObjectProperty::Boolean);
         }},
};

std::string CentroidMonitor::GetPropertyAsString(const std::string& name) const
{
    // The fallback for the text is Monitor's, while the other three property methods below fall
    // back to Geometric's.
    return kShown.Text(*this, name, [&] { return Monitor::GetPropertyAsString(name); });
}

ObjectProperty CentroidMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kShown.Describe(*this, name, [&] { return Geometric::GetPropertyAsObjectProperty(name); });
}

int CentroidMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    Geometric::GetProperties(properties);
    return kShown.List(*this, properties);
}

bool CentroidMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kShown.Set(*this, name, value, [&] { return Geometric::SetPropertyFromString(name, value); });
}

} // namespace Halcyne
