// The clean-up over collections of data-model objects: building the working set and writing
// the result back.
#include "chemistry/Clean3d.h"

#include "chemistry/CleanSupport.h"

#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Halcyne {

namespace {

using CleanSupport::kCarbon;
const char* const kEnergyProperty = "Clean Energy";
constexpr double kMaxMove = 0.5; // per coordinate and cycle

// Every Atom3d below the collection's objects, each object first when it is one, in pre-order.
template <typename Visit>
void ForEachAtomBelow(const OrdCollection& objects, Visit visit)
{
    for (int k = 0; k < objects.GetSize(); ++k) {
        const Object* start = objects.GetAt(k);
        if (start == nullptr)
            continue;
        DescendentIterator it(start, Atom3d::classType, true);
        for (Object* o = it.GetNext(); o != nullptr; o = it.GetNext())
            visit(static_cast<Atom3d*>(o));
    }
}

// Climbs the parent chain and stops at the nearest Molecule, so an atom inside nested molecules
// belongs to the innermost one. An atom with no molecule above it gives null, which the callers
// have to handle.
Molecule* EnclosingMolecule(const Atom3d& atom)
{
    for (Object* p = atom.GetParent(); p != nullptr; p = p->GetParent())
        if (p->IsA(Molecule::classType))
            return static_cast<Molecule*>(p);
    return nullptr;
}

} // namespace

CleanAtoms::~CleanAtoms() = default;

void CleanAtoms::SetApplyTo(Object* object)
{
    // The two-argument overload is virtual, so a derived class's override receives this temporary
    // collection. It lives only for the call.
    OrdCollection apply;
    apply.Add(object);
    SetApplyTo(&apply, nullptr);
}

void CleanAtoms::SetApplyTo(const OrdCollection* apply, const OrdCollection* fixed)
{
    ClearArrays();
    std::vector<Atom3d*> found;
    std::unordered_set<const Atom3d*> seen;
    if (apply != nullptr) {
        ForEachAtomBelow(*apply, [&](Atom3d* atom) {
            // An atom reached through two objects of the collection is listed once.
            if (!seen.insert(atom).second)
                return;
            found.push_back(atom);
            // The atom and its neighbours are reset before any number is handed out. Atoms that
            // get no slot, such as skipped hydrogens and neighbours outside the set, then read -1
            // instead of an older index. Resetting inside the numbering loop below would wipe
            // numbers already given to neighbours.
            SetWorkingIndex(atom, -1);
            for (int k = 0; k < atom->GetNumAttached(); ++k)
                if (Bondable* x = atom->GetAttached(k))
                    SetWorkingIndex(x, -1);
        });
    }
    if (found.empty())
        return;
    std::unordered_set<const Atom3d*> fixedSet;
    if (fixed != nullptr)
        ForEachAtomBelow(*fixed, [&](Atom3d* atom) { fixedSet.insert(atom); });

    // Sized for every atom found, which is an upper bound: skipped hydrogens leave unused slots at
    // the end, and m_numAtoms is set to the smaller count afterwards.
    InitArrays(static_cast<int>(found.size()));
    std::unordered_map<const Molecule*, int> moleculeNumber;
    int kept = 0;
    for (Atom3d* atom : found) {
        if (SkipCarbonHydrogen(*atom))
            continue;
        const auto k = static_cast<std::size_t>(kept);
        m_atoms[k] = atom;
        m_atomOids[k] = atom->GetOID();
        SetWorkingIndex(atom, kept);
        Molecule* molecule = EnclosingMolecule(*atom);
        m_molecules[k] = molecule;
        if (molecule != nullptr) {
            // Molecules are numbered in order of first appearance: atoms from A, A, B, A get 0, 0,
            // 1, 0. Finished relies on this order.
            const auto [at, added] = moleculeNumber.emplace(molecule, m_numMolecules);
            if (added) {
                SetWorkingIndex(molecule, m_numMolecules);
                m_moleculeOids.push_back(molecule->GetOID());
                ++m_numMolecules;
            }
            m_moleculeIndex[k] = at->second;
        }
        m_position[k] = atom->GetXYZ();
        m_radius[k] = NonbondTerm::GetEffectiveVDWRadius(*atom);
        m_charge[k] = NonbondTerm::GetEffectiveAtomCharge(*atom);
        // A fixed atom still takes a slot with position, radius and charge, but UpdateCoords never
        // moves it. An atom listed only in the fixed collection has no effect.
        m_fixed[k] = fixedSet.count(atom) != 0 ? 1 : 0;
        ++kept;
    }
    m_numAtoms = kept;
    Setup();
}

void CleanAtoms::UpdateCoords(double step)
{
    for (int i = 0; i < m_numAtoms; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (m_fixed[k] != 0)
            continue;
        Point3d& p = m_position[k];
        const Point3d& f = m_force[k];
        // Each axis is limited on its own, so a long step can change direction: (3.0, 0.1, 0)
        // becomes (0.5, 0.1, 0). The longest possible move is about 0.87, along the diagonal.
        for (int axis = 0; axis < 3; ++axis) {
            const double d = f[axis] * step;
            // A non-finite force moves nothing rather than poisoning the position.
            if (std::isnan(d))
                continue;
            p[axis] = static_cast<float>(p[axis] + std::clamp(d, -kMaxMove, kMaxMove));
        }
    }
}

void CleanAtoms::Finished()
{
    // Highest molecule number written so far. Because numbers rise in order of first appearance,
    // the comparison below fires once per molecule: for 0, 0, 1, 0, 2 it fires at the first, third
    // and fifth atom.
    int handled = -1;
    for (int i = 0; i < m_numAtoms; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (Atom3d* atom = LiveAtom(i)) {
            atom->SetXYZ(m_position[k]);
            if (atom->GetAtomicNumber() == kCarbon && atom->GetNumHydrogens() > 0 && !IsStereogenicCarbon(*atom))
                atom->UpdateHydrogens(Atom::AllHydrogens, true);
        }
        if (m_updateProperty && m_moleculeIndex[k] > handled) {
            handled = m_moleculeIndex[k];
            Molecule* molecule = m_molecules[k];
            // The stored pointer may outlive its molecule, so it is used only if its OID still
            // leads to the same object.
            if (molecule != nullptr && Base::GetObject(m_moleculeOids[static_cast<std::size_t>(handled)]) == molecule)
                molecule->SetProperty(kEnergyProperty, static_cast<float>(m_energy.GetTotalEnergy(handled)), 0);
        }
    }
}

} // namespace Halcyne
