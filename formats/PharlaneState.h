// ImportPharlane's reading and writing state: the parser and token reader of one Import, the
// objects the grammar is building, and the tables of atom and fragment names; the writer's
// counters and the names it gives objects in the file. Objects are held by their identifiers
// and looked up on every use, so an object deleted while reading (an atom replaced by a point,
// an operator dropped after its attributes) is simply gone from the state.
#pragma once

#include "core/Point3d.h"
#include "datamodel/object/Object.h"
#include "formats/NameIndex.h"
#include "formats/PharlaneTokenReader.h"
#include "formats/TextArchiveParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Halcyne {

// An object of the tree held by identifier: null once the object is deleted or when it is no T.
template <class T>
class HeldObject {
public:
    HeldObject() = default;
    HeldObject(T* object) : m_oid(object != nullptr ? object->GetOID() : 0) {}
    T* Get() const
    {
        Object* o = m_oid != 0 ? Object::GetObject(m_oid) : nullptr;
        return o != nullptr && o->IsA(T::classType) ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { m_oid = 0; }

private:
    uint32_t m_oid = 0;
};

class Atom3d;
class Conformation;
class GeometryMonitor;
class LocationFeature;
class Molecule;
class Query;
class QueryOp;

struct ImportPharlane::ReadState {
    explicit ReadState(CArchive& ar) : parser(ar), tokens(parser) {}

    CTextArchiveParser parser;
    CPDTokenReader tokens;
    Object* target = nullptr;
    HeldObject<Molecule> molecule;
    HeldObject<Conformation> conformation;
    // A fragment's first conformation, applied to the atoms and kept until the next
    // conformation has joined the record of those atoms, so that the record is built once.
    HeldObject<Conformation> appliedConformation;
    HeldObject<Query> query;
    HeldObject<QueryOp> queryOp;
    HeldObject<Object> object;
    HeldObject<GeometryMonitor> geometry;
    HeldObject<LocationFeature> location;
    Point3d coordinate;
    std::string compoundName;
    int fragmentCount = 0;
    bool fitRead = false;
    // Atom names of the current fragment (of the whole query) to their atoms.
    NameIndex<HeldObject<Atom3d>> atoms;
    // The fragments whose first conformation has been read.
    std::unordered_set<std::string> fragments;
    // The molecule children of the target by label, the first of each label.
    std::unordered_map<std::string, HeldObject<Molecule>> molecules;
    bool moleculesIndexed = false;
};

struct ImportPharlane::WriteState {
    std::string compoundName;
    int fragmentCount = 0;
    int conformationCount = 0;
    int featureIndex = 0;
    std::string lastFeatureName;
    // Names the file gives objects ("topology.root1", "point", ...) in place of their labels.
    std::unordered_map<const Object*, std::string> fileNames;
};

} // namespace Halcyne
