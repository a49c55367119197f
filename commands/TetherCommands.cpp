// The tether commands.
#include "commands/TetherCommands.h"

#include "datamodel/measure/TupleMonitor.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Molecule.h"

#include <unordered_set>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Monitor;
using Halcyne::Object;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;
using Halcyne::TupleMonitor;

namespace {

// Every tether below the object, in pre-order.
std::vector<TupleMonitor*> TethersBelow(const Object* o)
{
    std::vector<TupleMonitor*> tethers;
    if (o == nullptr)
        return tethers;
    Halcyne::DescendentIterator it(o, TupleMonitor::classType, false);
    // The type filter on the iterator is what makes the cast valid. The pointers are gathered
    // first, so callers change tethers only after the walk has ended; the tree still owns them.
    while (Object* found = it.GetNext())
        tethers.push_back(static_cast<TupleMonitor*>(found));
    return tethers;
}

// The tethers among the objects, and the rest.
struct TetherSplit {
    std::vector<TupleMonitor*> tethers;
    OrdCollection rest;
};

// Both parts keep the order of the input, and neither owns its objects. Entries must not be null,
// since each is asked for its type.
TetherSplit SplitTethers(const OrdCollection& objects)
{
    TetherSplit split;
    for (int i = 0; i < objects.GetNumItems(); ++i) {
        Object* o = objects.GetAt(i);
        if (o->IsA(TupleMonitor::classType))
            split.tethers.push_back(static_cast<TupleMonitor*>(o));
        else
            split.rest.Add(o);
    }
    return split;
}

bool TetherSelected(const ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(TupleMonitor::classType));
}

} // namespace

// CmdTupleMonitor

CmdTupleMonitor::CmdTupleMonitor(const ChemDoc* doc)
{
    // Without a root nothing is extracted and the command starts with no captured objects.
    if (doc != nullptr && doc->GetTreeRoot() != nullptr)
        ExtractObjects(*doc->GetTreeRoot());
}

std::unique_ptr<CmdTupleMonitor> CmdTupleMonitor::Create(const char*)
{
    return std::make_unique<CmdTupleMonitor>();
}

std::unique_ptr<Command> CmdTupleMonitor::Copy() const
{
    return std::make_unique<CmdTupleMonitor>(*this);
}

// The number of selected tethers picks the case: with none, the selection must be able to form a
// new tether; with one, the others would join it; with several there is no single target, so the
// answer is no.
bool CmdTupleMonitor::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection selection;
    root->GetSelectionSet(selection, TreeRoot::AllObjects);
    const TetherSplit split = SplitTethers(selection);
    if (split.tethers.empty())
        return TupleMonitor::CanCreate(split.rest);
    if (split.tethers.size() > 1)
        return false;
    // One object per molecule: the tether's items and then the other selected objects.
    const Halcyne::FilterType isMolecule(Halcyne::Molecule::classType);
    std::unordered_set<const Object*> molecules;
    // Yields false only for a molecule met before, because insert then reports no insertion. Null
    // items and objects outside any molecule pass. With a tether on molecules A and B, one
    // selected atom in C is accepted, but an atom in B, or two atoms in C, make the command
    // unsuitable.
    auto takesNewMolecule = [&](const Object* o) {
        const Object* molecule = o != nullptr ? o->FindAncestor(isMolecule) : nullptr;
        return molecule == nullptr || molecules.insert(molecule).second;
    };
    const TupleMonitor* tether = split.tethers.front();
    // The tether's own items go first, so its molecules are already taken when the selection is
    // tested. Reselecting an atom it already holds is therefore refused too.
    for (int i = 0; i < tether->GetNumItemsMonitoring(); ++i)
        if (!takesNewMolecule(tether->GetItem(i)))
            return false;
    for (int i = 0; i < split.rest.GetNumItems(); ++i)
        if (!takesNewMolecule(split.rest.GetAt(i)))
            return false;
    return true;
}

