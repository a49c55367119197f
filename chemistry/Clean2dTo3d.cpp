// Two-dimensional drawings to three dimensions through the clean-up.
#include "chemistry/Clean2dTo3d.h"

#include "chemistry/CleanSupport.h"

#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "platform/RuntimeRandom.h"

#include <algorithm>
#include <memory>

namespace Halcyne {

namespace {

// Prepares a drawing for the minimiser and then runs it in stages. SetApplyTo rescales the atoms,
// lifts some of them out of the plane and passes them, with the hydrogens it had to create, to the
// base class. Clean switches the energy terms on step by step and then removes those hydrogens,
// which are tracked by identifier in m_temporaryHydrogens. Since Clean also empties the working
// set, each further Clean needs a new SetApplyTo.
constexpr int kSampledAtoms = 10;
constexpr double kStandardBond = 1.6;
// An average sampled bond shorter than this counts as atoms lying on one another; dividing by it
// would blow the drawing up.
constexpr double kCoincident = 0.001;
constexpr int kLargestSpread = 40;
constexpr double kFlatLift = 0.3;
constexpr int kCyclesPerRun = 200;

std::vector<Atom3d*> AtomsOf(const OrdCollection& objects)
{
    std::vector<Atom3d*> atoms;
    for (int k = 0; k < objects.GetSize(); ++k) {
        Object* o = objects.GetAt(k);
        if (o != nullptr && o->IsA(Atom3d::classType))
            atoms.push_back(static_cast<Atom3d*>(o));
    }
    return atoms;
}

void AddZ(Bondable& atom, double dz)
{
    Point3d p = atom.GetXYZ();
    p.SetZ(p.GetZ() + dz);
    atom.SetXYZ(p);
}

// Counts the bonds that do not lead to a hydrogen. A neighbour with 4 bonds and 3 hydrogens gives
// 1, which LiftByWedge takes as the end of a chain.
int HeavyCount(const Bondable& atom)
{
    const int hydrogens = atom.IsA(Atom::classType) ? static_cast<const Atom&>(atom).GetNumHydrogens() : 0;
    return atom.GetNumBonds() - hydrogens;
}

} // namespace

Clean2dTo3d::~Clean2dTo3d()
{
    DeleteTemporaryHydrogens();
}

void Clean2dTo3d::DeleteTemporaryHydrogens()
{
    for (const uint32_t oid : m_temporaryHydrogens) {
        Base* found = Base::GetObject(oid);
        if (found == nullptr || !found->IsA(Atom3d::classType))
            continue;
        auto* hydrogen = static_cast<Atom3d*>(found);
        hydrogen->SetParent(nullptr); // hands the node to us
        std::unique_ptr<TreeNode> gone(hydrogen);
    }
    m_temporaryHydrogens.clear();
}

void Clean2dTo3d::SetApplyTo(Object* object)
{
    OrdCollection atoms;
    if (object != nullptr) {
        DescendentIterator it(object, Atom::classType, false);
        for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
            atoms.Add(o);
    }
    SetApplyTo(&atoms, nullptr);
}

void Clean2dTo3d::SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed)
{
    m_temporaryHydrogens.clear(); // forgotten, not deleted: they may be among apply's atoms
    OrdCollection atoms;
    if (apply != nullptr) {
        // Scaling comes before the lifting because the lifts are fixed heights, 1 for wedges and
        // 0.3 for flat centres, meant for bonds of about 1.6. Scaled afterwards, they would be
        // stretched along with the drawing.
        CorrectScaling(*apply);
        SproutHydrogensOnChiralAtoms(*apply);
        atoms = *apply;
    }
    for (const uint32_t oid : m_temporaryHydrogens)
        atoms.Add(static_cast<Object*>(Base::GetObject(oid)));
    SetUseAllHydrogens(true);
    CleanAtoms::SetApplyTo(&atoms, fixed);
}

bool Clean2dTo3d::Clean()
{
    SetNumCycles(kCyclesPerRun);
    // The non-bonded repulsion grows with 1/r^12, so it joins last, once the bond and angle terms
    // have pulled crowded atoms apart.
    SetDoTorsionEnergy(false);
    SetDoNonbondEnergy(false);
    CleanAtoms::Clean();
    SetDoTorsionEnergy(true);
    CleanAtoms::Clean();
    SetDoNonbondEnergy(true);
    CleanAtoms::Clean();
    DeleteTemporaryHydrogens();
    // The working set held the hydrogens just deleted: a later Clean has nothing to do.
    ClearArrays();
    return true;
}

