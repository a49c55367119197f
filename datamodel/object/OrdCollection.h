// OrdCollection: an ordered, indexable array of object pointers; duplicates and null slots are
// allowed.
#pragma once

#include "datamodel/object/BaseCollection.h"

#include <vector>

namespace Halcyne {

class SetCollection;

class OrdCollection : public BaseCollection {
    HALCYNE_DECLARE_CLASS(OrdCollection)

public:
    // size null slots; growBy -1 keeps the default growth.
    explicit OrdCollection(int size = 0, int growBy = -1);
    // size null slots followed by every object that a copy of the iterator yields.
    OrdCollection(const Iterator& it, int size = 0, int growBy = -1);
    OrdCollection(const OrdCollection& other);
    explicit OrdCollection(const SetCollection& set);
    ~OrdCollection() override;
    OrdCollection& operator=(const OrdCollection& other);
    // The set's members in its walking order.
    OrdCollection& operator=(const SetCollection& set);

    void Serialize(CArchive& ar) override;
    std::unique_ptr<Base> ShallowCopy() const override;
    void DeepenShallowCopy() override;
    void GetSetObjectProperties(PropertyArchive& archive) override;

    using BaseCollection::Copy;
    bool Copy(BaseCollection& target) const override;
    void SetSize(int size, int growBy) override;
    bool IsEmpty() const override { return m_slots.empty(); }
    using BaseCollection::Add;
    bool Add(const Object* o) override;
    int GetNumItems() const override { return GetSize(); }
    int GetSize() const override { return static_cast<int>(m_slots.size()); }
    void RemoveAll() override;
    using BaseCollection::ApplyFilter;
    // Keeps null slots and the order of the slots kept.
    void ApplyFilter(const Filter& filter, FilterMode mode) override;
    bool Enumerate(Enumerator& e) const override;
    Position GetStartPosition() const override { return m_slots.empty() ? 0 : 1; }
    Object* GetNext(Position& position) const override;

    virtual int GetNumItems(const Filter& filter) const;
    virtual int GetNumItems(unsigned type) const;
    // Null for an empty collection; otherwise the slot, unchecked.
    virtual Object* GetAt(int index) const;
    // Inserts a slot, growing the array with null slots when the index lies beyond the end.
    virtual void InsertAt(int index, Object* o);
    virtual void SetAt(int index, Object* o);
    virtual void RemoveAt(int index, int count = 1);

    Object* operator[](int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    Object*& operator[](int index) { return m_slots[static_cast<std::size_t>(index)]; }

    // The nearest object of which every member is a descendant (or the member itself).
    Object* FindCommonAncestor() const;
    using Object::FindCommonAncestor;

    friend bool operator==(const OrdCollection& a, const OrdCollection& b) { return a.m_slots == b.m_slots; }
    friend bool operator!=(const OrdCollection& a, const OrdCollection& b) { return !(a == b); }

private:
    static const PropertyList<OrdCollection> kProperties;

    std::vector<Object*> m_slots;
};

} // namespace Halcyne
