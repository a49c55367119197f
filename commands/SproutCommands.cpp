// The chain and ring sprouting commands.
#include "commands/SproutCommands.h"

#include "commands/ReplayableRandom.h"
#include "core/Matrix4x4.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <cmath>
#include <vector>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bond;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::Point3d;
using Halcyne::TreeRoot;

namespace {

// Used for chains and for rings that start from an atom or stand alone. A ring built on a bond
// takes the length of that bond instead.
constexpr double kSproutBondLength = 1.54;
// More atoms than any drawing needs; larger counts are refused rather than built.
constexpr int kSproutMaxCount = 1000;

// NaN and infinity are refused, since one such coordinate would spread to the positions computed
// from it.
bool SproutIsFinite(const Point3d& p)
{
    return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

// The checked cast for references that may name some other kind of object: null in, or an object
// that is no Atom3d, gives null.
Atom3d* SproutAtomOf(Object* o)
{
    return o != nullptr && o->IsA(Atom3d::classType) ? static_cast<Atom3d*>(o) : nullptr;
}

// The cast is unchecked, so pass only collections filled by CreateChain or CreateRing.
void SproutSetStyle(const OrdCollection& atoms, int style)
{
    for (int i = 0; i < atoms.GetSize(); ++i)
        static_cast<Atom3d*>(atoms.GetAt(i))->SetDisplayStyle(style);
}

} // namespace

// CmdSproutBase

CmdSproutBase::CmdSproutBase(const Object* start, const OrdCollection& previous, const Drawing& drawing)
    : m_start(start), m_previous(previous), m_flip(drawing.flip), m_origin(drawing.origin),
      m_direction(drawing.direction), m_count(drawing.count), m_displayStyle(drawing.displayStyle)
{
}

void CmdSproutBase::GetCreatedAtoms(const ChemDoc* doc, OrdCollection& atoms) const
{
    // Emptied before the tests, so the caller never keeps stale atoms when there is no document.
    // Atoms that can no longer be found are left out; the others keep their order.
    atoms.RemoveAll();
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return;
    for (const Halcyne::OIV& reference : m_created) {
        if (Object* o = reference.GetObject(*doc->GetTreeRoot(), Atom3d::classType))
            atoms.Add(o);
    }
}

bool CmdSproutBase::BeginRun(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // The count must be from 1 to kSproutMaxCount; the ring's own minimum of three is tested in
    // its Do. A zero direction passes, and the chain gives it a meaning of its own.
    if (root == nullptr || m_count < 1 || m_count > kSproutMaxCount || !SproutIsFinite(m_origin) ||
        !SproutIsFinite(m_direction))
        return false;
    root->UnSelect(true);
    // Resolved before anything goes: a deletion shifts the paths of later siblings.
    std::vector<Atom3d*> previous;
    for (const Halcyne::OIV& reference : m_previous) {
        if (Atom3d* atom = SproutAtomOf(reference.GetObject(*root)))
            previous.push_back(atom);
    }
    // The ids are read while all the atoms exist. Removing hydrogens from one atom can delete
    // another one in this list, and the two loops below use the ids to pass over such atoms.
    std::vector<uint32_t> oids;
    for (const Atom3d* atom : previous)
        oids.push_back(atom->GetOID());
    Object* parent = nullptr;
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (Halcyne::Base::GetObject(oids[i]) != previous[i])
            continue;
        // The hydrogens go while their atom is still there to find them by. The parent is noted
        // here too, because it can't be asked for once the atom is deleted; the last atom still
        // present decides which parent is kept.
        previous[i]->RemoveHydrogens(Atom::AllHydrogens);
        parent = previous[i]->GetParent();
    }
    // A second pass, so that no drawn atom is deleted before the hydrogens are gone from the
    // others. The ids are checked again because the first pass may have deleted atoms of the list.
    for (std::size_t i = 0; i < previous.size(); ++i) {
        if (Halcyne::Base::GetObject(oids[i]) == previous[i])
            Halcyne::RemoveNode(previous[i]);
    }
    // Only a molecule the drawing emptied goes; never the root or another container.
    if (parent != nullptr && parent->GetNumChildren() == 0 && parent->IsA(Halcyne::Molecule::classType))
        Halcyne::RemoveNode(parent);
    m_created.clear();
    return true;
}

// If this entry drew three atoms and the later step replaced them by four, this entry takes the
// count of four but keeps its own references. A replay then starts from the state before this
// entry and draws the four at once.
void CmdSproutBase::TakeDrawing(const CmdSproutBase& later)
{
    m_flip = later.m_flip;
    m_origin = later.m_origin;
    m_direction = later.m_direction;
    m_count = later.m_count;
    m_displayStyle = later.m_displayStyle;
}

