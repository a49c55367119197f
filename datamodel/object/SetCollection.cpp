// SetCollection: membership, set algebra, deletion watch and copying.
#include "datamodel/object/SetCollection.h"

#include "core/Prefetch.h"
#include "datamodel/object/CompressionInteger.h"
#include "datamodel/object/Enumerator.h"
#include "datamodel/object/Filter.h"
#include "datamodel/object/Iterator.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/PropertyList.h"

#include <iterator>
#include <memory>
#include <vector>

namespace Halcyne {

// Keeps distinct objects in a member table that pairs each object's address with the OID it had
// when entered. With validation on, the set registers a deletion event on each member, and the
// event handler takes a destroyed node out again. Deletions that raised no event are caught by
// looking the stored OID up, so most queries first drop members that fail this test. Even const
// queries may therefore shrink the table. Assignment, filtering and copying rebuild the set
// through RemoveAll and Add, which keeps registrations and table in step.
HALCYNE_IMPLEMENT_CLASS(SetCollection, BaseCollection)

namespace {

// Must stay in ascending order, because FindBestHashSize takes the first size that is large
// enough.
const int kHashSizes[] = {17, 47, 107, 227, 337, 479, 757, 1049, 2011, 3001, 4649, 7507, 10007, 25111};

// Watch, Unwatch and ForgetNode all pass this same code, so that a registration can be matched
// when it is given up.
constexpr unsigned short kNodeDeleted = 4;

} // namespace

// Rounds up to the next listed size: 47 gives 47, 48 gives 107. Above the last entry the request
// is used as it is, so 30000 gives 30000; zero or a negative number gives 17.
int SetCollection::FindBestHashSize(int expectedSize)
{
    for (int size : kHashSizes) {
        if (expectedSize <= size)
            return size;
    }
    return expectedSize;
}

SetCollection::SetCollection(int expectedSize, int blockSize)
    : m_buckets(FindBestHashSize(expectedSize)), m_blockSize(blockSize)
{
}

SetCollection::SetCollection(Object* parent, int expectedSize, int blockSize)
    : BaseCollection(parent), m_buckets(FindBestHashSize(expectedSize)), m_blockSize(blockSize)
{
}

SetCollection::SetCollection(const Iterator& it, int expectedSize, int blockSize)
    : SetCollection(expectedSize, blockSize)
{
    BaseCollection::Add(it);
}

SetCollection::SetCollection(const OrdCollection& ord) : m_buckets(17), m_blockSize(50)
{
    for (int i = 0; i < ord.GetSize(); ++i)
        Add(ord[i]);
}

// The validation flag is copied before any member is added, so Add registers this set's own watch
// on each one; the source's registrations name the source only. Bucket and block sizes start at 17
// and 50 and are not taken from the source.
SetCollection::SetCollection(const SetCollection& other)
    : BaseCollection(other), m_validate(other.m_validate), m_buckets(17), m_blockSize(50)
{
    // Add reads each object's OID, so dead members of a validating source have to go first.
    other.DropDeadMembers();
    m_members.Reserve(other.m_members.Size());
    other.m_members.ForEach([this](const MemberTable::Entry& entry) { Add(entry.key); });
}

SetCollection::~SetCollection()
{
    // Gives up the registrations, which carry this set's address; a later deletion event would
    // otherwise reach a destroyed set.
    SetValidate(false);
}

SetCollection& SetCollection::operator=(const SetCollection& other)
{
    // Needed for more than speed: RemoveAll would empty the source before the union below could
    // read it.
    if (this == &other)
        return *this;
    AssignAttributes(other);
    RemoveAll();
    return *this |= other;
}

SetCollection& SetCollection::operator=(const OrdCollection& ord)
{
    RemoveAll();
    for (int i = 0; i < ord.GetSize(); ++i)
        Add(ord[i]);
    return *this;
}

std::unique_ptr<Base> SetCollection::ShallowCopy() const
{
    return std::unique_ptr<Base>(new SetCollection(*this));
}

// Swaps each member for its counterpart in the copied structure, in the same order. Members
// without a counterpart are left out, so the set can become smaller.
void SetCollection::DeepenShallowCopy()
{
    BaseCollection::DeepenShallowCopy();
    // The former members are held aside because RemoveAll clears the table they would be read
    // from; it also ends this set's watches on the originals.
    const OrdCollection former(*this);
    RemoveAll();
    m_members.Reserve(static_cast<std::size_t>(former.GetSize()));
    for (int i = 0; i < former.GetSize(); ++i) {
        if (Object* counterpart = CopiedMember(former[i]))
            Add(counterpart);
    }
}

// Persistence

const PropertyList<SetCollection> SetCollection::kProperties{NameMatch::Exact, {
    prop::Custom(
        "SetCollection Map",
        [](SetCollection& c, PropertyArchive& archive, const std::string& cls, const std::string& name) {
            archive.WritePropertyName(cls, name, true);
            CompressionInteger::Write(static_cast<int32_t>(c.m_members.Size()), archive.GetArchive());
            c.m_members.ForEach([&](const MemberTable::Entry& entry) {
                StoreProperty(archive, cls, name, PropertyStorageObject(const_cast<Object*>(entry.key)));
            });
        },
        [](SetCollection& c, PropertyArchive& archive) {
            // Members enter directly; they are watched once the whole record is read.
            Base* member = archive.GetObjectValue();
            // The OID entered here is provisional: WatchLoadedMembers reads them all again at the
            // end of the object.
            if (member != nullptr && member->IsA(Object::classType))
                c.m_members.Insert(static_cast<Object*>(member), member->GetOID());
        },
        true),
}};

// When storing, deleted members are dropped before the first property goes out, so the written
// count and the objects after it agree and no dead pointer is followed. This happens whether or
// not the set validates.
void SetCollection::GetSetObjectProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType method = archive.GetMethodType();
    if (method == PropertyArchive::BeginObject && archive.IsStoring())
        DropDeletedMembers();
    kProperties.Visit(*this, archive, [&] { BaseCollection::GetSetObjectProperties(archive); });
    if (method == PropertyArchive::EndObject && archive.IsLoading())
        WatchLoadedMembers();
}

