// OrdCollection: an indexable array of object pointers: copies, persistence, filtering, walks
// and the nearest common ancestor of its members.
#include "datamodel/object/OrdCollection.h"

#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/Iterator.h"
#include "datamodel/object/PropertyList.h"
#include "datamodel/object/SetCollection.h"

#include <memory>

namespace Halcyne {

// Registered directly below Object: BaseCollection is not among its registered ancestors.
HALCYNE_IMPLEMENT_CLASS(OrdCollection, Object)

OrdCollection::OrdCollection(int size, int) : m_slots(static_cast<std::size_t>(std::max(size, 0)), nullptr) {}

OrdCollection::OrdCollection(const Iterator& it, int size, int growBy) : OrdCollection(size, growBy)
{
    // The walk runs on a copy because GetNext moves an iterator on, and the caller's is const and
    // must keep its place. The first null from GetNext ends the loop.
    const std::unique_ptr<Iterator> copy = it.Copy();
    while (Object* o = copy->GetNext())
        m_slots.push_back(o);
}

OrdCollection::OrdCollection(const OrdCollection& other) : BaseCollection(other), m_slots(other.m_slots) {}

OrdCollection::OrdCollection(const SetCollection& set)
{
    *this = set;
}

OrdCollection::~OrdCollection() = default;

OrdCollection& OrdCollection::operator=(const OrdCollection& other)
{
    if (this != &other) {
        AssignAttributes(other);
        m_slots = other.m_slots;
    }
    return *this;
}

// Only the members are taken over: unlike assignment from another OrdCollection, this does not
// call AssignAttributes, so the collection's own attributes stay as they were.
OrdCollection& OrdCollection::operator=(const SetCollection& set)
{
    m_slots.clear();
    m_slots.reserve(static_cast<std::size_t>(set.GetSize()));
    for (Position p = set.GetStartPosition(); p != 0;)
        m_slots.push_back(set.GetNext(p));
    return *this;
}

std::unique_ptr<Base> OrdCollection::ShallowCopy() const
{
    return std::unique_ptr<Base>(new OrdCollection(*this));
}

void OrdCollection::DeepenShallowCopy()
{
    BaseCollection::DeepenShallowCopy();
    // One pass: keep the counterparts of the members inside the copied subtree, in order.
    std::size_t kept = 0;
    for (Object* member : m_slots) {
        // Compacting in place works because kept never passes the slot being read. A member
        // without a counterpart leaves no gap, so later indices shift: [a, x, b] with no
        // counterpart for x becomes [a', b'].
        if (Object* counterpart = CopiedMember(member))
            m_slots[kept++] = counterpart;
    }
    m_slots.resize(kept);
}

const PropertyList<OrdCollection> OrdCollection::kProperties{NameMatch::Exact, {
    prop::Array("OrdCollection Array", [](const OrdCollection& c) -> const auto& { return c.m_slots; },
          [](Object* o) { return PropertyStorageObject(o); },
          [](OrdCollection& c, PropertyArchive& archive) {
              // A reference to anything but an Object is not a member.
              const int index = archive.GetArrayIndex();
              Base* member = archive.GetObjectValue();
              // The index comes from the archive, so it is checked against the present size before
              // the write. IsA has to pass before the static_cast, since the archive hands back a
              // plain Base.
              if (index >= 0 && index < c.GetSize() && member != nullptr && member->IsA(Object::classType))
                  c.m_slots[static_cast<std::size_t>(index)] = static_cast<Object*>(member);
          },
          [](OrdCollection& c, PropertyArchive& archive) {
              // Emptying first keeps pointers of the former contents from surviving in slots whose
              // element is rejected above.
              c.m_slots.assign(0, nullptr);
              archive.ChangeArraySize(c.m_slots);
          }),
}};

void OrdCollection::GetSetObjectProperties(PropertyArchive& archive)
{
    kProperties.Visit(*this, archive, [&] { Object::GetSetObjectProperties(archive); });
}

void OrdCollection::Serialize(CArchive& ar)
{
    // Loading must read in the order of storing: Object's data, the count, then the references.
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_slots.size()));
        SerializeObjects(ar, m_slots.data(), GetSize());
        return;
    }
    const uint32_t count = ar.ReadCount();
    // Every object reference takes at least two bytes.
    ar.RequireBytes(uint64_t(count) * 2);
    // References are read into a local array, so m_slots keeps its old contents until the whole
    // read has returned.
    std::vector<Object*> slots(count, nullptr);
    SerializeObjects(ar, slots.data(), static_cast<int>(slots.size()));
    m_slots = std::move(slots);
}

