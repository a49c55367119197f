// OIV: references by tree path.
#include "datamodel/object/OIV.h"

#include "datamodel/object/BaseCollection.h"
#include "datamodel/object/Enumerators.h"
#include "datamodel/object/Iterator.h"
#include "datamodel/object/TreeRoot.h"
#include "platform/Archive.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Refers to objects by their tree path, held with the OID in an immutable record that copies of a
// reference share. Resolving walks the path from a given root each time, so a reference holds no
// object pointer and yields null when the path leads nowhere. Arrays collect references from
// collections, iterators or OIDs, and turn them back into objects through Enumerate or one by one.
const std::string& NoPath()
{
    // GetInvariant returns a reference, so the string for a null record has to outlive the call.
    static const std::string kEmpty;
    return kEmpty;
}

// Appends a reference for every object it visits; a null object ends the walk.
class OIVCollector : public Enumerator {
public:
    explicit OIVCollector(OIV::Array& out) : m_out(out) {}
    bool Enumerate(Object* o, int) override
    {
        if (o == nullptr)
            return false;
        m_out.emplace_back(o);
        return true;
    }

private:
    OIV::Array& m_out;
};

} // namespace

OIV::OIV(const Object* object)
{
    // A null object leaves the record null, and the getters then report no object.
    if (object != nullptr)
        m_record = std::make_shared<const Record>(Record{object->GetInvariant(), object->GetOID()});
}

OIV::OIV(const TreeRoot& root, uint32_t oid) : OIV(Validate(root, oid)) {}

const Object* OIV::Validate(const TreeRoot& root, uint32_t oid)
{
    const Object* o = Object::GetObject(oid);
    // The root itself is accepted besides its descendants; an object elsewhere gives a null
    // reference.
    if (o == nullptr || (o != &root && !o->HasAncestor(&root)))
        return nullptr;
    return o;
}

bool operator==(const OIV& a, const OIV& b)
{
    if (a.m_record == b.m_record)
        return true;
    if (a.m_record == nullptr || b.m_record == nullptr)
        return false;
    return a.m_record->oid == b.m_record->oid;
}

const std::string& OIV::GetInvariant() const
{
    return m_record != nullptr ? m_record->invariant : NoPath();
}

Object* OIV::GetObject(const TreeRoot& root) const
{
    if (m_record == nullptr || m_record->invariant.empty())
        return nullptr;
    TreeNode* node = root.FindInvariant(m_record->invariant);
    // The path may lead to a tree node that is not an Object, so the type is checked before the
    // downcast.
    return node != nullptr && node->IsA(Object::classType) ? static_cast<Object*>(node) : nullptr;
}

Object* OIV::GetObject(const TreeRoot& root, unsigned classType) const
{
    Object* o = GetObject(root);
    return o != nullptr && o->IsA(classType) ? o : nullptr;
}

uint32_t OIV::GetOID(const TreeRoot& root) const
{
    // The OID comes from the object found now, not from the record, whose OID is 0 after loading.
    const Object* o = GetObject(root);
    return o != nullptr ? o->GetOID() : 0;
}

uint32_t OIV::GetOID(const TreeRoot& root, unsigned classType) const
{
    const Object* o = GetObject(root, classType);
    return o != nullptr ? o->GetOID() : 0;
}

bool OIV::IsA(const TreeRoot& root, unsigned classType) const
{
    return GetObject(root, classType) != nullptr;
}

void OIV::GetOIVArray(const BaseCollection& objects, Array& references)
{
    OIVCollector collector(references);
    objects.Enumerate(collector);
}

void OIV::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void OIV::Store(CArchive& ar) const
{
    ar << GetInvariant();
    // Load reads this number and drops it, but both sides must keep it, or the archive's next read
    // would start at the wrong place.
    ar << static_cast<uint32_t>(m_record.use_count());
}

