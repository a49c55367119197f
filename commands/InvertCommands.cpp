// The stereo inversion commands.
#include "commands/InvertCommands.h"

#include "chemistry/StereoInversion.h"
#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <unordered_set>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bond;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Matrix4x4;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

namespace {

// A direction shorter than this has no axis to turn about or to push along.
constexpr double kInvertShortest = 1e-6;

// Gives null for a neighbour that has no 3D position, so the walks below pass over it.
Atom3d* InvertNeighbour(const Atom3d* atom, int i)
{
    Bondable* other = atom->GetAttached(i);
    return other != nullptr && other->IsA(Atom3d::classType) ? static_cast<Atom3d*>(other) : nullptr;
}

// The cast is unchecked: classType must be the class type of T or of a class derived from it.
template <class T>
std::vector<T*> InvertSelected(const TreeRoot& root, unsigned classType)
{
    OrdCollection selected;
    root.GetSelectionSet(selected, classType, TreeRoot::AllObjects);
    std::vector<T*> out;
    for (int i = 0; i < selected.GetSize(); ++i)
        out.push_back(static_cast<T*>(selected.GetAt(i)));
    return out;
}

// A ring bond is refused because its two sides are connected elsewhere, and turning one of them
// would tear the ring. The limits are exclusive: orders 1.5 and 2 pass, 1 and 3 do not.
bool InvertableBond(const Bond* bond)
{
    return !bond->IsInRing() && bond->GetOrder() > 1.0 && bond->GetOrder() < 2.5;
}

} // namespace

// CmdInvert

std::unique_ptr<CmdInvert> CmdInvert::Create(const char*)
{
    return std::make_unique<CmdInvert>();
}

std::unique_ptr<Command> CmdInvert::Copy() const
{
    return std::make_unique<CmdInvert>(*this);
}

bool CmdInvert::CheckForMolecules(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Halcyne::Molecule::classType));
}

bool CmdInvert::CheckForBonds(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const std::vector<Bond*> bonds = InvertSelected<Bond>(*root, Bond::classType);
    // Only the first selected bond decides whether the command is offered; InvertBond tests each
    // bond again and skips the unfit ones.
    return !bonds.empty() && InvertableBond(bonds.front());
}

bool CmdInvert::CheckForAtoms(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !root->IsAnySelected(Halcyne::FilterType(Atom::classType)))
        return false;
    OrdCollection selection;
    root->GetSelectionSet(selection, TreeRoot::AllObjects);
    // The first object of the whole selection must be an atom, and it alone is judged, even when
    // more atoms are selected.
    if (selection.IsEmpty() || !selection.GetAt(0)->IsA(Atom::classType))
        return false;
    const auto* atom = static_cast<const Atom*>(selection.GetAt(0));
    if (atom->GetHybridization() != Atom::Sp3)
        return false;
    // Bonds that do not go to hydrogen. A carbon with four bonds and one hydrogen has 3 and
    // passes; with two hydrogens it has 2 and fails. A nitrogen with three bonds, one to hydrogen,
    // has 2 and passes.
    const int heavy = atom->GetNumBonds() - atom->GetNumHydrogens();
    if (atom->GetElementType() == Halcyne::ElementCarbon)
        return heavy >= 3;
    return atom->GetElementType() == Halcyne::ElementNitrogen && atom->GetNumBonds() >= 3 && heavy >= 2;
}

std::string CmdInvert::GetMenuName(const ChemDoc* doc) const
{
    if (CheckForAtoms(doc))
        return "&Invert Atom(s)";
    if (CheckForMolecules(doc))
        return "&Invert Molecule(s)";
    if (CheckForBonds(doc))
        return "&Invert Bond(s)";
    return "&Invert";
}

bool CmdInvert::IsSuitable(const ChemDoc* doc) const
{
    return CheckForAtoms(doc) || CheckForMolecules(doc) || CheckForBonds(doc);
}

bool CmdInvert::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const ReplayableRandom random;
    // Only one sort is inverted per run: molecules before bonds, bonds before atoms. Atoms
    // selected along with their molecule are thus not inverted a second time on their own, which
    // would undo the mirroring at those centres.
    if (root->IsAnySelected(Halcyne::FilterType(Halcyne::Molecule::classType)))
        InvertSelectedMolecules(InvertSelected<Object>(*root, Halcyne::Molecule::classType));
    else if (root->IsAnySelected(Halcyne::FilterType(Bond::classType)))
        InvertBond(InvertSelected<Bond>(*root, Bond::classType));
    else if (root->IsAnySelected(Halcyne::FilterType(Atom3d::classType)))
        InvertAtoms(InvertSelected<Atom3d>(*root, Atom3d::classType));
    return true;
}

void CmdInvert::InvertSelectedMolecules(const std::vector<Object*>& molecules)
{
    for (Object* molecule : molecules) {
        // The plane is fixed before any atom moves; computing the centre inside the loop would
        // shift it with each atom. With the centre at z = 2, an atom at z = 5 goes to 2 * 2 - 5 =
        // -1. A reflection keeps distances and reverses the handedness of each stereo centre.
        const double z = static_cast<Halcyne::Geometric*>(molecule)->CalculateCenter().GetZ();
        Halcyne::DescendentIterator it(molecule, Atom3d::classType, false);
        while (Object* o = it.GetNext()) {
            auto* atom = static_cast<Atom3d*>(o);
            const Point3d p = atom->GetXYZ();
            atom->SetXYZ(Point3d(p.GetX(), p.GetY(), 2 * z - p.GetZ()));
        }
    }
}

