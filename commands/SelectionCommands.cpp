// The selection commands.
#include "commands/SelectionCommands.h"

#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/structure/molecule/Bond.h"

#include <cstdint>
#include <utility>
#include <vector>

using Halcyne::ChemDoc;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OIV;
using Halcyne::OrdCollection;
using Halcyne::TreeRoot;

namespace {

OIV::Array ReferencesTo(const OrdCollection& objects)
{
    OIV::Array references;
    // Order and repeats are kept as they are in the collection.
    for (int i = 0; i < objects.GetNumItems(); ++i)
        references.push_back(OIV(objects.GetAt(i)));
    return references;
}

// Objects, each once, in the order first met. A flat table with open addressing, as the
// references may be millions.
class UniqueObjects {
public:
    explicit UniqueObjects(std::size_t expected = 0) { Rehash(TableSizeFor(expected)); }
    void Add(Object* o)
    {
        // Grows before inserting, because the search in Insert ends only at a match or an empty
        // slot. With 16 slots the ninth object gives 9 * 2 = 18, more than 16, and the table goes
        // to 32 first.
        if ((m_order.size() + 1) * 2 > m_slots.size())
            Rehash(m_slots.size() * 2);
        if (Insert(o))
            m_order.push_back(o);
    }
    const std::vector<Object*>& Items() const { return m_order; }

private:
    static std::size_t TableSizeFor(std::size_t expected)
    {
        // Doubling from 16 keeps the size a power of two, which the masks in Slot and Insert rely
        // on, and never zero. Ten expected objects ask for 20 slots and get 32.
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        return size;
    }
    // Neighbouring objects go to neighbouring slots (the tree's objects are met in the order
    // they were made, so the table is walked instead of hit at random); each stretch of
    // addresses as long as the table starts at a scrambled offset.
    std::size_t Slot(const Object* o) const
    {
        // Dropping four bits gives addresses sixteen bytes apart consecutive numbers. With 16
        // slots, 0x1000 and 0x1010 become 0x100 and 0x101; both lie in stretch 0x10, so they share
        // an offset and land side by side.
        const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(o)) >> 4;
        const std::uint64_t stretch = bits >> m_bits;
        // The product may overflow; unsigned arithmetic wraps, and the mask keeps only the low
        // bits anyway.
        return static_cast<std::size_t>(bits + stretch * 0x9E3779B97F4A7C15ull) & (m_slots.size() - 1);
    }
    // Linear probing that wraps at the table's end; false means the object was already there. A
    // null pointer equals an empty slot and is therefore never added.
    bool Insert(Object* o)
    {
        for (std::size_t i = Slot(o);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == o)
                return false;
            if (m_slots[i] == nullptr) {
                m_slots[i] = o;
                return true;
            }
        }
    }
    void Rehash(std::size_t size)
    {
        m_slots.assign(size, nullptr);
        // Slot uses both the new size and m_bits, so both must be set before anything is put back.
        m_bits = 0;
        while ((std::size_t{1} << m_bits) < size)
            ++m_bits;
        // An object's slot changes with the table size, so all are inserted anew. m_order holds
        // each once, and its order is not affected.
        for (Object* o : m_order)
            Insert(o);
    }

    std::vector<Object*> m_slots; // a power of two in size, at most half full
    unsigned m_bits = 0;          // its base-2 logarithm
    std::vector<Object*> m_order;
};

} // namespace

// CmdSelectCore

std::shared_ptr<const OIV::Array> CmdSelectCore::NoReferences()
{
    // One empty array for all commands without objects. It keeps m_objects from being null, which
    // GetOivArray depends on when it dereferences it.
    static const auto kNone = std::make_shared<const OIV::Array>();
    return kNone;
}

CmdSelectCore::CmdSelectCore(const Object* object, int extend) : m_extend(extend)
{
    // A null object leaves the shared empty array in place; run without extending, such a command
    // just clears the selection.
    if (object != nullptr) {
        OIV::Array one;
        one.push_back(OIV(object));
        m_objects = std::make_shared<const OIV::Array>(std::move(one));
    }
}

CmdSelectCore::CmdSelectCore(const OrdCollection& objects, int extend)
    : m_objects(std::make_shared<const OIV::Array>(ReferencesTo(objects))), m_extend(extend)
{
}

CmdSelectCore::CmdSelectCore(const OIV::Array& objects, int extend)
    : m_objects(std::make_shared<const OIV::Array>(objects)), m_extend(extend)
{
}