bool OrdCollection::Copy(BaseCollection& target) const
{
    const std::vector<Object*> slots = m_slots; // the target may be this collection
    target.RemoveAll();
    for (Object* o : slots)
        target.Add(o);
    return true;
}

void OrdCollection::SetSize(int size, int)
{
    // A negative size counts as zero. Shrinking drops slots from the end, and the growth argument
    // is ignored.
    m_slots.resize(static_cast<std::size_t>(std::max(size, 0)), nullptr);
}

bool OrdCollection::Add(const Object* o)
{
    m_slots.push_back(const_cast<Object*>(o));
    return true;
}

void OrdCollection::RemoveAll()
{
    // Swapping with an empty vector gives the memory back as well; clear() would keep the
    // capacity.
    std::vector<Object*>().swap(m_slots);
}

void OrdCollection::ApplyFilter(const Filter& filter, FilterMode mode)
{
    std::size_t kept = 0;
    for (Object* o : m_slots) {
        // RemoveMatching drops the objects the filter accepts, the other mode those it rejects.
        // With [a, null, b] and a filter accepting only a, the first leaves [null, b] and the
        // second [a, null].
        const bool remove = o != nullptr && (filter(o) == (mode == RemoveMatching));
        if (!remove)
            m_slots[kept++] = o;
    }
    m_slots.resize(kept);
}

bool OrdCollection::Enumerate(Enumerator& e) const
{
    // A refused Initialize returns without Finalize; after a successful one, Finalize also follows
    // an early stop. An empty collection gives true.
    if (!e.Initialize())
        return false;
    bool result = true;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        result = e.Enumerate(m_slots[i], static_cast<int>(i));
        if (!result)
            break;
    }
    e.Finalize();
    return result;
}

Object* OrdCollection::GetNext(Position& position) const
{
    // A position is the slot index plus one, leaving 0 to mean the end: three slots give 1, 2, 3,
    // then 0. Callers must test the position, not the returned object, because a null slot also
    // returns null.
    if (position == 0 || position > m_slots.size()) {
        position = 0;
        return nullptr;
    }
    Object* o = m_slots[position - 1];
    position = position < m_slots.size() ? position + 1 : 0;
    return o;
}

int OrdCollection::GetNumItems(const Filter& filter) const
{
    int n = 0;
    // Null slots reach the filter too, while the overload by type skips them.
    for (Object* o : m_slots)
        n += filter(o) ? 1 : 0;
    return n;
}

int OrdCollection::GetNumItems(unsigned type) const
{
    int n = 0;
    for (Object* o : m_slots)
        n += (o != nullptr && o->IsA(type)) ? 1 : 0;
    return n;
}

Object* OrdCollection::GetAt(int index) const
{
    return m_slots.empty() ? nullptr : m_slots[static_cast<std::size_t>(index)];
}

void OrdCollection::InsertAt(int index, Object* o)
{
    const auto i = static_cast<std::size_t>(index);
    // An index equal to the size appends. With three slots, index 5 makes six, with slots 3 and 4
    // null.
    if (i >= m_slots.size()) {
        m_slots.resize(i + 1, nullptr);
        m_slots[i] = o;
    } else {
        m_slots.insert(m_slots.begin() + index, o);
    }
}

void OrdCollection::SetAt(int index, Object* o)
{
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_slots.size())
        m_slots.resize(i + 1, nullptr);
    m_slots[i] = o;
}

void OrdCollection::RemoveAt(int index, int count)
{
    // The caller must keep index and index + count within the array; later slots move down by
    // count.
    m_slots.erase(m_slots.begin() + index, m_slots.begin() + index + count);
}

Object* OrdCollection::FindCommonAncestor() const
{
    if (m_slots.empty())
        return nullptr;
    Object* answer = m_slots[0];
    // The answer so far is folded with each next member, so it can only stay or move up the tree.
    // Once it is null, no later member can change it and the walk stops.
    for (std::size_t i = 1; i < m_slots.size() && answer != nullptr; ++i) {
        Object* o = m_slots[i];
        if (o != answer)
            answer = answer->FindCommonAncestor(o);
    }
    return answer;
}

} // namespace Halcyne
