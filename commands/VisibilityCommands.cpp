// The visibility commands. A handled object's subtree is marked through the objects' scratch
// word so that an object below it met later in the same walk is skipped.
#include "commands/VisibilityCommands.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OIV;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;

namespace {

// Any non-null value marks.
void* const kHandled = reinterpret_cast<void*>(1);

// A null document and a document without a root both come back as null, so callers need a single
// check before touching the tree.
TreeRoot* RootOf(const ChemDoc* doc)
{
    return doc != nullptr ? doc->GetTreeRoot() : nullptr;
}

// Some selected object below the root that is (is not) visible.
bool AnySelectedWithVisibility(const ChemDoc* doc, bool visible)
{
    const TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    Halcyne::DescendentIterator it(root, Halcyne::FilterSelection(false), false);
    while (const Object* o = it.GetNext()) {
        // One match settles the answer and ends the walk early. With nothing selected the loop
        // never runs and the result is false for either value of visible.
        if (o->IsVisible() == visible)
            return true;
    }
    return false;
}

// The same question asked of the unfiltered descendants. A tree without descendants gives false
// for both values, so neither showing all nor hiding all is suitable there.
bool AnyWithVisibility(const ChemDoc* doc, bool visible)
{
    const TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    Halcyne::DescendentIterator it(root, false);
    while (const Object* o = it.GetNext()) {
        if (o->IsVisible() == visible)
            return true;
    }
    return false;
}

bool IsExtendWord(const char* text)
{
    // Building a std::string from a null pointer is undefined, so null is read as the empty word,
    // which matches none of the three and gives false.
    const std::string word = text != nullptr ? text : "";
    return Halcyne::cmdtext::EqualsNoCase(word, "true") || Halcyne::cmdtext::EqualsNoCase(word, "yes") ||
           Halcyne::cmdtext::EqualsNoCase(word, "extend");
}

} // namespace

// The root is dereferenced without a check, so it must not be null; the Do methods that call this
// test RootOf first.
void SetApplicableVisibility(TreeRoot* root, bool visible)
{
    OrdCollection objects;
    root->GetApplicableObjects(objects);
    // A mark left over from an earlier use of the scratch word would make an object look handled
    // and be skipped, so the whole tree is cleared before the loop.
    root->SetTempData(nullptr, true);
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* o = objects.GetAt(i);
        // If a molecule comes before one of its atoms in the list, its mark has already reached
        // the atom and the atom is skipped. In the reverse order the molecule carries no mark yet,
        // so both are processed.
        if (o->GetTempData() != nullptr)
            continue;
        if (visible)
            o->SetVisible(true);
        else
            o->SetInvisible(true);
        o->SetTempData(kHandled, true);
    }
    // Leaves no marks behind for the next user of the scratch word.
    root->SetTempData(nullptr, true);
}

// CmdVisible

std::unique_ptr<CmdVisible> CmdVisible::Create(const char* text)
{
    // Text that is none of the extend words, null included, gives 0, which is the show-only form.
    return std::make_unique<CmdVisible>(OIV::Array{}, IsExtendWord(text) ? 1 : 0);
}

std::unique_ptr<CmdVisible> CmdVisible::CreateShow(const char*)
{
    return std::make_unique<CmdVisible>(OIV::Array{}, 1);
}

std::unique_ptr<CmdVisible> CmdVisible::CreateShowOnly(const char*)
{
    return std::make_unique<CmdVisible>(OIV::Array{}, 0);
}

// The list is fixed when the command is made, not when it runs. The extend value 0 then makes Do
// hide the whole tree before it shows the listed objects.
std::unique_ptr<CmdVisible> CmdVisible::CreateInvertVisibility(const ChemDoc* doc)
{
    OrdCollection candidates;
    if (const TreeRoot* root = RootOf(doc)) {
        const Halcyne::ClassTypeArray types{Halcyne::Atom::classType, Halcyne::Bond::classType};
        root->GetInvisibleSet(candidates, types, TreeRoot::AllObjects);
    }
    const Halcyne::FilterVisible visible(false, Halcyne::Filter::Include);
    // Runs from the end because RemoveAt shifts the later entries down; the indices still to be
    // visited stay valid.
    for (int i = candidates.GetSize() - 1; i >= 0; --i) {
        const Object* o = candidates.GetAt(i);
        // A hidden container with something visible below it is dropped, since showing it with its
        // subtree would also bring back what the inversion is meant to hide. Childless candidates
        // skip the walk and stay.
        if (o->GetNumChildren() > 0 && Halcyne::DescendentIterator(o, visible, false).GetNext() != nullptr)
            candidates.RemoveAt(i);
    }
    return std::make_unique<CmdVisible>(candidates, 0);
}

bool CmdVisible::IsInvertVisibilitySuitable(const ChemDoc* doc)
{
    // Both kinds are needed. If nothing were hidden, the inverted list could come out empty, and
    // Do takes an empty list as a request for the applicable objects.
    return AnyWithVisibility(doc, true) && AnyWithVisibility(doc, false);
}

std::unique_ptr<Command> CmdVisible::Copy() const
{
    return std::make_unique<CmdVisible>(*this);
}

bool CmdVisible::IsSuitable(const ChemDoc* doc) const
{
    return AnySelectedWithVisibility(doc, false);
}