CmdSelectCore::CmdSelectCore(OIV::Array&& objects, int extend)
    : m_objects(std::make_shared<const OIV::Array>(std::move(objects))), m_extend(extend)
{
}

void CmdSelectCore::SetOivArray(const OIV::Array& objects)
{
    // Makes a new array instead of changing the present one, which copies of this command may
    // share.
    m_objects = std::make_shared<const OIV::Array>(objects);
}

CmdSelectCore& CmdSelectCore::operator=(const CmdSelectCore& other)
{
    // Shares the array and copies no references. The Command base is not assigned.
    m_objects = other.m_objects;
    m_extend = other.m_extend;
    return *this;
}

// CmdSelect

CmdSelect::CmdSelect(const Object* object, int extend, int propagateUp)
    : CmdSelectCore(object, extend), m_propagateUp(propagateUp)
{
}

CmdSelect::CmdSelect(const OrdCollection& objects, int extend, int propagateUp)
    : CmdSelectCore(objects, extend), m_propagateUp(propagateUp)
{
}

CmdSelect::CmdSelect(const OIV::Array& objects, int extend, int propagateUp)
    : CmdSelectCore(objects, extend), m_propagateUp(propagateUp)
{
}

CmdSelect::CmdSelect(OIV::Array&& objects, int extend, int propagateUp)
    : CmdSelectCore(std::move(objects), extend), m_propagateUp(propagateUp)
{
}

CmdSelect& CmdSelect::operator=(const CmdSelect& other)
{
    CmdSelectCore::operator=(other);
    m_propagateUp = other.m_propagateUp;
    return *this;
}

std::unique_ptr<Command> CmdSelect::Copy() const
{
    return std::make_unique<CmdSelect>(*this);
}

bool CmdSelect::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // Without extending, the old selection goes first and every object found is then selected.
    // When extending it stays, and each object is toggled: with A selected, a list of A and B
    // leaves B selected and A not.
    if (GetExtend() == 0)
        root->UnSelect(true);
    // An object listed twice needs no table to be met once: selecting a selected object and
    // unselecting an unselected one change nothing, and only selecting happens before the
    // unselecting starts.
    std::vector<Object*> toSelect;
    std::vector<Object*> toUnselect;
    toSelect.reserve(GetOivArray().size());
    for (const OIV& reference : GetOivArray()) {
        Object* o = reference.GetObject(*root);
        // A reference that no longer leads to an object is passed over, and the command still
        // succeeds.
        if (o == nullptr)
            continue;
        if (GetExtend() != 0 && o->IsSelected())
            toUnselect.push_back(o);
        else
            toSelect.push_back(o);
    }
    for (Object* o : toSelect)
        o->Select(true);
    // Runs after the selecting, so where both reach the same object the unselecting has the last
    // word.
    for (Object* o : toUnselect)
        o->UnSelect(true);
    // Must come last, since it judges containers by the final state of their children.
    if (m_propagateUp != 0)
        root->SelectIfChildrenSelected();
    return true;
}

std::unique_ptr<CmdSelect> CmdSelect::CreateSelectParent(const ChemDoc* doc, int extend)
{
    OrdCollection selection;
    // Without a document the result is an empty command, not a null pointer.
    if (doc != nullptr && doc->GetTreeRoot() != nullptr)
        doc->GetTreeRoot()->GetSelectionSet(selection, TreeRoot::AllObjects);
    for (int i = 0; i < selection.GetSize(); ++i) {
        // Siblings put the same parent in several places, which Do copes with. An object without a
        // parent stays in the list itself, whereas the overload below leaves it out.
        if (Object* parent = selection.GetAt(i)->GetParent())
            selection.SetAt(i, parent);
    }
    return std::make_unique<CmdSelect>(selection, extend, 0);
}

std::unique_ptr<CmdSelect> CmdSelect::CreateSelectParent(const ChemDoc* doc, const OIV::Array& objects, int extend)
{
    // Gathers the parents in the order first met, so a molecule whose thousand atoms are all
    // referenced is added once.
    UniqueObjects parents;
    if (doc != nullptr && doc->GetTreeRoot() != nullptr) {
        for (const OIV& reference : objects) {
            Object* o = reference.GetObject(*doc->GetTreeRoot());
            if (o != nullptr && o->GetParent() != nullptr)
                parents.Add(o->GetParent());
        }
    }
    OrdCollection collection;
    for (Object* o : parents.Items())
        collection.Add(o);
    return std::make_unique<CmdSelect>(collection, extend, 0);
}