// Measures the first bond of up to ten atoms and scales about the origin, so the drawing also
// shifts unless it is centred there. With an average of 0.8 the factor is 2 and an atom at (3, 1)
// goes to (6, 2). Without a measurable bond nothing changes.
void Clean2dTo3d::CorrectScaling(const OrdCollection& objects)
{
    const std::vector<Atom3d*> atoms = AtomsOf(objects);
    const int n = static_cast<int>(atoms.size());
    if (n <= 1)
        return;
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < std::min(n, kSampledAtoms); ++i) {
        const Atom3d* atom = atoms[static_cast<std::size_t>(i)];
        const Bondable* first = atom->GetNumAttached() > 0 ? atom->GetAttached(0) : nullptr;
        if (first == nullptr)
            continue;
        sum += atom->GetXYZ().Distance(first->GetXYZ());
        ++count;
    }
    if (count == 0)
        return;
    const double average = sum / count;
    if (average >= kCoincident) {
        const double scale = kStandardBond / average;
        for (Atom3d* atom : atoms) {
            Point3d p = atom->GetXYZ();
            p *= scale;
            atom->SetXYZ(p);
        }
        return;
    }
    // Atoms on top of each other: spread them over a square.
    const double side = std::min(n, kLargestSpread);
    // Five atoms are spread over a square 5 wide, a hundred over one 40 wide. The two draws are
    // named variables because C++ leaves the evaluation order of function arguments open, which
    // would make the result depend on the compiler.
    for (Atom3d* atom : atoms) {
        const double u1 = CleanSupport::Uniform();
        const double u2 = CleanSupport::Uniform();
        const Point3d p = atom->GetXYZ();
        atom->SetXYZ(Point3d(p.GetX() + u2 * side, p.GetY() + u1 * side, p.GetZ()));
    }
}

void Clean2dTo3d::SproutHydrogensOnChiralAtoms(const OrdCollection& objects)
{
    for (Atom3d* atom : AtomsOf(objects)) {
        bool flat = atom->GetXYZ().GetZ() == 0.0;
        const int bonds = atom->GetNumBonds();
        for (int k = 0; k < bonds; ++k) {
            Bond* bond = atom->GetBond(k);
            if (bond->GetAtom1() != atom || bond->GetAtom2() == nullptr)
                continue;
            Bondable& partner = *bond->GetAtom2();
            if (partner.GetXYZ().GetZ() != 0.0)
                flat = false;
            if (bond->GetWedge() != Bond::NoWedge) {
                LiftByWedge(*atom, *bond);
                break; // only the first wedge counts
            }
            // With every atom in one plane, bond and angle forces have no component out of it. Two
            // neighbours up and two down give the minimiser a start towards a tetrahedron.
            if (bonds >= 4 && k == bonds - 1 && flat) {
                for (int m = 0; m < 4; ++m)
                    if (Bondable* neighbour = atom->GetAttached(m))
                        AddZ(*neighbour, m < 2 ? kFlatLift : -kFlatLift);
            }
        }
    }
}

// The wedge partner goes to one side of the plane and something else to the other, so that the
// centre starts with a definite handedness. For a wedge that is not hashed and a centre at z = 0,
// the partner gets z = 1 and the hydrogen z = -1.
void Clean2dTo3d::LiftByWedge(Atom3d& centre, const Bond& bond)
{
    Bondable& partner = *bond.GetAtom2();
    const double dz = bond.GetWedge() == Bond::Hashed ? -1.0 : 1.0;
    if (partner.GetXYZ().GetZ() == 0.0) {
        Point3d p = partner.GetXYZ();
        p.SetZ(dz);
        partner.SetXYZ(p);
    }
    Atom3d* hydrogen = nullptr;
    if (centre.GetNumHydrogensToAdd() == 1) {
        hydrogen = new Atom3d(centre.GetParent(), "H"); // owned by the centre's parent
        centre.MakeBond(hydrogen, Bond::Single);
        m_temporaryHydrogens.push_back(hydrogen->GetOID());
    } else if (centre.GetNumHydrogens() == 1) {
        OrdCollection hydrogens;
        centre.GetHydrogens(hydrogens);
        Object* first = hydrogens.GetAt(0);
        if (first != nullptr && first->IsA(Atom3d::classType))
            hydrogen = static_cast<Atom3d*>(first);
    }
    const Point3d at = centre.GetXYZ();
    // The wedge may point at the hydrogen itself; it then already has its side, and another
    // neighbour must go opposite.
    if (hydrogen != nullptr && hydrogen != &partner) {
        hydrogen->SetXYZ(Point3d(at.GetX(), at.GetY(), at.GetZ() - dz));
        return;
    }
    // No hydrogen to put opposite: lift a terminal neighbour, else the last chain neighbour.
    Bondable* chosen = nullptr;
    for (int k = 0; k < centre.GetNumAttached(); ++k) {
        Bondable* x = centre.GetAttached(k);
        if (x == nullptr || x == &partner)
            continue;
        // A terminal neighbour is taken at once, as moving it disturbs nothing beyond it.
        // Neighbours with three or more heavy bonds are left alone.
        const int heavy = HeavyCount(*x);
        if (heavy == 1) {
            chosen = x;
            break;
        }
        if (heavy == 2)
            chosen = x;
    }
    if (chosen != nullptr)
        AddZ(*chosen, at.GetZ() - dz);
}

} // namespace Halcyne
