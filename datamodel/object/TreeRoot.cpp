// TreeRoot: logical identifiers, whole-tree queries, named groups and the change broadcast.
#include "datamodel/object/TreeRoot.h"

#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/LogicalIdentifierList.h"
#include "datamodel/object/NamedCollection.h"
#include "datamodel/object/NodeRemoval.h"
#include "datamodel/object/SelectionQueryScope.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeWalk.h"

#include <algorithm>
#include <vector>

namespace Halcyne {

// Keeps the table that ties each tree node's logical identifier (LID) to its object identifier
// (OID), and answers questions about the whole tree by walking it. A LID of 0 stands for a node
// without a number: insertion gets it one from the table, removal sets it back to 0, and a lookup
// goes from LID to OID to object. The selection, visibility and class queries combine a filter
// with a DescendentIterator, so they pay for a walk unless a SelectionQueryScope already knows
// that nothing is selected. Those scopes form one stack shared by all roots, and a query searches
// it for its own root.
HALCYNE_IMPLEMENT_CLASS(TreeRoot, Object)

namespace {

// Adds every descendant of the root that the filter accepts; answers how many were found.
int CollectDescendants(const TreeRoot& root, const Filter& filter, BaseCollection* out)
{
    // The false leaves the root itself out, so a selected or visible root is neither counted nor
    // collected.
    DescendentIterator it(&root, filter, false);
    int n = 0;
    while (Object* o = it.GetNext()) {
        // A null collection makes this a pure count, which is how the GetNum queries use it.
        if (out != nullptr)
            out->Add(o);
        ++n;
    }
    return n;
}

// Stops at the first match, so only the answer "none" costs a walk over the whole tree.
bool AnyDescendant(const TreeRoot& root, const Filter& filter)
{
    DescendentIterator it(&root, filter, false);
    return it.GetNext() != nullptr;
}

// Calls visit on the node and, when recursive, every node below it, without recursion.
template <typename Visit>
void ForNodeAndBelow(TreeNode* node, bool recursive, Visit visit)
{
    // The node is visited here because WalkBelow starts beneath it; it also comes before its
    // descendants.
    visit(node);
    if (!recursive)
        return;
    WalkBelow(*node, [&visit](TreeNode* below) {
        visit(below);
        return WalkStep::Descend;
    });
}

} // namespace

TreeRoot::TreeRoot()
{
    // The table must exist before the root enters it, since NodeInserted goes straight to m_lids.
    CreateLidList(nullptr);
    NodeInserted(this, false);
}

// The entries are not copied along because they lead to the OIDs of the original's nodes: a lookup
// through the copy would then answer with objects of the other tree.
TreeRoot::TreeRoot(const TreeRoot& other) : EventMaskLevel(other)
{
    // The copy's table starts empty (DeepenShallowCopy fills it with the copied nodes) with the
    // counter of the original and room for its entries.
    m_lids = std::make_unique<LogicalIdentifierList>(other.m_lids->GetNextLid(), other.m_lids->GetSize());
}

// Defaulted here, where the included header makes LogicalIdentifierList a complete type, as a
// unique_ptr needs to delete it.
TreeRoot::~TreeRoot() = default;

// The argument counts the entries still to come, not the final size: with 10 in the table and 500
// expected, room for 510 is asked for.
void TreeRoot::ReserveLids(std::size_t entries)
{
    m_lids->Reserve(m_lids->GetSize() + entries);
}

// Replaces the table held so far: null gives an empty one, anything else a copy of its contents.
// The LIDs stored in the nodes are not touched, so a caller has to keep the two in step.
void TreeRoot::CreateLidList(const LogicalIdentifierList* from)
{
    m_lids = from != nullptr ? std::make_unique<LogicalIdentifierList>(*from) : std::make_unique<LogicalIdentifierList>();
}

std::unique_ptr<Base> TreeRoot::ShallowCopy() const
{
    return std::unique_ptr<Base>(new TreeRoot(*this));
}

// The clearing has to come first. While the tree is deepened, copied nodes report to their new
// root through NodeInserted, and clearing afterwards would lose their entries.
void TreeRoot::DeepenShallowCopy()
{
    // The copied nodes enter the fresh table with the LIDs they had; the counter goes on.
    m_lids->Clear();
    Object::DeepenShallowCopy();
}

// The hint travels as the address of this parameter, so a receiver may read it during the call but
// must not keep the pointer.
void TreeRoot::BroadcastChange(int hint)
{
    ProcessEvent(this, TreeRoot::classType, ChangeBroadcast, nullptr, false, &hint);
}

// Whole-tree selection and visibility

void TreeRoot::Select(bool)
{
    // The argument is ignored, so Select(false) does the same as Select(true). The order of the
    // two calls matters, as the second takes back part of what the first sets.
    TreeNode::Select(true);
    TreeNode::UnSelect(false);
}

void TreeRoot::SetVisible(bool)
{
    TreeNode::SetVisible(true);
    TreeNode::SetInvisible(false);
}

void TreeRoot::Empty()
{
    // Last child first, looking again after every deletion: a deletion may take siblings
    // along (a list of pointers taken beforehand would then hold freed nodes).
    for (int n = GetNumChildren(); n > 0; n = std::min(n - 1, GetNumChildren())) {
        // With 5 children, if deleting the last takes its neighbour along, 3 remain and n becomes
        // min(4, 3) = 3, so index 2 is next. If a child is not removed, n still drops by one and
        // the loop ends.
        if (TreeNode* child = TreeNode::GetChild(n - 1))
            RemoveNode(child);
    }
}

// Logical identifiers

void TreeRoot::NodeInserted(TreeNode* node, bool recursive)
{
    if (node == nullptr)
        return;
    // A subtree coming into a root that held as many nodes before (a new load after everything
    // was deleted) is counted first, so that its LIDs enter the dense part of the table.
    std::size_t coming = 0;
    // Counting costs a walk of its own, so it is done only for a whole subtree and only when the
    // table says its entries would scatter.
    if (recursive && m_lids->WouldScatter()) {
        ForNodeAndBelow(node, true, [&coming](TreeNode*) { ++coming; });
        m_lids->ExpectEntries(coming);
    }
    ForNodeAndBelow(node, recursive, [this](TreeNode* n) { AddObjectLid(n); });
    // The count includes the node itself, so it is at least 1 whenever an expectation was
    // announced, and that expectation is withdrawn here before any later insertion.
    if (coming > 0)
        m_lids->ExpectEntries(0);
}

// Since the LIDs are cleared as well, a subtree taken out and inserted again is numbered afresh
// instead of getting its old LIDs back.
void TreeRoot::NodeRemoved(TreeNode* node, bool recursive)
{
    if (node == nullptr)
        return;
    ForNodeAndBelow(node, recursive, [this](TreeNode* n) { RemoveObjectLid(n); });
}

void TreeRoot::AddObjectLid(TreeNode* node) const
{
    if (node == nullptr)
        return;
    // A node that brings a LID, from a file or a copy, asks to keep it; only a node with 0 draws a
    // new one.
    if (node->GetLID() != 0) {
        AddObjectLidCopy(node);
        return;
    }
    node->SetLID(m_lids->AddObjectLid(node->GetOID()));
}

// The table may answer with another LID than the one asked for, so the result must be written back
// to the node. Loading relies on this: it compares the LID before and after, and takes a change as
// a sign that another node holds the stored one.
void TreeRoot::AddObjectLidCopy(TreeNode* node) const
{
    if (node != nullptr)
        node->SetLID(m_lids->AddObjectLidCopy(node->GetLID(), node->GetOID()));
}

void TreeRoot::RemoveObjectLid(TreeNode* node) const
{
    if (node == nullptr)
        return;
    // The entry must go before the LID is zeroed, because the LID is needed to find it.
    m_lids->RemoveObjectLid(node->GetLID(), node->GetOID());
    node->SetLID(0);
}

Object* TreeRoot::GetLogicalObject(unsigned long lid) const
{
    // Where unsigned long has 64 bits, the cast below would wrap: 0x100000001 would become 1 and
    // find an unrelated node.
    if (lid == 0 || lid > 0xFFFFFFFFul)
        return nullptr;
    return Object::GetObject(m_lids->GetLogicalObject(static_cast<uint32_t>(lid)));
}

// Selection queries

namespace {

// Returns a reference so that the scopes can replace the pointer as they begin and end. There is
// one pointer for the whole program, not one per root or thread.
SelectionQueryScope*& InnermostScope()
{
    static SelectionQueryScope* innermost = nullptr;
    return innermost;
}

// True only inside a scope that has seen no selected node at all.
bool KnownNothingSelected(const TreeRoot& root)
{
    // False also covers "no scope", so callers must then walk. The scope is asked about every
    // selected node, not just top-most ones, so its "nothing" holds for any narrower filter and
    // for either kind.
    SelectionQueryScope* scope = SelectionQueryScope::Find(root);
    return scope != nullptr && !scope->IsAnyNodeSelected();
}

} // namespace

// m_outer takes the previous innermost scope before the body puts this one in its place.
SelectionQueryScope::SelectionQueryScope(const TreeRoot& root) : m_root(root), m_outer(InnermostScope())
{
    InnermostScope() = this;
}

// Scopes must end in the reverse order of their making, as local variables do; otherwise the stack
// would be left pointing at a scope that is gone.
SelectionQueryScope::~SelectionQueryScope()
{
    InnermostScope() = m_outer;
}

SelectionQueryScope* SelectionQueryScope::Find(const TreeRoot& root)
{
    // Roots are compared by address, and scopes of other roots are passed over. With two scopes
    // for one root the inner one answers, from its own cached results.
    for (SelectionQueryScope* scope = InnermostScope(); scope != nullptr; scope = scope->m_outer)
        if (&scope->m_root == &root)
            return scope;
    return nullptr;
}

bool SelectionQueryScope::IsAnyNodeSelected()
{
    // Below zero means not asked yet, 0 no and 1 yes. The first answer is kept, so a selection
    // changed after it is not noticed here.
    if (m_anyNode < 0)
        m_anyNode = AnyDescendant(m_root, FilterSelection(false)) ? 1 : 0;
    return m_anyNode != 0;
}

bool SelectionQueryScope::IsAnySelected()
{
    // With no node selected there is no top-most one either: the one walk answers both.
    if (m_anyTop < 0)
        m_anyTop = IsAnyNodeSelected() && AnyDescendant(m_root, FilterSelection(true)) ? 1 : 0;
    return m_anyTop != 0;
}

bool TreeRoot::IsAnySelected() const
{
    if (SelectionQueryScope* scope = SelectionQueryScope::Find(*this))
        return scope->IsAnySelected();
    return AnyDescendant(*this, FilterSelection(true));
}

bool TreeRoot::IsAnySelected(const Filter& filter) const
{
    // The scope can only shorten a "no": knowing that something is selected does not tell whether
    // it passes the filter.
    if (KnownNothingSelected(*this))
        return false;
    return AnyDescendant(*this, FilterSelection(filter, false));
}

int TreeRoot::GetNumSelected(int kind) const
{
    if (KnownNothingSelected(*this))
        return 0;
    // AllObjects counts every selected node, any other kind only the top-most ones: a selected
    // group with two selected children counts as 3 or as 1.
    return CollectDescendants(*this, FilterSelection(kind != AllObjects), nullptr);
}

int TreeRoot::GetNumSelected(unsigned classType, int kind) const
{
    if (KnownNothingSelected(*this))
        return 0;
    return CollectDescendants(*this, FilterSelection(FilterType(classType), kind != AllObjects), nullptr);
}

int TreeRoot::GetNumSelected(const Filter& filter, int kind) const
{
    if (KnownNothingSelected(*this))
        return 0;
    return CollectDescendants(*this, FilterSelection(filter, kind != AllObjects), nullptr);
}

// Adds to the collection without emptying it first, and answers true even when nothing was found,
// so the caller has to look at the collection itself.
bool TreeRoot::GetSelectionSet(BaseCollection& out, int kind) const
{
    if (!KnownNothingSelected(*this))
        CollectDescendants(*this, FilterSelection(kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetSelectionSet(BaseCollection& out, unsigned classType, int kind) const
{
    if (!KnownNothingSelected(*this))
        CollectDescendants(*this, FilterSelection(FilterType(classType), kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetSelectionSet(BaseCollection& out, const ClassTypeArray& types, int kind) const
{
    if (!KnownNothingSelected(*this))
        CollectDescendants(*this, FilterSelection(FilterType(types), kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetSelectionSet(BaseCollection& out, const Filter& filter, int kind) const
{
    if (!KnownNothingSelected(*this))
        CollectDescendants(*this, FilterSelection(filter, kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetUnselectedSet(BaseCollection& out, const ClassTypeArray& types, int kind) const
{
    // No shortcut through the scope here: with nothing selected the answer is not empty but
    // everything of the given types.
    CollectDescendants(*this, FilterSelection(FilterType(types), kind != AllObjects, Filter::Exclude), &out);
    return true;
}

void TreeRoot::GetSelectionSetOIDArray(OIDArray& oids) const
{
    // Unlike the collection queries, the array is emptied first, so it holds this walk's result
    // alone.
    oids.clear();
    DescendentIterator it(this, FilterSelection(false), false);
    while (Object* o = it.GetNext())
        oids.push_back(o->GetOID());
}

// Visibility queries

bool TreeRoot::IsAnyVisible() const
{
    // The query scopes cache nothing about visibility, so this walks the tree on each call.
    return AnyDescendant(*this, FilterVisible(false));
}

bool TreeRoot::IsAnyVisible(const Filter& filter) const
{
    return AnyDescendant(*this, FilterVisible(filter, false));
}

int TreeRoot::GetNumVisible(int kind) const
{
    return CollectDescendants(*this, FilterVisible(kind != AllObjects), nullptr);
}

int TreeRoot::GetNumVisible(unsigned classType, int kind) const
{
    return CollectDescendants(*this, FilterVisible(FilterType(classType), kind != AllObjects), nullptr);
}

int TreeRoot::GetNumVisible(const Filter& filter, int kind) const
{
    return CollectDescendants(*this, FilterVisible(filter, kind != AllObjects), nullptr);
}

bool TreeRoot::GetVisibleSet(BaseCollection& out, int kind) const
{
    CollectDescendants(*this, FilterVisible(kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetVisibleSet(BaseCollection& out, unsigned classType, int kind) const
{
    CollectDescendants(*this, FilterVisible(FilterType(classType), kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetVisibleSet(BaseCollection& out, const Filter& filter, int kind) const
{
    CollectDescendants(*this, FilterVisible(filter, kind != AllObjects), &out);
    return true;
}

bool TreeRoot::GetInvisibleSet(BaseCollection& out, const ClassTypeArray& types, int kind) const
{
    CollectDescendants(*this, FilterVisible(FilterType(types), kind != AllObjects, Filter::Exclude), &out);
    return true;
}

void TreeRoot::GetVisibleSetOIDArray(OIDArray& oids) const
{
    oids.clear();
    DescendentIterator it(this, FilterVisible(false), false);
    while (Object* o = it.GetNext())
        oids.push_back(o->GetOID());
}

// Applicable objects

int TreeRoot::GetApplicableObjects(BaseCollection& out) const
{
    // Any selection takes precedence over visibility, and selected nodes are added here without
    // asking whether they are visible.
    if (IsAnySelected())
        CollectDescendants(*this, FilterSelection(false), &out);
    else
        CollectDescendants(*this, FilterVisible(false), &out);
    // This is the size of the whole collection, not the number added: items the caller had in it
    // before are counted too.
    return out.GetNumItems();
}

int TreeRoot::GetApplicableObjects(BaseCollection& out, unsigned classType) const
{
    return GetApplicableObjects(out, FilterType(classType));
}

int TreeRoot::GetApplicableObjects(BaseCollection& out, const Filter& filter) const
{
    // Here visibility is required in both branches, unlike in the overload without a filter. The
    // choice of branch ignores the filter: if something is selected but none of it passes, nothing
    // is added and the visible nodes are not tried.
    const FilterVisible visible(filter, false);
    if (IsAnySelected())
        CollectDescendants(*this, FilterSelection(visible, false), &out);
    else
        CollectDescendants(*this, visible, &out);
    return out.GetNumItems();
}

TreeNode* TreeRoot::GetFirstOneOf(const Filter& filter) const
{
    // The first object that GetApplicableObjects would gather, else the first that passes.
    const FilterVisible visible(filter, false);
    DescendentIterator applicable = IsAnySelected() ? DescendentIterator(this, FilterSelection(visible, false), false)
                                                    : DescendentIterator(this, visible, false);
    if (Object* o = applicable.GetNext())
        return o;
    // Reached when, for example, the only selected node fails the filter. Selection and visibility
    // no longer count now, so the result may be an unselected, hidden node, or null if nothing
    // passes at all.
    DescendentIterator any(this, filter, false);
    return any.GetNext();
}

bool TreeRoot::CheckForObjects(const Filter& filter) const
{
    // With a selection only selected nodes count; without one any node that passes will do,
    // visible or not.
    if (IsAnySelected())
        return IsAnySelected(filter);
    return AnyDescendant(*this, filter);
}

// Classes present

namespace {

// A null filter means every descendant. The results gather in the enumerator, which the callers
// below have tied to their output array.
void WalkDescendants(const TreeRoot& root, const Filter* filter, bool includeRoot, Enumerator& e)
{
    if (filter != nullptr) {
        DescendentIterator it(&root, *filter, includeRoot);
        it.Enumerate(e);
    } else {
        DescendentIterator it(&root, includeRoot);
        it.Enumerate(e);
    }
}

// The root is left out in both branches, so the queries for selected classes have no includeRoot
// choice.
void WalkSelected(const TreeRoot& root, const Filter* filter, Enumerator& e)
{
    if (filter != nullptr) {
        DescendentIterator it(&root, FilterSelection(*filter, false), false);
        it.Enumerate(e);
    } else {
        DescendentIterator it(&root, FilterSelection(false), false);
        it.Enumerate(e);
    }
}

} // namespace

void TreeRoot::GetClasses(ClassTypeArray& types, bool includeRoot) const
{
    ClassTypeEnumerator e(&types, nullptr);
    WalkDescendants(*this, nullptr, includeRoot, e);
}

void TreeRoot::GetClasses(ClassTypeArray& types, const Filter& filter, bool includeRoot) const
{
    ClassTypeEnumerator e(&types, nullptr);
    WalkDescendants(*this, &filter, includeRoot, e);
}

void TreeRoot::GetClassNames(ClassNameArray& names, bool includeRoot) const
{
    ClassNameEnumerator e(&names, nullptr);
    WalkDescendants(*this, nullptr, includeRoot, e);
}

void TreeRoot::GetClassNames(ClassNameArray& names, const Filter& filter, bool includeRoot) const
{
    ClassNameEnumerator e(&names, nullptr);
    WalkDescendants(*this, &filter, includeRoot, e);
}

void TreeRoot::GetCommonClassNames(ClassNameArray& names, bool includeRoot) const
{
    CommonClassNameEnumerator e(&names, nullptr);
    WalkDescendants(*this, nullptr, includeRoot, e);
}

void TreeRoot::GetCommonClassNames(ClassNameArray& names, const Filter& filter, bool includeRoot) const
{
    CommonClassNameEnumerator e(&names, nullptr);
    WalkDescendants(*this, &filter, includeRoot, e);
}

void TreeRoot::GetSelectedClasses(ClassTypeArray& types) const
{
    ClassTypeEnumerator e(&types, nullptr);
    WalkSelected(*this, nullptr, e);
}

void TreeRoot::GetSelectedClasses(ClassTypeArray& types, const Filter& filter) const
{
    ClassTypeEnumerator e(&types, nullptr);
    WalkSelected(*this, &filter, e);
}

void TreeRoot::GetSelectedClassNames(ClassNameArray& names) const
{
    ClassNameEnumerator e(&names, nullptr);
    WalkSelected(*this, nullptr, e);
}

void TreeRoot::GetSelectedClassNames(ClassNameArray& names, const Filter& filter) const
{
    ClassNameEnumerator e(&names, nullptr);
    WalkSelected(*this, &filter, e);
}

void TreeRoot::GetSelectedCommonClassNames(ClassNameArray& names) const
{
    CommonClassNameEnumerator e(&names, nullptr);
    WalkSelected(*this, nullptr, e);
}

void TreeRoot::GetSelectedCommonClassNames(ClassNameArray& names, const Filter& filter) const
{
    CommonClassNameEnumerator e(&names, nullptr);
    WalkSelected(*this, &filter, e);
}

// Named groups

NamedCollection* TreeRoot::CreateNamedCollection(const std::string& name)
{
    auto* group = new NamedCollection(this, name);
    // Takes the selection as it is now, including selected nodes below other selected ones; with
    // nothing selected the group is returned empty. The name is not checked against existing
    // groups.
    GetSelectionSet(*group, AllObjects);
    return group;
}

NamedCollection* TreeRoot::FindNamedCollection(const std::string& name)
{
    // Restricting the walk to this class type is what the static_cast below rests on. If several
    // groups share a name, the first one in walk order is returned.
    DescendentIterator it(this, NamedCollection::classType, false);
    while (Object* o = it.GetNext()) {
        if (o->GetLabel() == name)
            return static_cast<NamedCollection*>(o);
    }
    return nullptr;
}

} // namespace Halcyne