std::unique_ptr<CmdSelect> CmdSelect::CreateInvertSelection(const ChemDoc* doc)
{
    OrdCollection candidates;
    if (doc != nullptr && doc->GetTreeRoot() != nullptr) {
        const Halcyne::ClassTypeArray types{Halcyne::Atom::classType, Halcyne::Bond::classType};
        doc->GetTreeRoot()->GetUnselectedSet(candidates, types, TreeRoot::AllObjects);
    }
    // A container is selected together with its descendants, so one that still holds a selected
    // object has to be dropped, or the selected part would be selected again instead of inverted.
    const Halcyne::FilterSelection selected(false, Halcyne::Filter::Include);
    // From the end, because removing an entry shifts those after it: taking out index 3 moves 4 to
    // 3, which has been examined already.
    for (int i = candidates.GetSize() - 1; i >= 0; --i) {
        const Object* o = candidates.GetAt(i);
        if (o->GetNumChildren() > 0 && Halcyne::DescendentIterator(o, selected, false).GetNext() != nullptr)
            candidates.RemoveAt(i);
    }
    // Extend is 0, so Do clears the old selection before selecting the candidates. They are fixed
    // here, from the selection as it is when the command is made.
    return std::make_unique<CmdSelect>(candidates, 0, 0);
}

// CmdSelectAll and CmdUnSelectAll

std::unique_ptr<CmdSelectAll> CmdSelectAll::Create(const char*)
{
    return std::make_unique<CmdSelectAll>();
}

std::unique_ptr<Command> CmdSelectAll::Copy() const
{
    return std::make_unique<CmdSelectAll>(*this);
}

bool CmdSelectAll::Do(ChemDoc* doc)
{
    if (doc == nullptr || doc->GetTreeRoot() == nullptr)
        return false;
    OIV::Array all;
    // The root stands for everything below it. The reference is made anew on each run from the
    // document given, so the command needs no object when it is created.
    all.push_back(OIV(doc->GetTreeRoot()));
    SetOivArray(all);
    return CmdSelect::Do(doc);
}

std::unique_ptr<CmdUnSelectAll> CmdUnSelectAll::Create(const char*)
{
    return std::make_unique<CmdUnSelectAll>();
}

std::unique_ptr<Command> CmdUnSelectAll::Copy() const
{
    return std::make_unique<CmdUnSelectAll>(*this);
}

bool CmdUnSelectAll::Do(ChemDoc* doc)
{
    // With an empty list and extend at 0, the clearing at the start of CmdSelect::Do is the whole
    // effect.
    SetOivArray(OIV::Array{});
    return CmdSelect::Do(doc);
}

// CmdToggleSelect

CmdToggleSelect::CmdToggleSelect(const Object* object)
{
    if (object != nullptr) {
        m_object = std::make_unique<OIV>(object);
        // The direction is settled now, not when the command runs, so running it again repeats the
        // same result instead of toggling back.
        m_unselect = object->IsSelected();
    }
}

CmdToggleSelect::CmdToggleSelect(const Object* object, bool select) : m_unselect(!select)
{
    if (object != nullptr)
        m_object = std::make_unique<OIV>(object);
}

// Written out because a unique_ptr member cannot be copied by default; each copy gets its own
// reference, or none if the other has none.
CmdToggleSelect::CmdToggleSelect(const CmdToggleSelect& other) : Command(other), m_unselect(other.m_unselect)
{
    if (other.m_object != nullptr)
        m_object = std::make_unique<OIV>(*other.m_object);
}

std::unique_ptr<Command> CmdToggleSelect::Copy() const
{
    return std::make_unique<CmdToggleSelect>(*this);
}

bool CmdToggleSelect::IsSuitable(const ChemDoc* doc) const
{
    return doc != nullptr && doc->GetTreeRoot() != nullptr && doc->GetTreeRoot()->GetNumChildren() > 0;
}

bool CmdToggleSelect::Do(ChemDoc* doc)
{
    TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // No object means clear the selection, and that counts as success.
    if (m_object == nullptr) {
        root->UnSelect(true);
        return true;
    }
    // Looked up before the selection is cleared, so a reference that leads nowhere returns false
    // and leaves the selection as it was.
    Object* o = m_object->GetObject(*root);
    if (o == nullptr)
        return false;
    root->UnSelect(true);
    if (m_unselect)
        o->UnSelect(true);
    else
        o->Select(true);
    return true;
}