bool CmdVisible::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    if (GetOivArray().empty()) {
        // Kept, so that a replay acts on the same objects whatever the selection is then.
        OrdCollection applicable;
        root->GetApplicableObjects(applicable);
        SetOivArray(OIV::Array(applicable));
    }
    const bool extend = GetExtend() != 0;
    // Must come before the loop; done afterwards it would hide again what the loop has just shown.
    if (!extend)
        root->SetInvisible(true);
    root->SetTempData(nullptr, true);
    for (const OIV& reference : GetOivArray()) {
        // References are resolved against the document given now, so one that finds no object
        // there is skipped and does not fail the command.
        Object* o = reference.GetObject(*root);
        if (o == nullptr || o->GetTempData() != nullptr)
            continue;
        if (!extend)
            o->SetVisible(true);
        else if (o->IsVisible())
            o->SetInvisible(true);
        else
            o->SetVisible(true);
        // Toggling twice would cancel out. With a visible molecule and its atom both listed in
        // that order, the molecule's turn hides both, and without the mark the atom's turn would
        // show it again. Showing twice changes nothing, so extend 0 needs no marks.
        if (extend)
            o->SetTempData(kHandled, true);
    }
    root->SetTempData(nullptr, true);
    return true;
}

// CmdVisibleAll

std::unique_ptr<CmdVisibleAll> CmdVisibleAll::Create(const char*)
{
    return std::make_unique<CmdVisibleAll>();
}

std::unique_ptr<Command> CmdVisibleAll::Copy() const
{
    return std::make_unique<CmdVisibleAll>(*this);
}

bool CmdVisibleAll::IsSuitable(const ChemDoc* doc) const
{
    return AnyWithVisibility(doc, false);
}

bool CmdVisibleAll::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    OIV::Array all;
    // The list is replaced at each run, so CmdVisible::Do never finds it empty and never falls
    // back to the applicable objects. Extend 0 then hides everything and shows it again from the
    // root down.
    all.push_back(OIV(root));
    SetOivArray(all);
    SetExtend(0);
    return CmdVisible::Do(doc);
}

// CmdInVisible

std::unique_ptr<CmdInVisible> CmdInVisible::Create(const char* text)
{
    return std::make_unique<CmdInVisible>(OIV::Array{}, IsExtendWord(text) ? 1 : 0);
}

std::unique_ptr<CmdInVisible> CmdInVisible::CreateHide(const char*)
{
    return std::make_unique<CmdInVisible>(OIV::Array{}, 1);
}

std::unique_ptr<Command> CmdInVisible::Copy() const
{
    return std::make_unique<CmdInVisible>(*this);
}

bool CmdInVisible::IsSuitable(const ChemDoc* doc) const
{
    return AnySelectedWithVisibility(doc, true);
}

// CmdInVisibleAll

std::unique_ptr<CmdInVisibleAll> CmdInVisibleAll::Create(const char*)
{
    return std::make_unique<CmdInVisibleAll>();
}

std::unique_ptr<Command> CmdInVisibleAll::Copy() const
{
    return std::make_unique<CmdInVisibleAll>(*this);
}

bool CmdInVisibleAll::IsSuitable(const ChemDoc* doc) const
{
    return AnyWithVisibility(doc, true);
}

bool CmdInVisibleAll::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    // Bypasses CmdVisible::Do, leaving the stored list and extend value untouched; one call on the
    // root reaches the subtree.
    root->SetInvisible(true);
    return true;
}

// The stateless family

std::unique_ptr<CmdHide> CmdHide::Create(const char*)
{
    return std::make_unique<CmdHide>();
}

std::unique_ptr<Command> CmdHide::Copy() const
{
    return std::make_unique<CmdHide>(*this);
}

bool CmdHide::IsSuitable(const ChemDoc* doc) const
{
    return AnySelectedWithVisibility(doc, true);
}

bool CmdHide::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    SetApplicableVisibility(root, false);
    return true;
}

std::unique_ptr<CmdHideAll> CmdHideAll::Create(const char*)
{
    return std::make_unique<CmdHideAll>();
}

std::unique_ptr<Command> CmdHideAll::Copy() const
{
    return std::make_unique<CmdHideAll>(*this);
}

bool CmdHideAll::IsSuitable(const ChemDoc* doc) const
{
    return AnyWithVisibility(doc, true);
}

bool CmdHideAll::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    root->SetInvisible(true);
    return true;
}

std::unique_ptr<CmdShow> CmdShow::Create(const char*)
{
    return std::make_unique<CmdShow>();
}

std::unique_ptr<Command> CmdShow::Copy() const
{
    return std::make_unique<CmdShow>(*this);
}

bool CmdShow::IsSuitable(const ChemDoc* doc) const
{
    return AnySelectedWithVisibility(doc, false);
}

bool CmdShow::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    SetApplicableVisibility(root, true);
    return true;
}

std::unique_ptr<CmdShowAll> CmdShowAll::Create(const char*)
{
    return std::make_unique<CmdShowAll>();
}

std::unique_ptr<Command> CmdShowAll::Copy() const
{
    return std::make_unique<CmdShowAll>(*this);
}

bool CmdShowAll::IsSuitable(const ChemDoc* doc) const
{
    return AnyWithVisibility(doc, false);
}

bool CmdShowAll::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    // A single call from the root meets no object twice, so no list and no marks are needed.
    root->SetVisible(true);
    return true;
}

std::unique_ptr<CmdShowOnly> CmdShowOnly::Create(const char*)
{
    return std::make_unique<CmdShowOnly>();
}

std::unique_ptr<Command> CmdShowOnly::Copy() const
{
    return std::make_unique<CmdShowOnly>(*this);
}

bool CmdShowOnly::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = RootOf(doc);
    // Any selection will do, whatever its visibility: even if the selected objects are already
    // visible, the command still has the rest to hide.
    return root != nullptr && root->IsAnySelected();
}

bool CmdShowOnly::Do(ChemDoc* doc)
{
    TreeRoot* root = RootOf(doc);
    if (root == nullptr)
        return false;
    // Hiding has to come first; in the other order it would wipe out what SetApplicableVisibility
    // shows.
    root->SetInvisible(true);
    SetApplicableVisibility(root, true);
    return true;
}
