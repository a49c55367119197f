// The clipboard copy and paste commands.
//
// Copying moves whole groups of nodes between parents of a large copied tree. Removing a child
// from the middle of its parent's list shifts the rest, so a parent that loses many children
// is emptied from its end and refilled in order instead: each move costs the same whatever the
// parent's size, and copying half the residues of a protein stays linear.
//
// Copying everything keeps the copied tree whole as the clipboard document's tree: moving its
// top-level objects into a fresh root would walk every node twice more (out of one root's
// identifier table, into the other's).
#include "commands/ClipboardCommands.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/EventNotifyPause.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/biopolymer/AminoAcid.h"
#include "datamodel/structure/biopolymer/AminoAcidChain.h"
#include "datamodel/structure/biopolymer/Chain.h"
#include "datamodel/structure/biopolymer/NucleicAcid.h"
#include "datamodel/structure/biopolymer/NucleicAcidChain.h"
#include "datamodel/structure/biopolymer/SecondaryPredict.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"
#include "datamodel/structure/molecule/Molecule.h"
#include "datamodel/structure/molecule/SubUnit.h"
#include "datamodel/surface/Surface.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <unordered_set>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::EventNotifyPause;
using Halcyne::Object;
using Halcyne::TreeNode;
using Halcyne::TreeRoot;

namespace {

using ClipboardNodes = std::vector<std::unique_ptr<TreeNode>>;

// Takes every child off the parent, last first, and hands them back in their order.
ClipboardNodes ClipboardTakeChildren(TreeNode& parent)
{
    ClipboardNodes taken(static_cast<std::size_t>(parent.GetNumChildren()));
    for (int i = parent.GetNumChildren() - 1; i >= 0; --i) {
        TreeNode* child = parent.GetChild(i);
        child->SetParent(nullptr);
        taken[static_cast<std::size_t>(i)].reset(child);
    }
    return taken;
}

// Hands the node to the parent; one the parent refuses goes to the fallback (the scratch or
// the target root), and one that refuses both is dropped.
void ClipboardPlace(std::unique_ptr<TreeNode> node, TreeNode& parent, TreeNode& fallback)
{
    TreeNode* raw = node.release();
    raw->SetParent(&parent);
    if (raw->GetParent() == nullptr)
        raw->SetParent(&fallback);
    if (raw->GetParent() == nullptr)
        std::unique_ptr<TreeNode> dropped(raw);
}

// The selected objects of the copied tree, each at the top of the clipboard document with its
// selected descendants: the copy's top-level selected objects first, in their order, then the
// deeper ones in pre-order. The rest goes under the scratch root.
void ClipboardGatherSelected(TreeRoot& copy, const Halcyne::OrdCollection& top, TreeRoot& target, TreeRoot& scratch)
{
    std::vector<TreeNode*> ordered;
    std::unordered_set<const TreeNode*> chosen;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < top.GetNumItems(); ++i) {
            TreeNode* o = top.GetAt(i);
            if ((o->GetParent() == &copy) == (pass == 0) && chosen.insert(o).second)
                ordered.push_back(o);
        }
    // Off their parents, each parent emptied and refilled once.
    std::unordered_set<TreeNode*> parents;
    for (TreeNode* o : ordered)
        parents.insert(o->GetParent());
    for (TreeNode* parent : parents) {
        for (std::unique_ptr<TreeNode>& child : ClipboardTakeChildren(*parent)) {
            if (chosen.count(child.get()) != 0)
                (void)child.release(); // held by `ordered` until placed below
            else
                ClipboardPlace(std::move(child), *parent, scratch);
        }
    }
    for (TreeNode* o : ordered)
        ClipboardPlace(std::unique_ptr<TreeNode>(o), target, scratch);
    // Below each, only the selected descendants stay.
    std::vector<TreeNode*> stack(ordered.rbegin(), ordered.rend());
    while (!stack.empty()) {
        TreeNode* node = stack.back();
        stack.pop_back();
        bool allSelected = true;
        for (int i = 0; i < node->GetNumChildren() && allSelected; ++i)
            allSelected = node->GetChild(i)->IsSelected();
        if (!allSelected) {
            for (std::unique_ptr<TreeNode>& child : ClipboardTakeChildren(*node)) {
                const bool keep = child->IsSelected();
                ClipboardPlace(std::move(child), keep ? *node : scratch, scratch);
            }
        }
        for (int i = node->GetNumChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChild(i));
    }
}

// Whether a node below the root is selected. With none, the selection has no top-level object
// either, and this walk of flags costs a fraction of gathering the selection.
bool ClipboardAnySelectedBelow(const TreeNode& root)
{
    std::vector<const TreeNode*> stack{&root};
    while (!stack.empty()) {
        const TreeNode* node = stack.back();
        stack.pop_back();
        for (int i = 0; i < node->GetNumChildren(); ++i) {
            const TreeNode* child = node->GetChild(i);
            if (child == nullptr)
                continue;
            if (child->IsSelected())
                return true;
            if (child->GetNumChildren() > 0)
                stack.push_back(child);
        }
    }
    return false;
}