// Stores references in place of pointers. Call it at the end of a run: a reference is a path
// through the tree, and fusing atoms or updating hydrogens can still shift the siblings.
void CmdSproutBase::KeepCreated(const OrdCollection& atoms)
{
    m_created = Halcyne::OIV::Array(atoms);
}

// CmdSproutChain

CMD_IMPLEMENT_DYNAMIC(CmdSproutChain, &Halcyne::Command::classCommand)

CmdSproutChain::CmdSproutChain(const Object* start, const OrdCollection& previous, const Point3d& origin,
                               const Point3d& direction, int count, int flip, int displayStyle, int orientToView)
    : CmdSproutBase(start, previous, Drawing{origin, direction, count, flip != 0, displayStyle}),
      m_orientToView(orientToView != 0)
{
}

std::unique_ptr<Command> CmdSproutChain::Copy() const
{
    return std::make_unique<CmdSproutChain>(*this);
}

bool CmdSproutChain::Merge(const Command* next)
{
    // The runtime class must be exactly this one, which is what makes the cast below valid. A
    // refusal leaves this entry unchanged.
    if (next == nullptr || next->GetRuntimeClass() != &classCmdSproutChain)
        return false;
    const auto& later = static_cast<const CmdSproutChain&>(*next);
    TakeDrawing(later);
    m_orientToView = later.m_orientToView;
    return true;
}

bool CmdSproutChain::Do(ChemDoc* doc)
{
    // Created ahead of BeginRun, so the deletions there also fall within its lifetime.
    const ReplayableRandom random;
    if (!BeginRun(doc))
        return false;
    TreeRoot* root = doc->GetTreeRoot();
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    // Null both when the chain was begun in empty space and when the start can't be found any
    // more; either way the chain gets a molecule of its own. A start that is not an atom draws
    // nothing, yet the run returns true.
    Object* start = m_start.GetObject(*root);
    OrdCollection atoms, bonds;
    int style = m_displayStyle;
    if (start != nullptr) {
        // A chain grown from an object takes on the look of that object; the command's own display
        // style counts only without a start.
        style = start->GetDisplayStyle();
        if (Atom3d* from = SproutAtomOf(start)) {
            UpdateHydrogenInfo(from, has, shown);
            Atom3d::CreateChain(from->GetParent(), m_count, kSproutBondLength, m_origin, m_direction, m_flip, atoms,
                                bonds);
            // Hydrogen forms a single bond and could not carry a chain, so it is turned into
            // carbon first.
            if (from->GetElementType() == Halcyne::ElementHydrogen)
                from->ChangeElement(
                    Halcyne::ElementFactory::GetElementFactory()->GetElementSymbol(Halcyne::ElementCarbon));
            // Clears the places around the atom before the chain is joined to it. UpdateHydrogens
            // below sees to its hydrogens again once the new bond exists.
            if (has)
                from->RemoveHydrogens(Atom::AllHydrogens);
            // Origin and direction both at zero mean that no placement was given, and FuseChain
            // joins the chain to the atom. Otherwise the chain already lies where it was drawn and
            // only its first atom has to be fused with the start.
            if (m_origin == Point3d::origin && m_direction == Point3d::origin) {
                from->FuseChain(atoms, 0.0f, 0);
            } else if (atoms.GetSize() > 0) {
                auto* first = static_cast<Atom3d*>(atoms.GetAt(0));
                // The first atom leaves the list because it merges with the start. Of a chain of
                // four, three atoms stay in the list and reach m_created, so the next step of the
                // drag deletes those three and not the start.
                atoms.RemoveAt(0);
                from->Fuse(first);
            }
            UpdateHydrogens(from, has, shown);
        }
    } else {
        auto* molecule = new Halcyne::Molecule(root); // owned by the root
        Atom3d::CreateChain(molecule, m_count, kSproutBondLength, m_origin, m_direction, m_flip, atoms, bonds);
        // Two atoms have just one bond to turn. The inverse of the document's matrix turns the
        // offset between them from view to model directions; the first atom stays in place and the
        // second is set anew from it.
        if (m_orientToView && atoms.GetSize() == 2) {
            auto* first = static_cast<Atom3d*>(atoms.GetAt(0));
            auto* second = static_cast<Atom3d*>(atoms.GetAt(1));
            Halcyne::Matrix4x4 toModel = doc->GetMatrix();
            toModel.Invert();
            const Point3d offset = toModel.Rotate(second->GetXYZ() - first->GetXYZ());
            // Inverting a degenerate matrix can yield values that are not finite; the second atom
            // then stays where CreateChain put it.
            if (SproutIsFinite(offset))
                second->SetXYZ(first->GetXYZ() + offset);
        }
    }
    SproutSetStyle(atoms, style);
    // BeginRun cleared the selection. A single new atom is selected here; longer chains are not.
    if (atoms.GetSize() == 1)
        atoms.GetAt(0)->Select(true);
    for (int i = 0; i < atoms.GetSize(); ++i)
        UpdateHydrogens(static_cast<Atom3d*>(atoms.GetAt(i)), has, shown);
    KeepCreated(atoms);
    return true;
}