// Both load paths end here. Refreshing comes first, since a value read from an archive need not be
// the member's present OID and IsLive would then take the member for a deleted one.
void SetCollection::WatchLoadedMembers()
{
    RefreshValues();
    if (m_validate)
        m_members.ForEach([this](const MemberTable::Entry& entry) { Watch(entry.key); });
}

void SetCollection::Serialize(CArchive& ar)
{
    if (ar.IsStoring() && m_validate)
        DropDeletedMembers();
    Object::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(m_members.Size()));
        m_members.ForEach([&ar](const MemberTable::Entry& entry) {
            Object* member = const_cast<Object*>(entry.key);
            SerializeObjects(ar, &member, 1);
            ar << entry.value;
        });
        return;
    }
    const uint32_t count = ar.ReadCount();
    // The product is formed in 64 bits so that a huge count cannot wrap: 2147483648 times 6 would
    // be 0 in 32 bits and pass the check.
    ar.RequireBytes(uint64_t(count) * 6);
    for (uint32_t i = 0; i < count; ++i) {
        Object* member = nullptr;
        SerializeObjects(ar, &member, 1);
        uint32_t value = 0;
        ar >> value;
        if (member != nullptr)
            m_members.Insert(member, value);
    }
    WatchLoadedMembers();
}

// Liveness

bool SetCollection::IsLive(const MemberTable::Entry& entry) const
{
    // Compares addresses only and never follows the member pointer, so it can be asked about an
    // object already destroyed. A new object at an old address fails too, because the stored OID
    // does not lead to it.
    return Base::GetObject(entry.value) == static_cast<const Base*>(entry.key);
}

// Erases during the walk, so it relies on the table's ForEach allowing the current entry to be
// removed. Nothing is unregistered, since the watched object no longer exists.
void SetCollection::DropDeletedMembers() const
{
    m_members.ForEach([this](const MemberTable::Entry& entry) {
        if (!IsLive(entry))
            m_members.Erase(entry.key);
    });
}

// Reads the OID through every member pointer, so all members must be alive.
void SetCollection::RefreshValues()
{
    m_members.ForEachValue([](const Object* key, uint32_t& value) { value = key->GetOID(); });
}

// Deletion watch

void SetCollection::Watch(const Object* o)
{
    const_cast<Object*>(o)->RegisterEvent(TreeNode::classType, kNodeDeleted, &SetCollection::MemberDeleted, false,
                                          this, nullptr);
}

void SetCollection::Unwatch(const Object* o)
{
    const_cast<Object*>(o)->UnregisterEvent(TreeNode::classType, kNodeDeleted, &SetCollection::MemberDeleted, false,
                                            this, nullptr);
}

void SetCollection::MemberDeleted(Event& e)
{
    auto* set = static_cast<SetCollection*>(e.GetData());
    TreeNode* deleted = e.GetTreeNode(true);
    if (set != nullptr && deleted != nullptr)
        set->ForgetNode(deleted);
}