int CmdInvert::CollectAtoms(std::vector<Atom3d*>& out, Atom3d* start, Atom3d* across)
{
    // Blocking the far atom's other neighbours too keeps the walk on its own side of the bond even
    // where another path leads round to them. The start is left out of the blocked set.
    std::unordered_set<const Atom3d*> excluded{across};
    for (int i = 0; i < across->GetNumBonds(); ++i) {
        if (Atom3d* n = InvertNeighbour(across, i); n != nullptr && n != start)
            excluded.insert(n);
    }
    // Atoms are marked when pushed, not when popped, so an atom reached by two paths round a ring
    // is listed once.
    std::unordered_set<const Atom3d*> seen{start};
    std::vector<Atom3d*> stack{start};
    const std::size_t first = out.size();
    while (!stack.empty()) {
        Atom3d* atom = stack.back();
        stack.pop_back();
        out.push_back(atom);
        // Pushing the neighbours last to first makes the first one come off the stack next, so the
        // walk goes depth first in neighbour order.
        for (int i = atom->GetNumBonds() - 1; i >= 0; --i) {
            Atom3d* n = InvertNeighbour(atom, i);
            if (n != nullptr && excluded.count(n) == 0 && seen.insert(n).second)
                stack.push_back(n);
        }
    }
    // The list may already hold atoms from the caller; only those added here are counted.
    return static_cast<int>(out.size() - first);
}

void CmdInvert::TransformAtoms(const std::vector<Atom3d*>& atoms, const Matrix4x4& matrix)
{
    for (Atom3d* atom : atoms)
        atom->SetXYZ(atom->GetXYZ() * matrix);
}

void CmdInvert::InvertBond(const std::vector<Bond*>& bonds)
{
    for (Bond* bond : bonds) {
        if (!InvertableBond(bond))
            continue;
        auto* a = dynamic_cast<Atom3d*>(bond->GetAtom1());
        auto* b = dynamic_cast<Atom3d*>(bond->GetAtom2());
        if (a == nullptr || b == nullptr)
            continue;
        const Point3d axis = b->GetXYZ() - a->GetXYZ();
        // Ends that nearly coincide give no direction to turn about, so the bond is left alone.
        if (axis.Length() < kInvertShortest)
            continue;
        std::vector<Atom3d*> sideA, sideB;
        CollectAtoms(sideA, a, b);
        CollectAtoms(sideB, b, a);
        // Half a turn of one side about the bond exchanges cis and trans. Both ends lie on the
        // axis and stay in place, so the bond itself is unchanged. With 5 atoms on side A and 2 on
        // side B, B is turned; on a tie it is A. Positions are read afresh for each bond, so a
        // later bond starts from where earlier turns left it.
        TransformAtoms(sideB.size() < sideA.size() ? sideB : sideA, Matrix4x4(axis, a->GetXYZ(), 180.0));
    }
}

void CmdInvert::InvertAtoms(const std::vector<Atom3d*>& atoms)
{
    // Goes through the virtual InvertOneAtom, so an override there takes effect for each atom.
    for (Atom3d* atom : atoms)
        InvertOneAtom(atom);
}

void CmdInvert::InvertOneAtom(Atom3d* atom)
{
    Halcyne::InvertStereoCentre(atom);
}

void CmdInvert::CleanAroundAtom(Atom3d* atom)
{
    Halcyne::CleanAroundCentre(atom);
}

// CmdStereochemistry

std::unique_ptr<CmdStereochemistry> CmdStereochemistry::Create(const char*)
{
    return std::make_unique<CmdStereochemistry>();
}

std::unique_ptr<Command> CmdStereochemistry::Copy() const
{
    return std::make_unique<CmdStereochemistry>(*this);
}

bool CmdStereochemistry::IsSuitable(const ChemDoc* doc) const
{
    // Bonds and molecules do not count here, since Do works on selected atoms only.
    return CheckForAtoms(doc);
}

bool CmdStereochemistry::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const ReplayableRandom random;
    for (Atom3d* atom : InvertSelected<Atom3d>(*root, Atom3d::classType)) {
        const Atom::Chirality now = atom->GetChirality(true);
        // The two marks are set whatever the atom's present chirality is, and the atom is not
        // moved.
        if (m_chirality == Atom::ChiralityMarkStar || m_chirality == Atom::ChiralityMarkQuery) {
            atom->SetChiralityExt(m_chirality);
            continue;
        }
        // Inversion applies only when the atom has the exact counterpart of the request. Asking
        // for R on an S atom inverts it; asking for R on an R atom, or on one with no determined
        // chirality, moves nothing and goes on to the property below.
        const bool opposite = (m_chirality == Atom::ChiralityR && now == Atom::ChiralityS) ||
                              (m_chirality == Atom::ChiralityS && now == Atom::ChiralityR) ||
                              (m_chirality == Atom::ChiralityProR && now == Atom::ChiralityProS) ||
                              (m_chirality == Atom::ChiralityProS && now == Atom::ChiralityProR);
        // With the default request, undetermined, no pair can match, so the command comes down to
        // removing the property where it is present.
        if (opposite)
            InvertOneAtom(atom);
        else if (atom->HasProperty("ChiralityPlus"))
            atom->RemoveProperty("ChiralityPlus");
    }
    return true;
}
