// Delete, group, expand and contract.
#include "commands/DeleteGroupCommands.h"

#include "chemistry/Clean3d.h"
#include "commands/CommandText.h"
#include "commands/ReplayableRandom.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/SetCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/object/TreeWalk.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/structure/molecule/Bond.h"

#include <sstream>
#include <vector>

using Halcyne::Atom;
using Halcyne::Atom3d;
using Halcyne::Bond;
using Halcyne::Bondable;
using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OIV;
using Halcyne::OrdCollection;
using Halcyne::TreeNode;
using Halcyne::TreeRoot;

namespace {

// Deletes parts of the object tree, replaces or removes named groups, and inserts or takes out an
// atom at selected bonds. Deletion works in two phases: victims are marked in the tree while a
// plan gathers them, then destroyed together. Expanding and contracting go bond by bond over a
// list of object ids taken from the selection, because an earlier turn may have destroyed a later
// bond. Each such edit rebuilds bonds first, then hybridization, then hydrogens, and cleans the
// connected fragment last; the steps depend on that order.
bool DeleteIsHydrogen(const Bondable* b)
{
    return b != nullptr && b->IsA(Atom::classType) &&
           static_cast<const Atom*>(b)->GetElementType() == Halcyne::ElementHydrogen;
}

// What one delete run takes away, gathered first and removed in one batch: a victim goes with
// its subtree and with every bond of a bondable in it, wherever that bond lives. "Gone" answers
// what deleting the victims one by one would already have taken; what is gone carries the
// node's gathered mark until it is destroyed.
class DeletePlan {
public:
    // About what the victims take along: each atom's bonds and hydrogens.
    explicit DeletePlan(std::size_t victims) { m_batch.reserve(victims * 3); }
    // A copy would hold the same nodes, and its destructor would clear marks the first plan still
    // relies on, or reach nodes already destroyed.
    DeletePlan(const DeletePlan&) = delete;
    DeletePlan& operator=(const DeletePlan&) = delete;
    // Unmarks what a plan that never removed leaves alive.
    ~DeletePlan()
    {
        // After Remove the batch holds pointers to destroyed nodes, so they must not be followed
        // here.
        if (m_removed)
            return;
        // The batch lists only the nodes taken and their bonds, while marks were also set on
        // everything below them, so each entry's subtree is walked as well.
        for (TreeNode* node : m_batch) {
            node->SetGathered(false);
            Halcyne::WalkBelow(*node, [](TreeNode* below) {
                below->SetGathered(false);
                return Halcyne::WalkStep::Descend;
            });
        }
    }

    // The mark sits in the node and not in the plan, so two plans must not be at work on the same
    // tree at once.
    static bool IsGone(const TreeNode* node) { return node->IsGathered(); }

    // The victim as the one-by-one deletion treats it: an atom first loses its hydrogens that
    // hang on it alone (last bond first).
    void TakeVictim(TreeNode* node)
    {
        // This test also absorbs duplicates and a victim whose ancestor was taken earlier. Reading
        // the parent works because nothing is detached while gathering.
        if (node == nullptr || IsGone(node) || node->GetParent() == nullptr)
            return; // gone already, or the root
        if (node->IsA(Atom::classType)) {
            const auto* atom = static_cast<const Bondable*>(node);
            for (int i = atom->GetNumBonds() - 1; i >= 0; --i) {
                Bondable* other = atom->GetAttached(i);
                // Counts only bonds not yet gathered. A hydrogen bridging two atoms has two live
                // bonds when the first atom is deleted and stays; if the second atom is deleted
                // too, one live bond is left and the hydrogen goes with it.
                if (DeleteIsHydrogen(other) && !IsGone(other) && LiveBonds(other) == 1)
                    Take(other);
            }
        }
        Take(node);
    }

    // Everything gathered is destroyed, and its marks with it.
    void Remove()
    {
        // Set before the removal starts, so the destructor stays away from the nodes even if the
        // removal is cut short by an exception.
        m_removed = true;
        TreeNode::RemoveNodes(m_batch);
    }

private:
    static int LiveBonds(const Bondable* b)
    {
        int n = 0;
        for (int i = 0; i < b->GetNumBonds(); ++i)
            n += IsGone(b->GetBond(i)) ? 0 : 1;
        return n;
    }

    // A bond can live outside the subtree being taken, so it gets its own batch entry. The mark
    // keeps a bond between two victims from being entered twice.
    void TakeBonds(TreeNode* node)
    {
        if (!node->IsA(Bondable::classType))
            return;
        const auto* b = static_cast<const Bondable*>(node);
        for (int i = 0; i < b->GetNumBonds(); ++i) {
            Bond* bond = b->GetBond(i);
            if (bond != nullptr && !bond->IsGathered()) {
                bond->SetGathered(true);
                m_batch.push_back(bond);
            }
        }
    }

