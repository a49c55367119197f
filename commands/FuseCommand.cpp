// The fuse command.
#include "commands/FuseCommand.h"

#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

using Halcyne::Atom;
using Halcyne::Bond;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;

namespace {

// Sorts the selected atoms and bonds into the two cases the command handles. Two atoms and no bond
// is an atom fusion; two bonds with no atom or with two atoms is a bond fusion, where the atoms
// say how the bonds are to be laid on each other. The cases exclude each other, and other counts,
// such as two bonds and one atom, fit neither.
struct FuseSelection {
    OrdCollection atoms;
    OrdCollection bonds;
    bool IsAtomFusion() const { return atoms.GetSize() == 2 && bonds.GetSize() == 0; }
    bool IsBondFusion() const
    {
        return bonds.GetSize() == 2 && (atoms.GetSize() == 0 || atoms.GetSize() == 2);
    }
};

// Without a document or root both collections stay empty, which is neither kind of fusion, so
// callers need no null test of their own.
FuseSelection FuseSelected(const ChemDoc* doc)
{
    FuseSelection s;
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root != nullptr) {
        root->GetSelectionSet(s.atoms, Atom::classType, TreeRoot::AllObjects);
        root->GetSelectionSet(s.bonds, Bond::classType, TreeRoot::AllObjects);
    }
    return s;
}

// A bond's end is a Bondable and need not be an atom; such an end gives null.
Atom* FuseAtom(Bondable* b)
{
    return b != nullptr && b->IsA(Atom::classType) ? static_cast<Atom*>(b) : nullptr;
}

bool FuseIsHydrogen(const Atom* a)
{
    return a->GetElementType() == Halcyne::ElementHydrogen;
}

Object* FuseMolecule(const Object* o)
{
    return o->FindAncestor(Halcyne::FilterType(Halcyne::Molecule::classType));
}

} // namespace

std::unique_ptr<CmdFuse> CmdFuse::Create(const char*)
{
    return std::make_unique<CmdFuse>();
}

std::unique_ptr<Command> CmdFuse::Copy() const
{
    return std::make_unique<CmdFuse>(*this);
}

std::string CmdFuse::GetMenuName(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->GetNumSelected(Bond::classType, TreeRoot::AllObjects) == 2 ? "&Fuse Bonds"
                                                                                               : "&Fuse Atoms";
}

// Works out how the second bond goes onto the first. Without atoms the second bond's ends are
// taken in their stored order. With two atoms it first tries them as ends of the bonds, then as
// neighbours of those ends. The output is reset at the start, so nothing from an earlier call
// survives.
bool CmdFuse::GetBondObjects(const OrdCollection& atoms, const OrdCollection& bonds, BondObjects& out)
{
    out = BondObjects{};
    if (bonds.GetSize() != 2 || (atoms.GetSize() != 0 && atoms.GetSize() != 2))
        return false;
    out.first = static_cast<Bond*>(bonds.GetAt(0));
    out.second = static_cast<Bond*>(bonds.GetAt(1));
    Bond* b1 = out.first;
    Bond* b2 = out.second;
    if (atoms.GetSize() == 0) {
        out.a1 = FuseAtom(b2->GetAtom1());
        out.a2 = FuseAtom(b2->GetAtom2());
        return true;
    }
    Object* c = atoms.GetAt(0);
    Object* d = atoms.GetAt(1);
    // The selected atom at an end of the bond, tested in the order d second, c second, d first,
    // c first; with the end it is (true for the second end).
    const auto endOf = [&](const Bond* bond, Object*& found, bool& second) {
        const std::pair<Object*, bool> tries[] = {{d, true}, {c, true}, {d, false}, {c, false}};
        for (const auto& [atom, isSecond] : tries) {
            const Bondable* end = isSecond ? bond->GetAtom2() : bond->GetAtom1();
            if (end == atom) {
                found = atom;
                second = isSecond;
                return;
            }
        }
    };
    Object* end1 = nullptr;
    Object* end2 = nullptr;
    bool second1 = false;
    bool second2 = false;
    endOf(b1, end1, second1);
    endOf(b2, end2, second2);
    // Each bond has a selected atom at one end, and these two ends are to meet. Take bonds P-Q and
    // R-S with Q and R selected: a1 is R and a2 is S at first, but Q is the second end of its
    // bond, so they are swapped to S, R. S then goes onto P and R onto Q.
    if (end1 != nullptr && end2 != nullptr) {
        out.a1 = FuseAtom(b2->GetAtom1() == end2 ? b2->GetAtom1() : b2->GetAtom2());
        out.a2 = FuseAtom(b2->GetAtom1() == end2 ? b2->GetAtom2() : b2->GetAtom1());
        if (second1)
            std::swap(out.a1, out.a2);
        return true;
    }
    // The selected atoms as neighbours of the bonds' ends.
    const auto selectedNeighbour = [&](const Bondable* end) -> Atom* {
        for (Object* atom : {c, d}) {
            if (end != nullptr && end->IsBonded(static_cast<const Bondable*>(atom)))
                return static_cast<Atom*>(atom);
        }
        return nullptr;
    };
    // When both ends of a bond have a selected neighbour, the test of the second end comes later
    // and overrides the first. For the second bond, a1 becomes the end next to the selected
    // neighbour and a2 the far end.
    if (Atom* n = selectedNeighbour(b1->GetAtom1()))
        out.a3 = n;
    if (Atom* n = selectedNeighbour(b1->GetAtom2()))
        out.a3 = n;
    if (Atom* n = selectedNeighbour(b2->GetAtom1())) {
        out.a1 = FuseAtom(b2->GetAtom1());
        out.a2 = FuseAtom(b2->GetAtom2());
        out.a4 = n;
    }
    if (Atom* n = selectedNeighbour(b2->GetAtom2())) {
        out.a1 = FuseAtom(b2->GetAtom2());
        out.a2 = FuseAtom(b2->GetAtom1());
        out.a4 = n;
    }
    if (out.a3 != nullptr && out.a4 != nullptr)
        return true;
    // One neighbour alone does not settle the placement, so partial results are cleared. The two
    // bonds stay set in the output, which is why callers must go by the return value.
    out.a1 = out.a2 = out.a3 = out.a4 = nullptr;
    return false;
}

