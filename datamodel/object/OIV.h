// OIV: a reference to an object that survives checkpoint restores. It remembers the object's
// invariant path in the tree and finds the object again by that path in whatever tree it is
// given. Copies share one reference-counted record.
#pragma once

#include "core/OIDArray.h"

#include <memory>
#include <string>
#include <vector>

class CArchive;

namespace Halcyne {

class BaseCollection;
class Enumerator;
class Filter;
class Iterator;
class Object;
class TreeRoot;

class OIV {
public:
    class Array;

    OIV() = default;
    explicit OIV(const Object* object);
    // The object with that OID when it lies in that tree (or is its root); null otherwise.
    OIV(const TreeRoot& root, uint32_t oid);
    OIV(const OIV& other) = default;
    OIV& operator=(const OIV& other) = default;
    virtual ~OIV() = default;

    // One record, or records of the same OID.
    friend bool operator==(const OIV& a, const OIV& b);
    friend bool operator!=(const OIV& a, const OIV& b) { return !(a == b); }

    bool IsNull() const { return m_record == nullptr; }
    // The object at the stored path in that tree; null for the null reference or when the path
    // leads nowhere.
    Object* GetObject(const TreeRoot& root) const;
    Object* GetObject(const TreeRoot& root, unsigned classType) const;
    uint32_t GetOID(const TreeRoot& root) const;
    uint32_t GetOID(const TreeRoot& root, unsigned classType) const;
    bool IsA(const TreeRoot& root, unsigned classType) const;
    bool IsValid(const TreeRoot& root) const { return GetObject(root) != nullptr; }
    bool IsValid(const TreeRoot& root, unsigned classType) const { return IsA(root, classType); }
    const std::string& GetInvariant() const;
    int GetReferenceCount() const { return static_cast<int>(m_record.use_count()); }

    // Appends a reference for each member, in the collection's enumeration order.
    static void GetOIVArray(const BaseCollection& objects, Array& references);

    // The path as a string and a 32-bit word: the number of references sharing the record.
    virtual void Load(CArchive& ar);
    virtual void Serialize(CArchive& ar);
    virtual void Store(CArchive& ar) const;

private:
    struct Record {
        std::string invariant;
        uint32_t oid = 0;
    };
    static const Object* Validate(const TreeRoot& root, uint32_t oid);

    std::shared_ptr<const Record> m_record;
};

class OIV::Array : public std::vector<OIV> {
public:
    Array() = default;
    explicit Array(const BaseCollection& objects);
    explicit Array(const Iterator& it);
    Array& operator=(const BaseCollection& objects);

    // Appends a reference per OID (a null one where the OID is not in that tree); answers the
    // new size.
    int AddObjects(const TreeRoot& root, const OIDArray& oids);
    // Appends a reference per member until a null member; answers the enumeration's result.
    int AddObjects(const BaseCollection& objects);
    int AddObjects(const Iterator& it);
    // Visits the objects found in that tree with their element positions.
    int Enumerate(const TreeRoot& root, Enumerator& e) const;
    int GetObjects(const TreeRoot& root, BaseCollection& out) const;
    int GetObjects(const TreeRoot& root, const Filter& filter, BaseCollection& out) const;
    int GetObjects(const TreeRoot& root, OIDArray& oids) const;
};

} // namespace Halcyne