// Looks the node up by bare address and unregisters through the TreeNode pointer. Unwatch is no
// substitute here, because it works on an Object, and a node in destruction may have ceased to be
// one.
void SetCollection::ForgetNode(TreeNode* node)
{
    const Object* member = m_members.FindAddress(node);
    if (member == nullptr)
        return;
    if (m_validate)
        node->UnregisterEvent(TreeNode::classType, kNodeDeleted, &SetCollection::MemberDeleted, false, this, nullptr);
    m_members.Erase(member);
}

// Turning validation on requires that all present members still exist, as their OIDs are read
// anew. Turning it off drops the dead first, because Unwatch calls into each member.
void SetCollection::SetValidate(bool on)
{
    if (on == (m_validate != 0))
        return;
    if (on) {
        m_validate = 1;
        RefreshValues();
        m_members.ForEach([this](const MemberTable::Entry& entry) { Watch(entry.key); });
    } else {
        DropDeadMembers();
        // A group of a protein's atoms gives up a registration on each, all of them live now:
        // ask for the members' nodes sixteen ahead and for their registrations eight ahead, or
        // each waits on memory.
        std::size_t seen = 0;
        // A ring of the last eight objects announced. On call 8, counted from 0, slot 0 still
        // holds the object of call 0, whose registrations are then asked for; the first eight
        // calls find null slots.
        const Object* recent[8] = {};
        m_members.ForEachAhead<16>(
            [&](const Object* ahead) {
                PrefetchLines<2>(ahead);
                if (const Object* asked = recent[seen % 8])
                    asked->PrefetchRegistrations();
                recent[seen++ % 8] = ahead;
            },
            [this](const MemberTable::Entry& entry) { Unwatch(entry.key); });
        m_validate = 0;
    }
}

// Membership

bool SetCollection::Add(const Object* o)
{
    if (o == nullptr)
        return false;
    // Suppose an address is stored with OID 41, its object died unseen and a new one with OID 57
    // now lives there. The lookup of 41 does not give the new object, so the old entry is erased
    // and the object is watched and entered under 57. Without validation the address alone
    // decides.
    if (const uint32_t* stored = m_members.Find(o)) {
        // A validating set may still hold a deleted object at the same address.
        if (!m_validate || IsLive({o, *stored}))
            return false;
        m_members.Erase(o);
    }
    if (m_validate)
        Watch(o);
    m_members.Insert(o, o->GetOID());
    return true;
}

// Nothing here checks for duplicates; distinctness is the caller's duty. Null is skipped.
void SetCollection::AppendNew(const Object* o)
{
    if (o == nullptr)
        return;
    if (m_validate)
        Watch(o);
    m_members.AppendUnindexed(o, o->GetOID());
}

void SetCollection::FinishAppending()
{
    m_members.Reindex();
}

bool SetCollection::IsMember(const Object* o) const
{
    const uint32_t* stored = m_members.Find(o);
    if (stored == nullptr)
        return false;
    if (m_validate && !IsLive({o, *stored})) {
        m_members.Erase(o);
        return false;
    }
    return true;
}

// Answers true only if a current member was taken out. A stale entry is erased too but answers
// false, and is not unregistered because whatever is at that address now was never watched through
// it.
bool SetCollection::Remove(const Object* o)
{
    const uint32_t* stored = m_members.Find(o);
    if (stored == nullptr)
        return false;
    if (m_validate) {
        // Asked before the erase, since the stored value lies in the table.
        const bool live = IsLive({o, *stored});
        m_members.Erase(o);
        if (!live)
            return false;
        Unwatch(o);
        return true;
    }
    m_members.Erase(o);
    return true;
}

void SetCollection::RemoveAll()
{
    if (m_validate) {
        DropDeadMembers();
        m_members.ForEach([this](const MemberTable::Entry& entry) { Unwatch(entry.key); });
    }
    m_members.Clear();
}

int SetCollection::GetSize() const
{
    DropDeadMembers();
    return static_cast<int>(m_members.Size());
}

void SetCollection::SetSize(int size, int)
{
    if (m_members.Empty())
        m_buckets = size;
}

void SetCollection::Reserve(int members)
{
    if (members > 0)
        m_members.Reserve(static_cast<std::size_t>(members));
}

Object* SetCollection::GetFirstItem() const
{
    DropDeadMembers();
    Position p = m_members.First();
    MemberTable::Entry entry{};
    return m_members.Next(p, entry) ? const_cast<Object*>(entry.key) : nullptr;
}

bool SetCollection::Copy(BaseCollection& target) const
{
    const OrdCollection members(*this); // the target may be this set
    target.RemoveAll();
    for (int i = 0; i < members.GetSize(); ++i)
        target.Add(members[i]);
    return true;
}

// Walking

Position SetCollection::GetStartPosition() const
{
    DropDeadMembers();
    return m_members.First();
}