    // Does not test whether the node is gone; TakeVictim does that before each call. The node
    // joins the batch after the bonds found on it and below it.
    void Take(TreeNode* node)
    {
        node->SetGathered(true);
        TakeBonds(node);
        Halcyne::WalkBelow(*node, [this](TreeNode* below) {
            below->SetGathered(true);
            TakeBonds(below);
            return Halcyne::WalkStep::Descend;
        });
        m_batch.push_back(node);
    }

    // May hold a node as well as its ancestor, when the lower one was taken first.
    std::vector<TreeNode*> m_batch;
    bool m_removed = false;
};

TreeRoot* DeleteRootOf(ChemDoc* doc)
{
    return doc != nullptr ? doc->GetTreeRoot() : nullptr;
}

bool AnyBondSelected(const ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Bond::classType));
}

// The atoms connected to the atom, cleaned up with the default settings.
void CleanFragmentOf(Atom3d* atom)
{
    Halcyne::SetCollection fragment, bonds;
    // The bonds are gathered but not used further; only the atoms are handed to the cleaner.
    atom->GetFragment(&fragment, &bonds, nullptr, nullptr, false);
    // Declared before the cleaner, which receives its address, so it is destroyed after it.
    const OrdCollection apply(fragment);
    Halcyne::CleanAtoms clean;
    clean.SetApplyTo(&apply, nullptr);
    clean.Clean();
}

// Gives null for a missing end or one that is not an Atom3d; callers then skip the bond.
Atom3d* ResolveBondAtom(Bondable* b)
{
    return b != nullptr && b->IsA(Atom3d::classType) ? static_cast<Atom3d*>(b) : nullptr;
}

// Selected objects that are not bonds, and ids that no longer resolve, both come out as null, so
// the callers' loops need no other filter.
Bond* ResolveBond(uint32_t oid)
{
    Halcyne::Base* o = Halcyne::Base::GetObject(oid);
    return o != nullptr && o->IsA(Bond::classType) ? static_cast<Bond*>(o) : nullptr;
}

// The whole text must match: "TRUE" reads as true, but " true" with a leading blank does not.
bool ReadsTrue(const char* text)
{
    return text != nullptr && Halcyne::cmdtext::EqualsNoCase(text, "true");
}

} // namespace

// CmdDelete

CmdDelete::CmdDelete(unsigned classType) : m_classType(classType), m_byClass(1) {}

// The flag is set even for a null object. Do then finds no victims and deletes nothing, instead of
// falling back to the selection or to the whole document.
CmdDelete::CmdDelete(const Object* object) : m_givenObjects(true)
{
    if (object != nullptr)
        m_references.push_back(OIV(object));
}

CmdDelete::CmdDelete(const OrdCollection* objects) : m_givenObjects(true)
{
    if (objects != nullptr)
        m_references = OIV::Array(*objects);
}

std::unique_ptr<CmdDelete> CmdDelete::Create(const char*)
{
    return std::make_unique<CmdDelete>();
}

std::unique_ptr<Command> CmdDelete::Copy() const
{
    return std::make_unique<CmdDelete>(*this);
}

// For a class, objects of it anywhere in the tree are enough, matching the fallback in Do when
// none of them is selected.
bool CmdDelete::IsSuitable(ChemDoc* doc) const
{
    const TreeRoot* root = DeleteRootOf(doc);
    if (root == nullptr)
        return false;
    if (m_byClass != 0)
        return root->IsAnySelected(Halcyne::FilterType(m_classType)) || root->HasDescendent(m_classType);
    return root->IsAnySelected();
}

bool CmdDelete::Do(ChemDoc* doc)
{
    TreeRoot* root = DeleteRootOf(doc);
    if (root == nullptr)
        return false;
    // Without a class, given objects, references or a selection, the command empties the document.
    // The flag must be tested along with the references, since a given but empty list also has
    // none.
    if (m_byClass == 0 && !m_givenObjects && m_references.empty() && !root->IsAnySelected()) {
        DeletePlan plan(static_cast<std::size_t>(root->GetNumChildren()));
        for (int i = root->GetNumChildren() - 1; i >= 0; --i)
            plan.TakeVictim(root->GetChild(i));
        plan.Remove();
        return true;
    }
    OrdCollection victims;
    if (m_byClass != 0) {
        // Selected objects of the class take precedence: with 2 of 10 atoms selected only those 2
        // go, with none selected all 10 do. The list is cleared first in case the failed query
        // left entries in it.
        if (!root->GetSelectionSet(victims, m_classType, TreeRoot::AllObjects) || victims.IsEmpty()) {
            victims.RemoveAll();
            Halcyne::DescendentIterator it(root, m_classType, false);
            while (Object* o = it.GetNext())
                victims.Add(o);
        }
    } else if (m_givenObjects || !m_references.empty()) {
        for (const OIV& reference : m_references) {
            // References are resolved against this document's root at run time; one that finds no
            // object is dropped.
            if (Object* o = reference.GetObject(*root))
                victims.Add(o);
        }
    } else {
        root->GetSelectionSet(victims, TreeRoot::AllObjects);
    }
    // The victims are all listed before the plan marks anything, and the tree keeps its shape
    // until Remove.
    DeletePlan plan(static_cast<std::size_t>(victims.GetSize()));
    for (int i = 0; i < victims.GetSize(); ++i)
        plan.TakeVictim(victims.GetAt(i));
    plan.Remove();
    return true;
}