// Extends the tether when exactly one is among the objects; otherwise the remaining objects decide
// whether a new one is made. Returns null when they cannot form one, before anything in the
// document has changed.
Monitor* CmdTupleMonitor::CreateMonitor(ChemDoc& doc, OrdCollection& objects) const
{
    TetherSplit split = SplitTethers(objects);
    // Molecules are dropped before either path, so one selected along with its atoms neither
    // becomes a tethered item nor takes part in the search for a parent.
    split.rest.ApplyFilter(Halcyne::Molecule::classType, Halcyne::BaseCollection::RemoveMatching);
    TupleMonitor* tether = nullptr;
    if (split.tethers.size() == 1) {
        tether = split.tethers.front();
        // Filters a copy and adds only atoms; other kinds of object are passed over. With no atoms
        // left, the tether keeps its items and is still returned.
        OrdCollection atoms(split.rest);
        atoms.ApplyFilter(Halcyne::Atom::classType, Halcyne::BaseCollection::KeepMatching);
        for (int i = 0; i < atoms.GetNumItems(); ++i)
            tether->AddMonitoredItem(atoms.GetAt(i));
    } else if (TupleMonitor::CanCreate(split.rest)) {
        // Folds the objects pairwise: the common ancestor of the first two, then of that result
        // and the third, and so on. The loop stops as soon as there is none, and the root becomes
        // the parent instead.
        Object* parent = split.rest.GetAt(0);
        for (int i = 1; i < split.rest.GetNumItems() && parent != nullptr; ++i)
            parent = parent->FindCommonAncestor(split.rest.GetAt(i));
        if (parent == nullptr)
            parent = doc.GetTreeRoot();
        // Asked before the new tether exists, so the answer reflects only the tethers already in
        // the document. If one of them shows lines, the new one does too; otherwise it keeps its
        // initial setting.
        const bool showLines = ShouldShowLines(doc.GetTreeRoot());
        tether = new TupleMonitor(parent, split.rest); // owned by the parent
        if (showLines)
            tether->SetDisplayLines(true);
        // Counted after construction, so the new tether is included: with two already below the
        // parent, it gets 3.
        tether->SetID(parent->GetNumDescendents(TupleMonitor::classType));
    } else {
        return nullptr;
    }
    NameMonitor(doc, *tether, "Tuple");
    return tether;
}

std::string CmdTupleMonitor::GetMenuName(const ChemDoc* doc) const
{
    return TetherSelected(doc) ? "Add &Objects to Tether" : "&Create Tether";
}

// A single tether with lines is enough. A null object has no tethers and gives false.
bool CmdTupleMonitor::ShouldShowLines(const Object* o) const
{
    for (const TupleMonitor* tether : TethersBelow(o))
        if (tether->GetDisplayLines())
            return true;
    return false;
}

// CmdHideShowAlignments

std::unique_ptr<CmdHideShowAlignments> CmdHideShowAlignments::Create(const char*)
{
    return std::make_unique<CmdHideShowAlignments>();
}

std::unique_ptr<Command> CmdHideShowAlignments::Copy() const
{
    return std::make_unique<CmdHideShowAlignments>(*this);
}

// Brings all tethers to one state, whatever is selected. With three tethers and one hidden, the
// first run shows all three and the next hides all three.
bool CmdHideShowAlignments::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Decided once, before the loop. Testing again for each tether would change the answer midway,
    // as soon as the last hidden one had been shown.
    const bool show = AnyTuplesInvisible(root);
    for (TupleMonitor* tether : TethersBelow(root)) {
        if (show)
            tether->SetVisible(true);
        else
            tether->SetInvisible(false);
    }
    return true;
}

// Hidden tethers count as well, or the command could not be offered to bring them back.
bool CmdHideShowAlignments::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->HasDescendent(TupleMonitor::classType);
}

std::string CmdHideShowAlignments::GetMenuName(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    // Uses the same test as Do, so the label names what the next run will do. Without a root it
    // reads as the hide form.
    return AnyTuplesInvisible(root) ? "Show &Tethers" : "Hide &Tethers";
}

bool CmdHideShowAlignments::AnyTuplesInvisible(const Object* o) const
{
    for (const TupleMonitor* tether : TethersBelow(o))
        if (!tether->IsVisible())
            return true;
    return false;
}

// CmdToggleTupleLines

std::unique_ptr<CmdToggleTupleLines> CmdToggleTupleLines::Create(const char*)
{
    return std::make_unique<CmdToggleTupleLines>();
}

std::unique_ptr<Command> CmdToggleTupleLines::Copy() const
{
    return std::make_unique<CmdToggleTupleLines>(*this);
}

// Mixed states become uniform: if one of three tethers lacks lines, all three get them, and only
// when all have lines are they switched off. Visibility of the tethers themselves is left alone.
bool CmdToggleTupleLines::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    const bool show = AnyLinesInvisible(root);
    for (TupleMonitor* tether : TethersBelow(root))
        tether->SetDisplayLines(show);
    return true;
}

bool CmdToggleTupleLines::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection tethers;
    // Only the count is used; the collection is discarded.
    return root->GetApplicableObjects(tethers, TupleMonitor::classType) > 0;
}

std::string CmdToggleTupleLines::GetMenuName(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return AnyLinesInvisible(root) ? "Show Tether &Lines" : "Hide Tether &Lines";
}

// With no tethers this is false, so the label takes the hide form and the loop in Do has nothing
// to change.
bool CmdToggleTupleLines::AnyLinesInvisible(const Object* o) const
{
    for (const TupleMonitor* tether : TethersBelow(o))
        if (!tether->GetDisplayLines())
            return true;
    return false;
}