// Passes over members that died after the walk began. It can thus answer null even though the
// position was not yet 0, and callers must allow for that.
Object* SetCollection::GetNext(Position& position) const
{
    MemberTable::Entry entry{};
    while (m_members.Next(position, entry)) {
        if (!m_validate || IsLive(entry))
            return const_cast<Object*>(entry.key);
    }
    return nullptr;
}

// An enumerator that refuses to initialize gets no Finalize call; one that stops early does. An
// empty set answers true.
bool SetCollection::Enumerate(Enumerator& e) const
{
    if (!e.Initialize())
        return false;
    bool result = true;
    int index = 0;
    for (Position p = GetStartPosition(); p != 0;) {
        Object* o = GetNext(p);
        if (o == nullptr)
            break;
        result = e.Enumerate(o, index++);
        if (!result)
            break;
    }
    e.Finalize();
    return result;
}

void SetCollection::ApplyFilter(const Filter& filter, FilterMode mode)
{
    // A snapshot, so the filter runs over a stable list while this set is emptied and refilled.
    // Kept members retain their order but are unregistered and registered again if the set
    // validates.
    const OrdCollection former(*this);
    RemoveAll();
    for (int i = 0; i < former.GetSize(); ++i) {
        Object* o = former[i];
        if (filter(o) == (mode == KeepMatching))
            Add(o);
    }
}

// Set algebra

bool SetCollection::IsSubset(const SetCollection& other) const
{
    for (Position p = other.GetStartPosition(); p != 0;) {
        Object* o = other.GetNext(p);
        if (o != nullptr && !IsMember(o))
            return false;
    }
    return true;
}

SetCollection& SetCollection::operator&=(const SetCollection& other)
{
    // Removal waits until the walk is over, because erasing would change the table under the
    // position.
    std::vector<Object*> drop;
    for (Position p = GetStartPosition(); p != 0;) {
        Object* o = GetNext(p);
        if (o != nullptr && !other.IsMember(o))
            drop.push_back(o);
    }
    for (Object* o : drop)
        Remove(o);
    return *this;
}

SetCollection& SetCollection::operator|=(const SetCollection& other)
{
    if (this == &other)
        return *this;
    for (Position p = other.GetStartPosition(); p != 0;)
        Add(other.GetNext(p));
    return *this;
}

SetCollection& SetCollection::operator^=(const SetCollection& other)
{
    // Combining a set with itself leaves nothing, and the loop below would alter the table it is
    // walking.
    if (this == &other) {
        RemoveAll();
        return *this;
    }
    for (Position p = other.GetStartPosition(); p != 0;) {
        Object* o = other.GetNext(p);
        // Shared members go and the rest come in: {1,2,3} with {2,3,4} loses 2 and 3 and gains 4,
        // giving {1,4}.
        if (!Remove(o))
            Add(o);
    }
    return *this;
}

SetCollection& SetCollection::operator-=(const SetCollection& other)
{
    if (this == &other) {
        RemoveAll();
        return *this;
    }
    for (Position p = other.GetStartPosition(); p != 0;)
        Remove(other.GetNext(p));
    return *this;
}

SetCollection operator&(const SetCollection& a, const SetCollection& b)
{
    SetCollection result(17, 50);
    for (Position p = a.GetStartPosition(); p != 0;) {
        Object* o = a.GetNext(p);
        if (b.IsMember(o))
            result.Add(o);
    }
    return result;
}

// Starts from a copy of the left set and so takes over its validation flag, unlike the other three
// operators, whose results begin as plain sets.
SetCollection operator|(const SetCollection& a, const SetCollection& b)
{
    SetCollection result(a);
    result |= b;
    return result;
}

SetCollection operator^(const SetCollection& a, const SetCollection& b)
{
    SetCollection result(17, 50);
    for (Position p = a.GetStartPosition(); p != 0;) {
        Object* o = a.GetNext(p);
        if (!b.IsMember(o))
            result.Add(o);
    }
    for (Position p = b.GetStartPosition(); p != 0;) {
        Object* o = b.GetNext(p);
        if (!a.IsMember(o))
            result.Add(o);
    }
    return result;
}

SetCollection operator-(const SetCollection& a, const SetCollection& b)
{
    SetCollection result(17, 50);
    for (Position p = a.GetStartPosition(); p != 0;) {
        Object* o = a.GetNext(p);
        if (!b.IsMember(o))
            result.Add(o);
    }
    return result;
}

bool operator==(const SetCollection& a, const SetCollection& b)
{
    // Members are distinct, so equal sizes plus one-way containment prove equality; insertion
    // order plays no part. {1,2} and {1,3} agree in size but fail because 3 is missing from the
    // first.
    return a.GetSize() == b.GetSize() && a.IsSubset(b);
}

} // namespace Halcyne