// CmdGroup

std::unique_ptr<CmdGroup> CmdGroup::Create(const char* text)
{
    std::istringstream words(text != nullptr ? text : "");
    std::string name, action;
    words >> name >> action;
    // Null or blank text leaves the name empty and gives no command. "Ring" creates a group, "Ring
    // delete" removes it, and a second word other than DELETE still creates.
    if (name.empty())
        return nullptr;
    return std::make_unique<CmdGroup>(name, !Halcyne::cmdtext::EqualsNoCase(action, "DELETE"));
}

std::unique_ptr<Command> CmdGroup::Copy() const
{
    return std::make_unique<CmdGroup>(*this);
}

bool CmdGroup::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && (root->HasDescendent(Halcyne::NamedCollection::classType) || root->IsAnySelected());
}

bool CmdGroup::Do(ChemDoc* doc)
{
    TreeRoot* root = DeleteRootOf(doc);
    if (root == nullptr)
        return false;
    // Looked up before the new group exists. Afterwards the same name could find the new group,
    // and that one would be removed.
    Halcyne::NamedCollection* old = root->FindNamedCollection(m_name);
    if (!m_create) {
        if (old == nullptr)
            return false;
        Halcyne::RemoveNode(old);
        return true;
    }
    // Without a selection there is nothing to group, and an existing group of that name is left
    // alone.
    if (!root->IsAnySelected())
        return false;
    // The new group first: a failure keeps the old one.
    Halcyne::NamedCollection* group = root->CreateNamedCollection(m_name);
    if (group == nullptr)
        return false;
    Halcyne::RemoveNode(old);
    return true;
}

// CmdExpand

std::unique_ptr<CmdExpand> CmdExpand::Create(const char* text)
{
    return std::make_unique<CmdExpand>(ReadsTrue(text));
}

std::unique_ptr<Command> CmdExpand::Copy() const
{
    return std::make_unique<CmdExpand>(*this);
}

bool CmdExpand::IsSuitable(const ChemDoc* doc) const
{
    return AnyBondSelected(doc);
}

bool CmdExpand::Do(ChemDoc* doc)
{
    // A named local lives until Do returns; as an unnamed temporary it would end on this line,
    // before the loop.
    const ReplayableRandom random;
    TreeRoot* root = DeleteRootOf(doc);
    if (root == nullptr)
        return false;
    Halcyne::OIDArray oids;
    root->GetSelectionSetOIDArray(oids);
    m_hydrogens = doc->GetUpdateHydrogens();
    for (const uint32_t oid : oids) {
        Bond* bond = ResolveBond(oid);
        if (bond == nullptr)
            continue;
        Atom3d* a = ResolveBondAtom(bond->GetAtom1());
        Atom3d* b = ResolveBondAtom(bond->GetAtom2());
        if (a == nullptr || b == nullptr)
            continue;
        // A bond to a hydrogen is lengthened by turning the hydrogen into a carbon and filling it
        // up, so methane becomes ethane. The bond itself stays, and no midpoint atom is made.
        if (DeleteIsHydrogen(a) || DeleteIsHydrogen(b)) {
            Atom3d* h = DeleteIsHydrogen(a) ? a : b;
            h->ChangeElement("C");
            h->UpdateHydrogens(Atom::AllHydrogens, true);
            continue;
        }
        // Both ends were read from the bond above, because it must not be used after this.
        Halcyne::RemoveNode(bond);
        auto* middle = new Atom3d(a->GetParent(), "C");
        // The new carbon starts halfway: ends at x = 0 and x = 1.5 put it at 0.75. That leaves
        // both bonds too short until the fragment is cleaned below.
        middle->SetXYZ((a->GetXYZ() + b->GetXYZ()) * 0.5);
        middle->SetDisplayStyle(a->GetDisplayStyle());
        middle->SetHybridization(Atom::Sp3);
        // Both new bonds are single whatever the order of the bond they replace. One of them is
        // selected in its place, so the command can be repeated.
        if (Bond* toA = middle->MakeBond(a, Bond::Single)) {
            toA->SetDisplayStyle(a->GetDisplayStyle());
            toA->Select(true);
        }
        if (Bond* toB = middle->MakeBond(b, Bond::Single))
            toB->SetDisplayStyle(a->GetDisplayStyle());
        // Hybridization is perceived once both bonds exist and before hydrogens are updated, since
        // the number of hydrogens depends on it.
        for (Atom3d* atom : {middle, a, b})
            atom->SetHybridization(Atom::PerceiveNow);
        // Hydrogens on either end switch the update on for this bond and for the later ones of the
        // run.
        if (a->GetNumHydrogens() > 0 || b->GetNumHydrogens() > 0)
            m_hydrogens = true;
        if (m_hydrogens) {
            for (Atom3d* atom : {middle, a, b})
                atom->UpdateHydrogens(Atom::AllHydrogens, true);
        }
        CleanFragmentOf(middle);
    }
    return true;
}

