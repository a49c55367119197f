// The stereo inversion commands.
#include "commands/InvertCommands.h"

#include "chemistry/Clean3d.h"
#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <deque>
#include <unordered_map>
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
constexpr int kInvertCleanDepth = 8;

Atom3d* InvertNeighbour(const Atom3d* atom, int i)
{
    Bondable* other = atom->GetAttached(i);
    return other != nullptr && other->IsA(Atom3d::classType) ? static_cast<Atom3d*>(other) : nullptr;
}

Point3d InvertUnit(const Point3d& v)
{
    return v.Length() < kInvertShortest ? Point3d() : ChangeLength(v, 1.0);
}

// The atoms reachable from the neighbour without passing through the atom.
std::vector<Atom3d*> InvertSide(const Atom3d* atom, Atom3d* neighbour)
{
    Halcyne::SetCollection barrier, atoms, bonds;
    barrier.Add(atom);
    neighbour->GetFragment(&atoms, &bonds, &barrier, nullptr, false);
    const OrdCollection ordered(atoms);
    std::vector<Atom3d*> side;
    for (int i = 0; i < ordered.GetSize(); ++i) {
        if (ordered.GetAt(i)->IsA(Atom3d::classType))
            side.push_back(static_cast<Atom3d*>(ordered.GetAt(i)));
    }
    return side;
}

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
    return !bonds.empty() && InvertableBond(bonds.front());
}

bool CmdInvert::CheckForAtoms(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !root->IsAnySelected(Halcyne::FilterType(Atom::classType)))
        return false;
    OrdCollection selection;
    root->GetSelectionSet(selection, TreeRoot::AllObjects);
    if (selection.IsEmpty() || !selection.GetAt(0)->IsA(Atom::classType))
        return false;
    const auto* atom = static_cast<const Atom*>(selection.GetAt(0));
    if (atom->GetHybridization() != Atom::Sp3)
        return false;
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
    std::unordered_set<const Atom3d*> excluded{across};
    for (int i = 0; i < across->GetNumBonds(); ++i) {
        if (Atom3d* n = InvertNeighbour(across, i); n != nullptr && n != start)
            excluded.insert(n);
    }
    std::unordered_set<const Atom3d*> seen{start};
    std::vector<Atom3d*> stack{start};
    const std::size_t first = out.size();
    while (!stack.empty()) {
        Atom3d* atom = stack.back();
        stack.pop_back();
        out.push_back(atom);
        for (int i = atom->GetNumBonds() - 1; i >= 0; --i) {
            Atom3d* n = InvertNeighbour(atom, i);
            if (n != nullptr && excluded.count(n) == 0 && seen.insert(n).second)
                stack.push_back(n);
        }
    }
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
        if (axis.Length() < kInvertShortest)
            continue;
        std::vector<Atom3d*> sideA, sideB;
        CollectAtoms(sideA, a, b);
        CollectAtoms(sideB, b, a);
        TransformAtoms(sideB.size() < sideA.size() ? sideB : sideA, Matrix4x4(axis, a->GetXYZ(), 180.0));
    }
}

void CmdInvert::InvertAtoms(const std::vector<Atom3d*>& atoms)
{
    for (Atom3d* atom : atoms)
        InvertOneAtom(atom);
}

