// The sketch commands.
#include "commands/SketchCommands.h"

#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <vector>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bond;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::TreeNode;
using Halcyne::TreeRoot;

namespace {

// Looks the reference up in the given tree at the time of the call. The class type passed along is
// what the cast relies on, and callers must test the result for null.
Atom3d* SketchAtomAt(const Halcyne::OIV& reference, const TreeRoot& root)
{
    return static_cast<Atom3d*>(reference.GetObject(root, Atom3d::classType));
}

Object* SketchAncestor(const Object* o, unsigned classType)
{
    return o->FindAncestor(Halcyne::FilterType(classType));
}

// Moves every child of `from` under `to`, in order, and deletes `from`.
void SketchMoveChildren(Object* from, Object* to)
{
    // Reparenting takes the child out of `from`, so the next one becomes child 0 and the count
    // falls until the loop ends. Counting an index up instead would skip every second child.
    while (from->GetNumChildren() > 0)
        from->GetChild(0)->SetParent(to);
    Halcyne::RemoveNode(from);
}

// The atoms of the atom's fragment that lie in no molecule, with the bonds among them, go into
// the molecule.
void SketchAdoptLooseFragment(const Atom3d* atom, Object* molecule)
{
    Halcyne::SetCollection atoms, bonds;
    atom->GetFragment(&atoms, &bonds, nullptr, nullptr, false);
    // The nodes are listed first and moved afterwards, so the ancestor tests all see the tree as
    // it was before any node changed its parent.
    std::vector<TreeNode*> loose;
    for (const Halcyne::SetCollection* set : {&atoms, &bonds}) {
        const Halcyne::OrdCollection members(*set);
        for (int i = 0; i < members.GetSize(); ++i) {
            Object* o = members.GetAt(i);
            if (SketchAncestor(o, Halcyne::Molecule::classType) == nullptr)
                loose.push_back(o);
        }
    }
    for (TreeNode* node : loose)
        node->SetParent(molecule);
}

} // namespace

// CmdSketchAtom

CmdSketchAtom::CmdSketchAtom(const Atom3d* parent, const Halcyne::Point3d& position, const std::string& element,
                             long bondType)
    : m_parent(parent), m_element(element), m_bondType(bondType), m_position(position)
{
}

std::unique_ptr<Command> CmdSketchAtom::Copy() const
{
    return std::make_unique<CmdSketchAtom>(*this);
}

bool CmdSketchAtom::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    Atom3d* parent = root != nullptr ? SketchAtomAt(m_parent, *root) : nullptr;
    // The checks stand ahead of the deselect below; that is how a refused run leaves even the
    // selection untouched.
    if (parent == nullptr || !IsKnownElement(m_element) || !IsBondType(m_bondType))
        return false;
    const ReplayableRandom random;
    root->UnSelect(true);
    // Both flags start from the document's setting and go through UpdateHydrogenInfo with the
    // parent before the sprouting and the hydrogen updates use them.
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    UpdateHydrogenInfo(parent, has, shown);
    Atom3d* atom = parent->SproutAtom(m_position, m_element, static_cast<Bond::BondType>(m_bondType), has, false);
    if (atom != nullptr) {
        atom->Select(true);
        if (Bond* bond = parent->FindBond(atom))
            bond->Select(true);
    }
    UpdateHydrogens(parent, has, shown);
    UpdateHydrogens(atom, has, shown);
    // Taken last: the hydrogen updates may move the atom among its siblings.
    m_created = atom != nullptr ? Halcyne::OIV(atom) : Halcyne::OIV();
    // True even when no atom was sprouted. The selection is cleared by then and m_created is an
    // empty reference, so a caller learns of it through GetCreatedAtom.
    return true;
}

// The command keeps a reference and no atom pointer, so the lookup is made afresh in whichever
// document is passed.
Atom3d* CmdSketchAtom::GetCreatedAtom(const ChemDoc* doc) const
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return nullptr;
    return SketchAtomAt(m_created, *doc->GetTreeRoot());
}

// CmdSketchBond

CmdSketchBond::CmdSketchBond(const Atom3d* first, const Atom3d* second, long bondType)
    : m_first(first), m_second(second), m_bondType(bondType)
{
}

std::unique_ptr<Command> CmdSketchBond::Copy() const
{
    return std::make_unique<CmdSketchBond>(*this);
}