// CmdContract

std::unique_ptr<CmdContract> CmdContract::Create(const char* text)
{
    return std::make_unique<CmdContract>(ReadsTrue(text));
}

std::unique_ptr<Command> CmdContract::Copy() const
{
    return std::make_unique<CmdContract>(*this);
}

bool CmdContract::IsSuitable(const ChemDoc* doc) const
{
    return AnyBondSelected(doc);
}

bool CmdContract::Do(ChemDoc* doc)
{
    const ReplayableRandom random;
    TreeRoot* root = DeleteRootOf(doc);
    if (root == nullptr)
        return false;
    Halcyne::OIDArray oids;
    root->GetSelectionSetOIDArray(oids);
    m_hydrogens = doc->GetUpdateHydrogens();
    bool contracted = false;
    for (const uint32_t oid : oids) {
        Bond* bond = ResolveBond(oid);
        if (bond == nullptr)
            continue;
        Atom3d* a = ResolveBondAtom(bond->GetAtom1());
        Atom3d* b = ResolveBondAtom(bond->GetAtom2());
        if (a == nullptr || b == nullptr || DeleteIsHydrogen(a) || DeleteIsHydrogen(b))
            continue;
        if (a->GetNumHydrogens() > 0 || b->GetNumHydrogens() > 0)
            m_hydrogens = true;
        // The hydrogens go before the bonds are counted, so the choice below compares the rest of
        // the skeleton. They are put back after the merge.
        if (m_hydrogens) {
            a->RemoveHydrogens(Atom::AllHydrogens);
            b->RemoveHydrogens(Atom::AllHydrogens);
        }
        // The end with fewer bonds disappears, and on a tie it is a. For an end bond of propane,
        // the outer carbon has 1 bond and the middle one 2, so the outer one goes and ethane
        // remains.
        const bool aGoes = a->GetNumBonds() <= b->GetNumBonds();
        Atom3d* going = aGoes ? a : b;
        Atom3d* staying = aGoes ? b : a;
        std::vector<Bondable*> neighbours;
        for (int i = 0; i < going->GetNumBonds(); ++i) {
            Bondable* other = going->GetAttached(i);
            // Leaving out the staying atom keeps it from being bonded to itself. The list is
            // finished before any new bond is made.
            if (other != staying)
                neighbours.push_back(other);
        }
        for (Bondable* other : neighbours)
            staying->MakeBond(other, Bond::Single);
        // The neighbours are attached to the staying atom by now. From here on use only staying,
        // because one of a and b points to a destroyed atom.
        Halcyne::RemoveNode(going);
        contracted = true;
        // Contracting ethane's C-C bond leaves a single carbon without bonds, so there may be
        // nothing to select.
        if (staying->GetNumBonds() > 0)
            staying->GetBond(0)->Select(true);
        staying->SetHybridization(Atom::PerceiveNow);
        if (m_hydrogens) {
            // The neighbours are copied out first, so the update does not run while the bond list
            // is being walked. They need it too, as their bond to the lost atom was replaced by a
            // single one.
            std::vector<Atom3d*> bonded;
            for (int i = 0; i < staying->GetNumBonds(); ++i) {
                if (Atom3d* other = ResolveBondAtom(staying->GetAttached(i)))
                    bonded.push_back(other);
            }
            for (Atom3d* other : bonded) {
                other->SetHybridization(Atom::PerceiveNow);
                other->UpdateHydrogens(Atom::AllHydrogens, true);
            }
            staying->UpdateHydrogens(Atom::AllHydrogens, true);
        }
        CleanFragmentOf(staying);
    }
    // False when every selected bond was skipped, for instance when each has a hydrogen at one
    // end.
    return contracted;
}