// CmdSproutRing

CMD_IMPLEMENT_DYNAMIC(CmdSproutRing, &Halcyne::Command::classCommand)

CmdSproutRing::CmdSproutRing(const Object* start, const OrdCollection& previous, const Point3d& origin,
                             const Point3d& direction, int ringSize, int flip, int displayStyle)
    : CmdSproutBase(start, previous, Drawing{origin, direction, ringSize, flip != 0, displayStyle})
{
}

std::unique_ptr<Command> CmdSproutRing::Copy() const
{
    return std::make_unique<CmdSproutRing>(*this);
}

bool CmdSproutRing::Merge(const Command* next)
{
    if (next == nullptr || next->GetRuntimeClass() != &classCmdSproutRing)
        return false;
    TakeDrawing(static_cast<const CmdSproutRing&>(*next));
    return true;
}

bool CmdSproutRing::Do(ChemDoc* doc)
{
    // Fewer than three atoms make no ring. Tested ahead of BeginRun, so a refusal neither
    // deselects nor deletes anything.
    if (m_count < 3)
        return false;
    const ReplayableRandom random;
    if (!BeginRun(doc))
        return false;
    TreeRoot* root = doc->GetTreeRoot();
    bool has = doc->GetUpdateHydrogens();
    bool shown = has;
    Object* start = m_start.GetObject(*root);
    OrdCollection atoms, bonds;
    if (start != nullptr && start->IsA(Bond::classType)) {
        auto* bond = static_cast<Bond*>(start);
        Atom3d* a = SproutAtomOf(bond->GetAtom1());
        Atom3d* b = SproutAtomOf(bond->GetAtom2());
        if (a != nullptr && b != nullptr) {
            UpdateHydrogenInfo(a, has, shown);
            UpdateHydrogenInfo(b, has, shown);
            // The ring's edge is as long as the bond it will share, so the two fit when fused:
            // atoms 1.40 apart give a ring with edges of 1.40 and not kSproutBondLength.
            Atom3d::CreateRing(bond->GetParent(), m_count, Distance(a->GetXYZ(), b->GetXYZ()), m_origin, m_direction,
                               m_flip, atoms, bonds);
            bond->FuseRing(atoms, 0.5f, 0, 1);
            UpdateHydrogens(a, has, shown);
            UpdateHydrogens(b, has, shown);
        }
    } else if (Atom3d* from = SproutAtomOf(start)) {
        // The fragment is measured before the ring is joined on, as it decides between replacing
        // the atom and fusing with it.
        Halcyne::SetCollection fragment, fragmentBonds;
        from->GetFragment(&fragment, &fragmentBonds, nullptr, nullptr, false);
        UpdateHydrogenInfo(from, has, shown);
        Atom3d::CreateRing(from->GetParent(), m_count, kSproutBondLength, m_origin, m_direction, m_flip, atoms, bonds);
        // An atom with nothing bonded to it is replaced by the ring; one that belongs to a larger
        // fragment stays and is fused with it.
        if (fragment.GetSize() < 2) {
            SproutSetStyle(atoms, m_displayStyle);
            if (atoms.GetSize() > 0) {
                // Moves the ring so that its first atom lands on the old one. With the old atom at
                // x = 2 and the first ring atom at x = 0.5, each ring atom moves by 1.5. The shift
                // is computed once, before the loop, because moving the first atom would change
                // the difference.
                const Point3d shift = from->GetXYZ() - static_cast<Atom3d*>(atoms.GetAt(0))->GetXYZ();
                for (int i = 0; i < atoms.GetSize(); ++i) {
                    auto* atom = static_cast<Atom3d*>(atoms.GetAt(i));
                    atom->SetXYZ(atom->GetXYZ() + shift);
                }
            }
            // Deleted only now, since its parent and its position were needed above.
            Halcyne::RemoveNode(from);
        } else {
            from->FuseRing(atoms, 0);
            UpdateHydrogens(from, has, shown);
        }
    } else if (start == nullptr) {
        // Reached only without a start. A start that is neither a bond nor an atom draws nothing,
        // and the run still returns true with no created atoms.
        auto* molecule = new Halcyne::Molecule(root); // owned by the root
        Atom3d::CreateRing(molecule, m_count, kSproutBondLength, m_origin, m_direction, m_flip, atoms, bonds);
        SproutSetStyle(atoms, m_displayStyle);
    }
    // Done after the fusing, so that the hydrogens are worked out from the final bonds, and before
    // KeepCreated, whose paths they could shift.
    for (int i = 0; i < atoms.GetSize(); ++i)
        UpdateHydrogens(static_cast<Atom3d*>(atoms.GetAt(i)), has, shown);
    KeepCreated(atoms);
    return true;
}
