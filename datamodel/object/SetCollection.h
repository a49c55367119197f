// SetCollection: a set of distinct objects with set algebra, walked in insertion order; with
// validation on it watches its members and drops each one that is deleted.
#pragma once

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/MemberTable.h"

namespace Halcyne {

class Event;
class OrdCollection;

class SetCollection : public BaseCollection {
    HALCYNE_DECLARE_CLASS(SetCollection)

public:
    explicit SetCollection(int expectedSize = 47, int blockSize = 50);
    SetCollection(const Iterator& it, int expectedSize = 47, int blockSize = 50);
    explicit SetCollection(const OrdCollection& ord);
    SetCollection(const SetCollection& other);
    ~SetCollection() override;
    SetCollection& operator=(const SetCollection& other);
    SetCollection& operator=(const OrdCollection& ord);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    using BaseCollection::Copy;
    bool Copy(BaseCollection& target) const override;
    // Re-dimensions an empty set to exactly size buckets; a non-empty set is left alone.
    void SetSize(int size, int growBy) override;
    // Room for that many members in all, for a caller that knows how many it will add.
    void Reserve(int members);
    bool IsEmpty() const override { return GetSize() == 0; }
    using BaseCollection::Add;
    // False for null and for a member.
    bool Add(const Object* o) override;
    // For a caller that adds many objects known to be distinct and no members yet (the nodes
    // of one walk): each is watched as Add does and appended without a look-up, and the set
    // finds them once FinishAppending has indexed them all. Nothing else may use the set in
    // between.
    void AppendNew(const Object* o);
    void FinishAppending();
    int GetNumItems() const override { return GetSize(); }
    int GetSize() const override;
    void RemoveAll() override;
    using BaseCollection::ApplyFilter;
    void ApplyFilter(const Filter& filter, FilterMode mode) override;
    bool Enumerate(Enumerator& e) const override;
    Position GetStartPosition() const override;
    Object* GetNext(Position& position) const override;

    // Whether every member of other is a member of this set (other is a subset of this one).
    virtual bool IsSubset(const SetCollection& other) const;
    virtual bool IsMember(const Object* o) const;
    virtual bool Remove(const Object* o);
    virtual Object* GetFirstItem() const;
    // Removes the member that is this node; also while the node is being destroyed, when it is
    // no longer an Object.
    void ForgetNode(TreeNode* node);

    void SetValidate(bool on);
    bool GetValidate() const { return m_validate != 0; }
    // Forgets members that no longer exist (deleted while notification was off). Validating
    // sets do this themselves before they touch their members; holders that watch members on
    // their own call it.
    void DropDeletedMembers() const;

    // The bucket count chosen for the expected size (the table itself grows as needed).
    int GetHashTableSize() const { return m_buckets; }
    int GetBlockSize() const { return m_blockSize; }
    static int FindBestHashSize(int expectedSize);

    SetCollection& operator&=(const SetCollection& other);
    SetCollection& operator|=(const SetCollection& other);
    SetCollection& operator^=(const SetCollection& other);
    SetCollection& operator-=(const SetCollection& other);
    friend SetCollection operator&(const SetCollection& a, const SetCollection& b);
    friend SetCollection operator|(const SetCollection& a, const SetCollection& b);
    friend SetCollection operator^(const SetCollection& a, const SetCollection& b);
    friend SetCollection operator-(const SetCollection& a, const SetCollection& b);
    friend bool operator==(const SetCollection& a, const SetCollection& b);
    friend bool operator!=(const SetCollection& a, const SetCollection& b) { return !(a == b); }

protected:
    SetCollection(Object* parent, int expectedSize, int blockSize);

    // Applies the action to every member that still exists, dropping the others (members of a
    // validating set can be deleted unseen while notification is off).
    template <typename Action>
    void ForEachLiveMember(Action action);

private:
    static const PropertyList<SetCollection> kProperties;

    static void MemberDeleted(Event& e);
    void Watch(const Object* o);
    void Unwatch(const Object* o);
    // Whether the member is still the object its stored OID names.
    bool IsLive(const MemberTable::Entry& entry) const;
    void DropDeadMembers() const
    {
        if (m_validate)
            DropDeletedMembers();
    }
    void RefreshValues();
    // After a load: the stored values become the members' OIDs, and validating sets start
    // watching.
    void WatchLoadedMembers();

    mutable MemberTable m_members;
    uint8_t m_validate = 0;
    int m_buckets;
    int m_blockSize;
};

template <typename Action>
void SetCollection::ForEachLiveMember(Action action)
{
    DropDeadMembers();
    m_members.ForEach([&action](const MemberTable::Entry& entry) { action(const_cast<Object*>(entry.key)); });
}

} // namespace Halcyne