bool CmdSketchBond::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || !IsBondType(m_bondType))
        return false;
    Atom3d* a = SketchAtomAt(m_first, *root);
    Atom3d* b = SketchAtomAt(m_second, *root);
    // Two references can lead to the same atom, and a bond needs two different ends.
    if (a == nullptr || b == nullptr || a == b)
        return false;
    const ReplayableRandom random;
    root->UnSelect(true);
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    UpdateHydrogenInfo(a, has, shown);
    UpdateHydrogenInfo(b, has, shown);
    // The four containers are found before anything moves. The merge below deletes moleculeA, and
    // the cases must be chosen by how the atoms lay at the start.
    Object* moleculeA = SketchAncestor(a, Halcyne::Molecule::classType);
    Object* moleculeB = SketchAncestor(b, Halcyne::Molecule::classType);
    Object* chainA = SketchAncestor(a, Halcyne::Chain::classType);
    Object* chainB = SketchAncestor(b, Halcyne::Chain::classType);
    // With a in molecule M1 and b in M2, the children of M1 move to M2 and M1 is deleted. With a
    // in no molecule and b in M2, the loose part of a's fragment moves to M2, and the last case
    // mirrors that. If both share a molecule, or neither has one, nothing moves.
    if (moleculeA != nullptr && moleculeB != nullptr && moleculeA != moleculeB)
        SketchMoveChildren(moleculeA, moleculeB);
    else if (moleculeA == nullptr && moleculeB != nullptr)
        SketchAdoptLooseFragment(a, moleculeB);
    else if (moleculeA != nullptr && moleculeB == nullptr)
        SketchAdoptLooseFragment(b, moleculeA);
    // Chains merge the other way round from molecules: a's chain survives here, while b's molecule
    // survived above. If a was in chain C1 of M1 and b in chain C2 of M2, C1 has already moved to
    // M2 and now takes the children of C2, which is deleted.
    if (chainA != nullptr && chainB != nullptr && chainA != chainB)
        SketchMoveChildren(chainB, chainA);
    // The bond is made as a single one and then given the chosen type. When MakeBond returns none,
    // the run still goes on to the hydrogens.
    Bond* bond = a->MakeBond(b, Bond::Single);
    if (bond != nullptr) {
        bond->SetType(static_cast<Bond::BondType>(m_bondType));
        bond->SetDisplayStyle(a->GetDisplayStyle());
    }
    // The object ids are read while the three objects surely exist, because the hydrogen updates
    // below may delete an atom and its bond. Later each pointer is used only if its id still leads
    // to that same object; id 0 stands for no bond.
    const uint32_t oidA = a->GetOID();
    const uint32_t oidB = b->GetOID();
    const uint32_t oidBond = bond != nullptr ? bond->GetOID() : 0;
    if (Halcyne::Base::GetObject(oidA) == a) {
        UpdateHydrogens(a, has, shown);
        a->SetHybridization(Atom::PerceiveNow);
    }
    // Asked again at this point, since updating a's hydrogens may have removed b. Only b and the
    // bond end up selected, not a.
    if (Halcyne::Base::GetObject(oidB) == b) {
        UpdateHydrogens(b, has, shown);
        b->SetHybridization(Atom::PerceiveNow);
        b->Select(true);
    }
    if (oidBond != 0 && Halcyne::Base::GetObject(oidBond) == bond)
        bond->Select(true);
    return true;
}

// CmdSproutAtom

CmdSproutAtom::CmdSproutAtom(const Atom3d* parent, const std::string& element, long bondType)
    : m_parent(parent), m_element(element), m_bondType(bondType)
{
}

std::unique_ptr<Command> CmdSproutAtom::Copy() const
{
    return std::make_unique<CmdSproutAtom>(*this);
}

bool CmdSproutAtom::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    Atom3d* parent = root != nullptr ? SketchAtomAt(m_parent, *root) : nullptr;
    if (parent == nullptr || !IsKnownElement(m_element) || !IsBondType(m_bondType))
        return false;
    const ReplayableRandom random;
    root->UnSelect(true);
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    UpdateHydrogenInfo(parent, has, shown);
    // Sprouting may delete the parent, so its id is taken beforehand. Afterwards the pointer is
    // only compared, never followed, until the lookup shows that the parent is still there.
    const uint32_t parentOid = parent->GetOID();
    Atom3d* atom = parent->SproutAtom(m_element, static_cast<Bond::BondType>(m_bondType), has, true);
    if (atom != nullptr) {
        // The new atom gets the selection and the hydrogen update. If none was made, the parent
        // gets both instead, provided it survived; if neither is there, the run ends with nothing
        // selected and still returns true.
        atom->Select(true);
        UpdateHydrogens(atom, has, shown);
    } else if (Halcyne::Base::GetObject(parentOid) == parent) {
        parent->Select(true);
        UpdateHydrogens(parent, has, shown);
    }
    return true;
}