void CmdInvert::InvertOneAtom(Atom3d* atom)
{
    const int n = atom->GetNumBonds();
    if (n < 3)
        return;
    int ringBonds = 0;
    Atom3d* substituent = nullptr;
    for (int i = 0; i < n; ++i) {
        if (atom->GetBond(i)->IsInRing())
            ++ringBonds;
        else
            substituent = InvertNeighbour(atom, i);
    }
    const Point3d at = atom->GetXYZ();
    if (atom->GetHybridization() == Atom::Sp3 && ringBonds == 3) {
        if (n == 3) {
            Point3d sum;
            for (int i = 0; i < 3; ++i) {
                if (Atom3d* other = InvertNeighbour(atom, i))
                    sum = sum + InvertUnit(other->GetXYZ() - at);
            }
            if (sum.Length() < kInvertShortest)
                return;
            const Point3d s = ChangeLength(sum, 1.0);
            atom->SetXYZ(at + s);
            auto* temporary = new Atom3d(atom->GetParent(), Halcyne::ElementCarbon); // owned by the parent
            temporary->SetXYZ(atom->GetXYZ() + s * 1.6);
            atom->MakeBond(temporary, Bond::Single);
            CleanAroundAtom(atom);
            Halcyne::RemoveNode(temporary);
        } else if (n == 4 && substituent != nullptr) {
            const Point3d d = InvertUnit(at - substituent->GetXYZ());
            if (d.Length() < kInvertShortest)
                return;
            // The substituent lands 1 Å past its mirror image, which is where it belongs once
            // the centre is through the plane of its ring neighbours; so the centre goes
            // through too. Left behind, it was relaxed back to its old hand.
            for (Atom3d* q : InvertSide(atom, substituent))
                q->SetXYZ(at * 2.0 - q->GetXYZ() + d);
            Point3d ringward;
            for (int i = 0; i < n; ++i) {
                Atom3d* other = InvertNeighbour(atom, i);
                if (other != nullptr && other != substituent)
                    ringward = ringward + InvertUnit(other->GetXYZ() - at);
            }
            atom->SetXYZ(at + InvertUnit(ringward));
            CleanAroundAtom(atom);
        }
        return;
    }
    Atom3d* ringNeighbour = nullptr;
    Atom3d* doubleNeighbour = nullptr;
    for (int i = 0; i < n && ringNeighbour == nullptr && doubleNeighbour == nullptr; ++i) {
        if (atom->GetBond(i)->IsInRing())
            ringNeighbour = InvertNeighbour(atom, i);
        else if (atom->GetBond(i)->GetType() == Bond::Double)
            doubleNeighbour = InvertNeighbour(atom, i);
    }
    Point3d axis;
    std::vector<Atom3d*> flip;
    const auto add = [&flip](const std::vector<Atom3d*>& side) { flip.insert(flip.end(), side.begin(), side.end()); };
    if (ringNeighbour != nullptr) {
        const std::vector<Atom3d*> ringSide = InvertSide(atom, ringNeighbour);
        const std::unordered_set<const Atom3d*> inRing(ringSide.begin(), ringSide.end());
        Atom3d* other = nullptr;
        int inside = 0;
        for (int i = 0; i < n; ++i) {
            Atom3d* neighbour = InvertNeighbour(atom, i);
            if (neighbour == nullptr || neighbour == ringNeighbour)
                continue;
            if (inRing.count(neighbour) != 0) {
                other = neighbour;
                ++inside;
            } else {
                add(InvertSide(atom, neighbour));
            }
        }
        if (inside != 1)
            return;
        axis = InvertUnit(other->GetXYZ() - at) + InvertUnit(ringNeighbour->GetXYZ() - at);
        if (ringSide.size() < flip.size())
            flip = ringSide;
    } else if (doubleNeighbour != nullptr) {
        axis = doubleNeighbour->GetXYZ() - at;
        for (int i = 0; i < n; ++i) {
            Atom3d* neighbour = InvertNeighbour(atom, i);
            if (neighbour != nullptr && neighbour != doubleNeighbour)
                add(InvertSide(atom, neighbour));
        }
    } else {
        Atom3d* first = InvertNeighbour(atom, 0);
        Atom3d* second = InvertNeighbour(atom, 1);
        if (first == nullptr || second == nullptr)
            return;
        axis = InvertUnit(first->GetXYZ() - at) + InvertUnit(second->GetXYZ() - at);
        for (int i = 2; i < std::min(n, 4); ++i) {
            if (Atom3d* neighbour = InvertNeighbour(atom, i))
                add(InvertSide(atom, neighbour));
        }
    }
    if (flip.empty() || axis.Length() < kInvertShortest)
        return;
    TransformAtoms(flip, Matrix4x4(ChangeLength(axis, 1.0), at, 180.0));
}

void CmdInvert::CleanAroundAtom(Atom3d* atom)
{
    // Breadth first over bonded atoms: within the depth they move, beyond it they hold.
    std::unordered_map<const Atom3d*, int> depth{{atom, 0}};
    std::deque<Atom3d*> queue{atom};
    OrdCollection movable, fixed;
    fixed.Add(atom);
    while (!queue.empty()) {
        Atom3d* current = queue.front();
        queue.pop_front();
        const int d = depth[current];
        if (d <= kInvertCleanDepth)
            movable.Add(current);
        else
            fixed.Add(current);
        for (int i = 0; i < current->GetNumBonds(); ++i) {
            Atom3d* next = InvertNeighbour(current, i);
            if (next != nullptr && depth.emplace(next, d + 1).second)
                queue.push_back(next);
        }
    }
    Halcyne::CleanAtoms clean;
    clean.SetApplyTo(&movable, &fixed);
    clean.SetNumCycles(100);
    clean.SetDoNonbondEnergy(false);
    for (int run = 0; run < 3; ++run)
        clean.Clean();
    clean.SetNumCycles(500);
    clean.SetDoNonbondEnergy(true);
    clean.Clean();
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
        if (m_chirality == Atom::ChiralityMarkStar || m_chirality == Atom::ChiralityMarkQuery) {
            atom->SetChiralityExt(m_chirality);
            continue;
        }
        const bool opposite = (m_chirality == Atom::ChiralityR && now == Atom::ChiralityS) ||
                              (m_chirality == Atom::ChiralityS && now == Atom::ChiralityR) ||
                              (m_chirality == Atom::ChiralityProR && now == Atom::ChiralityProS) ||
                              (m_chirality == Atom::ChiralityProS && now == Atom::ChiralityProR);
        if (opposite)
            InvertOneAtom(atom);
        else if (atom->HasProperty("ChiralityPlus"))
            atom->RemoveProperty("ChiralityPlus");
    }
    return true;
}