bool CmdFuse::IsSuitable(const ChemDoc* doc) const
{
    const FuseSelection s = FuseSelected(doc);
    if (s.IsAtomFusion()) {
        const auto* x = static_cast<const Atom*>(s.atoms.GetAt(0));
        const auto* y = static_cast<const Atom*>(s.atoms.GetAt(1));
        // Both atoms must be non-hydrogens from separate molecules and not already joined.
        if (x->IsBonded(y) || x->IsInSameFragment(y) || FuseMolecule(x) == FuseMolecule(y) || FuseIsHydrogen(x) ||
            FuseIsHydrogen(y))
            return false;
        const int nx = x->GetParent()->GetNumDescendents(Atom::classType);
        const int ny = y->GetParent()->GetNumDescendents(Atom::classType);
        return x->GetParent() == y->GetParent() ? nx > 3 : (nx >= 2 && ny >= 2);
    }
    if (s.IsBondFusion()) {
        BondObjects objects;
        // The two ends of a bond belong to one fragment, so testing one end of each bond is enough
        // to compare the fragments.
        return GetBondObjects(s.atoms, s.bonds, objects) &&
               !objects.first->GetAtom1()->IsInSameFragment(objects.second->GetAtom2());
    }
    return false;
}

bool CmdFuse::Do(ChemDoc* doc)
{
    const FuseSelection s = FuseSelected(doc);
    Atom* x = nullptr;
    Atom* y = nullptr;
    BondObjects objects;
    if (s.IsAtomFusion() || (s.IsBondFusion() && s.atoms.GetSize() == 2)) {
        x = static_cast<Atom*>(s.atoms.GetAt(0));
        y = static_cast<Atom*>(s.atoms.GetAt(1));
        // For two atoms, x is the one fused onto and y brings the fragment that is moved. If only
        // y is in a ring they trade places, so that a chain is brought to the ring and not the
        // ring to the chain.
        if (!x->IsInRing() && y->IsInRing())
            std::swap(x, y);
    }
    if (s.IsBondFusion()) {
        if (!GetBondObjects(s.atoms, s.bonds, objects))
            return false;
        // With no atoms selected, the first end of each bond stands for its fragment in the checks
        // and the merge below.
        if (x == nullptr)
            x = FuseAtom(objects.first->GetAtom1());
        if (y == nullptr)
            y = FuseAtom(objects.second->GetAtom1());
    } else if (!s.IsAtomFusion()) {
        return false;
    }
    // The last refusals come before the tree is touched, so a false return leaves the molecules as
    // they were. Two atoms of one fragment cannot be fused, since the fragment collected from y
    // would then contain x as well.
    if (x == nullptr || y == nullptr || x == y || x->IsInSameFragment(y))
        return false;
    Object* mx = FuseMolecule(x);
    Object* my = FuseMolecule(y);
    if (mx == nullptr || my == nullptr)
        return false;
    // Lives until the function returns, so it spans both the merge and the fusing calls.
    const ReplayableRandom random;
    if (mx != my) {
        // Moving a child out shortens the list, so index 0 is the next one each time. The
        // molecules must differ, or the list would never become empty. The children have to leave
        // before the node is removed, and my must not be used after that.
        while (my->GetNumChildren() > 0)
            my->GetChild(0)->SetParent(mx);
        Halcyne::RemoveNode(my);
    }
    Halcyne::SetCollection fragmentAtoms, fragmentBonds;
    y->GetFragment(&fragmentAtoms, &fragmentBonds, nullptr, nullptr, false);
    OrdCollection fragment(fragmentAtoms);
    if (s.IsAtomFusion()) {
        // FuseChain is told where y stands in the fragment by position, so the position must come
        // from this same collection: if y is the fourth entry, index is 3.
        int index = -1;
        for (int i = 0; i < fragment.GetSize(); ++i) {
            if (fragment.GetAt(i) == y)
                index = i;
        }
        x->FuseChain(fragment, 0.0f, index);
    } else {
        objects.first->FuseFragment(fragment, 0.0f, objects.a1, objects.a2, objects.a3, objects.a4);
    }
    return true;
}
