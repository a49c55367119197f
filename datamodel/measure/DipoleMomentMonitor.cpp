// DipoleMomentMonitor: charges, centre of charge, moment and the arrow.
#include "datamodel/measure/DipoleMomentMonitor.h"

#include "core/DisplayList3D.h"
#include "core/SolidPrimitives.h"
#include "datamodel/object/ClassRegistration.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/ShownPropertyList.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/GasteigerCharge.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "platform/NumberText.h"

#include <cmath>

namespace Halcyne {

// Works out a dipole vector from the charges and positions of a molecule's atoms and draws it as
// an arrow. The constructor registers the atoms for move events, which makes them items; Calculate
// gathers the items' positions and charges, and ComputeMoment turns them into centre and vector.
// Drawing and the label position call Recalculate first, while the two text properties show the
// values of the last calculation as they stand.
HALCYNE_IMPLEMENT_CLASS(DipoleMomentMonitor, GeometryMonitor)

namespace {

// The shaft takes the first 80 percent of the arrow and the cone the rest, whatever the moment;
// the radii are fixed.
constexpr double kShaftFraction = 0.8;
constexpr float kConeRadius = 0.2f;
constexpr float kShaftRadius = 0.1f;
constexpr float kBallRadius = 0.1f;
constexpr double kLabelLift = 0.25;

const ShownPropertyList<DipoleMomentMonitor> kDipoleShown{
    {"Magnitude", [](const DipoleMomentMonitor& m) { return FormatText("%.3f", m.GetMagnitude()); }},
    {"Dipole", [](const DipoleMomentMonitor& m) {
         const Point3d d = m.GetDipole();
         return FormatText("%.4f %.4f %.4f", d.GetX(), d.GetY(), d.GetZ());
     }},
};

} // namespace

DipoleMomentMonitor::DipoleMomentMonitor() = default;

DipoleMomentMonitor::DipoleMomentMonitor(Molecule* molecule) : GeometryMonitor(molecule)
{
    // A null molecule gives a monitor without items, for which Calculate leaves the zero values
    // alone.
    if (molecule == nullptr)
        return;
    ForEachBelowOfClass<Atom>(*static_cast<Object*>(molecule), [&](Atom* atom) {
        RegisterTreeEvent(atom, Geometric::classType, Geometric::Moved, false, nullptr);
    });
}

// The values start at zero; the base marks the copy for recalculation.
DipoleMomentMonitor::DipoleMomentMonitor(const DipoleMomentMonitor& other) : GeometryMonitor(other) {}

bool DipoleMomentMonitor::CanCreate(const OrdCollection& selection)
{
    int atoms = 0;
    for (int i = 0; i < selection.GetSize(); ++i) {
        const Object* o = selection.GetAt(i);
        if (o != nullptr && o->IsA(Atom::classType) && ++atoms == 2)
            return true;
    }
    return false;
}

std::unique_ptr<Base> DipoleMomentMonitor::ShallowCopy() const
{
    if (!ShallowCopyOK())
        return nullptr;
    return std::unique_ptr<Base>(new DipoleMomentMonitor(*this));
}

void DipoleMomentMonitor::GetSetObjectProperties(PropertyArchive& archive)
{
    GeometryMonitor::GetSetObjectProperties(archive);
}

Point3d DipoleMomentMonitor::GetAnnotationXYZ() const
{
    // Recalculate is not const, so the cast lets this const getter bring m_center up to date
    // before it is used.
    const_cast<DipoleMomentMonitor*>(this)->Recalculate();
    return m_center + Point3d(0, 0, kLabelLift);
}

void DipoleMomentMonitor::ComputeMoment(const std::vector<Point3d>& positions, const std::vector<float>& charges,
                                        Point3d& centre, Point3d& dipole)
{
    double weight = 0;
    float px = 0, py = 0, pz = 0;
    for (std::size_t i = 0; i < positions.size() && i < charges.size(); ++i) {
        // Absolute charges as weights keep opposite charges from cancelling in the sum: +0.5 at x
        // = 1 and -0.5 at x = 0 give weight 1 and a centre at x = 0.5.
        const float w = std::fabs(charges[i]);
        weight += w;
        px += w * positions[i].GetX();
        py += w * positions[i].GetY();
        pz += w * positions[i].GetZ();
    }
    centre = Point3d(px, py, pz);
    centre /= weight;
    float dx = 0, dy = 0, dz = 0;
    for (std::size_t i = 0; i < positions.size() && i < charges.size(); ++i) {
        // Signed charges now, measured from the centre. In the same example dx is 0.5 * 0.5 +
        // (-0.5) * (-0.5) = 0.5, which times 4.8028 gives 2.4014 debye on x. When the charges add
        // up to zero the choice of centre does not change the result; with a net charge it does.
        dx += charges[i] * (positions[i].GetX() - centre.GetX());
        dy += charges[i] * (positions[i].GetY() - centre.GetY());
        dz += charges[i] * (positions[i].GetZ() - centre.GetZ());
    }
    dipole = Point3d(dx * kDebyeFactor, dy * kDebyeFactor, dz * kDebyeFactor);
}

void DipoleMomentMonitor::Calculate()
{
    if (GetNumItemsMonitoring() > 0) {
        // The charges the atoms would receive, kept here: the atoms keep their own.
        const GasteigerCharge charges(GetParent(), false);
        std::vector<Point3d> positions;
        std::vector<float> q;
        for (int i = 0; i < GetNumItemsMonitoring(); ++i) {
            const Object* item = GetItem(i);
            if (item == nullptr || !item->IsA(Atom::classType))
                continue;
            const auto* atom = static_cast<const Atom*>(item);
            // Both vectors grow together, so index i means the same atom in each; a skipped item
            // leaves no gap.
            positions.push_back(atom->GetXYZ());
            q.push_back(static_cast<float>(charges.GetCharge(atom)));
        }
        ComputeMoment(positions, q, m_center, m_dipole);
        m_magnitude = static_cast<float>(m_dipole.Length());
    }
    // Cleared even without items, so an empty monitor does not stay marked for recalculation.
    SetNeedsRecalc(false);
}

void DipoleMomentMonitor::NormalDisplay(DisplayList3D& list)
{
    Recalculate();
    const Color color = GetDrawingColor();
    const unsigned oid = GetOID();
    // The arrow runs against the dipole vector, towards the negative end. For a centre at x = 0.5
    // and a dipole of 2.4014 on x the shaft ends near x = -1.42 and the tip lies near x = -1.90.
    const Point3d shaftEnd = m_center - m_dipole * kShaftFraction;
    const Point3d tip = m_center - m_dipole;
    list.Add(ConePrimitive(shaftEnd, tip, color, kConeRadius, oid));
    list.Add(CylinderPrimitive(m_center, color, shaftEnd, color, kShaftRadius, oid));
    list.Add(SpherePrimitive(m_center, kBallRadius, color, oid));
}

// Properties

std::string DipoleMomentMonitor::GetPropertyAsString(const std::string& name) const
{
    return kDipoleShown.Text(*this, name,
                             [&] { return name.empty() ? std::string() : Monitor::GetPropertyAsString(name); });
}

bool DipoleMomentMonitor::SetPropertyFromString(const std::string& name, const std::string& value)
{
    return kDipoleShown.Set(*this, name, value,
                            [&] { return !name.empty() && Geometric::SetPropertyFromString(name, value); });
}

ObjectProperty DipoleMomentMonitor::GetPropertyAsObjectProperty(const std::string& name) const
{
    return kDipoleShown.Describe(*this, name, [&] {
        return name.empty() ? ObjectProperty() : Geometric::GetPropertyAsObjectProperty(name);
    });
}

int DipoleMomentMonitor::GetProperties(ObjectPropertyArray& properties) const
{
    // Calling Geometric directly passes over any properties that classes in between would list.
    Geometric::GetProperties(properties);
    return kDipoleShown.List(*this, properties);
}

} // namespace Halcyne