// The slots of one paste: the new molecule and chains, and where loose parts go.
struct PasteSlots {
    Object* molecule = nullptr;
    Object* aminoChain = nullptr;
    Object* nucleicChain = nullptr;
    Object* current = nullptr;
};

Object* PasteMolecule(PasteSlots& slots, TreeRoot& root)
{
    if (slots.molecule == nullptr) {
        slots.molecule = new Halcyne::Molecule(&root); // owned by the root
        slots.current = slots.molecule;
    }
    return slots.molecule;
}

// The chain of the residue's kind, made in the paste's molecule on first need.
Object* PasteChainFor(const TreeNode& residue, PasteSlots& slots, TreeRoot& root)
{
    const bool amino = residue.IsA(Halcyne::AminoAcid::classType);
    Object*& chain = amino ? slots.aminoChain : slots.nucleicChain;
    if (chain == nullptr) {
        if (amino)
            chain = new Halcyne::AminoAcidChain(&root); // owned by the root, then the molecule
        else
            chain = new Halcyne::NucleicAcidChain(&root);
        Object* molecule = slots.molecule != nullptr ? slots.molecule : new Halcyne::Molecule(&root);
        slots.molecule = molecule;
        chain->SetParent(molecule);
        slots.current = chain;
    }
    return chain;
}

} // namespace

// CmdCopy

std::unique_ptr<Command> CmdCopy::Copy() const
{
    return std::make_unique<CmdCopy>();
}

bool CmdCopy::IsSuitable(const ChemDoc* doc) const
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->HasDescendent(Object::classType);
}

bool CmdCopy::Do(ChemDoc* doc)
{
    const TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || m_archive == nullptr || !m_archive->IsStoring())
        return false;
    std::unique_ptr<TreeRoot> copy(static_cast<TreeRoot*>(root->TreeCopy()));
    if (copy == nullptr)
        return false;
    ChemDoc clip;
    Halcyne::DataModelOptions options;
    doc->GetOptions(options);
    clip.SetOptions(options);
    TreeRoot& target = *clip.GetTreeRoot();
    Halcyne::OrdCollection top;
    if (ClipboardAnySelectedBelow(*copy))
        copy->GetSelectionSet(top, TreeRoot::TopObjects);
    if (top.GetNumItems() == 0) {
        {
            // Nothing outside the private copy listens, and the bonds that would hear their
            // atoms are selected by the same walk.
            const EventNotifyPause quiet;
            copy->Select(true);
        }
        clip.SetTreeRoot(std::move(copy));
    } else {
        auto scratch = std::make_unique<TreeRoot>();
        ClipboardGatherSelected(*copy, top, target, *scratch);
        // What was not copied goes before writing: monitors of the copy that watched it go too.
        scratch.reset();
    }
    copy.reset();
    try {
        clip.Serialize(*m_archive);
    } catch (const CException& e) {
        SetErrorMessage(e.what()); // a tree too deep to load again, a full archive
        return false;
    }
    return true;
}

// CmdPaste

std::unique_ptr<Command> CmdPaste::Copy() const
{
    return std::make_unique<CmdPaste>();
}

bool CmdPaste::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr || m_archive == nullptr || !m_archive->IsLoading())
        return false;
    ChemDoc clip;
    try {
        clip.Serialize(*m_archive);
    } catch (const CException& e) {
        SetErrorMessage(e.what());
        return false;
    }
    const bool wasEmpty = root->GetNumChildren() == 0;
    root->UnSelect(true);
    PasteSlots slots;
    for (std::unique_ptr<TreeNode>& node : ClipboardTakeChildren(*clip.GetTreeRoot())) {
        TreeNode* c = node.get();
        c->Select(true);
        TreeNode* destination = root;
        if (c->IsA(Halcyne::AminoAcid::classType) || c->IsA(Halcyne::NucleicAcid::classType)) {
            destination = PasteChainFor(*c, slots, *root);
        } else if (c->IsA(Halcyne::Atom::classType) || c->IsA(Halcyne::Bond::classType) ||
                   c->IsA(Halcyne::SubUnit::classType) || c->IsA(Halcyne::Chain::classType)) {
            PasteMolecule(slots, *root);
            destination = slots.current;
        }
        ClipboardPlace(std::move(node), *destination, *root);
        if (destination != root)
            slots.molecule->Select(true);
    }
    if (slots.aminoChain != nullptr || slots.nucleicChain != nullptr) {
        Halcyne::SecondaryPredict predict;
        Halcyne::DescendentIterator chains(root, Halcyne::AminoAcidChain::classType, false);
        while (Object* chain = chains.GetNext())
            predict.Predict(static_cast<Halcyne::AminoAcidChain*>(chain));
    }
    Halcyne::DataModelOptions options;
    if (wasEmpty) {
        clip.GetOptions(options);
        doc->SetOptions(options);
    }
    doc->GetOptions(options);
    Halcyne::Chain::SetDisplayQuality(options.GetGraphicsQuality());
    Halcyne::Surface::SetDisplayQuality(options.GetGraphicsQuality());
    return true;
}