void OIV::Load(CArchive& ar)
{
    std::string path;
    uint32_t sharing = 0;
    ar >> path >> sharing;
    // A loaded reference is found by its path only.
    m_record = path.empty() ? nullptr : std::make_shared<const Record>(Record{path, 0});
}

// OIV::Array

OIV::Array::Array(const BaseCollection& objects)
{
    AddObjects(objects);
}

OIV::Array::Array(const Iterator& it)
{
    AddObjects(it);
}

OIV::Array& OIV::Array::operator=(const BaseCollection& objects)
{
    clear();
    AddObjects(objects);
    return *this;
}

int OIV::Array::AddObjects(const TreeRoot& root, const OIDArray& oids)
{
    // Geometric growth kept, so that many small calls stay linear.
    if (size() + oids.size() > capacity())
        reserve(std::max(size() + oids.size(), 2 * capacity()));
    // An OID that fails validation still adds a null reference, so entries stay in step with the
    // OIDs. The result is the whole array's size: adding 2 to an array of 3 returns 5.
    for (uint32_t oid : oids)
        emplace_back(root, oid);
    return static_cast<int>(size());
}

int OIV::Array::AddObjects(const BaseCollection& objects)
{
    OIVCollector collector(*this);
    return objects.Enumerate(collector) ? 1 : 0;
}

int OIV::Array::AddObjects(const Iterator& it)
{
    // Walking a copy leaves the caller's iterator where it was.
    const std::unique_ptr<Iterator> copy = it.Copy();
    OIVCollector collector(*this);
    return copy->Enumerate(collector) ? 1 : 0;
}

int OIV::Array::Enumerate(const TreeRoot& root, Enumerator& e) const
{
    if (!e.Initialize())
        return 0;
    bool result = false;
    // A large selection's objects are out of the cache, each two steps from a node the walk
    // before it left there (the parent, then the parent's slot of it): later items' paths are
    // asked for in stages, so that each item's walk finds its nodes in.
    constexpr std::size_t far = 12, middle = 8, near = 4;
    // Indices past the end and null references are passed over, so the loop can ask ahead without
    // checks of its own.
    const auto ahead = [&](std::size_t at, int stage) {
        if (at < size())
            if (const OIV& later = (*this)[at]; !later.IsNull())
                root.PrefetchInvariant(later.GetInvariant(), stage);
    };
    for (std::size_t i = 0; i < size(); ++i) {
        // Item 12 is asked for with stage 2 at i = 0, stage 1 at i = 4 and stage 0 at i = 8, then
        // resolved at i = 12. Items near the start get fewer stages.
        ahead(i + far, 2);
        ahead(i + middle, 1);
        ahead(i + near, 0);
        Object* o = (*this)[i].GetObject(root);
        if (o == nullptr)
            continue;
        // The index is the place in the array, so unresolved references leave gaps. The last visit
        // decides the result, which stays 0 when nothing was found.
        result = e.Enumerate(o, static_cast<int>(i));
        if (!result)
            break;
    }
    e.Finalize();
    return result ? 1 : 0;
}

int OIV::Array::GetObjects(const TreeRoot& root, BaseCollection& out) const
{
    CopyEnumerator copier(out, nullptr);
    Enumerate(root, copier);
    // The count comes from the copier because Enumerate returns only 0 or 1.
    return copier.GetCount();
}

int OIV::Array::GetObjects(const TreeRoot& root, const Filter& filter, BaseCollection& out) const
{
    CopyEnumerator copier(out, &filter);
    Enumerate(root, copier);
    return copier.GetCount();
}

int OIV::Array::GetObjects(const TreeRoot& root, OIDArray& oids) const
{
    int n = 0;
    for (const OIV& reference : *this) {
        if (const Object* o = reference.GetObject(root)) {
            // OIDs are appended after what the caller's array already holds, and only those added
            // here are counted.
            oids.push_back(o->GetOID());
            ++n;
        }
    }
    return n;
}

} // namespace Halcyne
