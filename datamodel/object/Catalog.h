// Catalog: the persistence interface of every data-model class (the second base of Base). A
// class names itself, lists its class hierarchy and visits its properties for each pass of a
// PropertyArchive; WriteProperties and ReadProperties write and read one object's record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CObject;

namespace Halcyne {

class ClassHierarchy;
class PropertyArchive;

class Catalog {
public:
    virtual ~Catalog() = default;

    // The class's plain name ("Object", "Atom3d"); the first name of its hierarchy.
    virtual std::string GetClassHierarchyName() const = 0;
    // The base class's names first, then the class's own plain name in front of them.
    virtual void BuildClassHierarchy(ClassHierarchy& hierarchy) const = 0;
    // One pass over the class's properties: the archive's method type says which.
    virtual void GetSetObjectProperties(PropertyArchive& archive) = 0;

    // Writes this object's record under the identifier, which (when it is the object's OID) is
    // registered first so that references back to the object are written as that identifier.
    // Objects it refers to that the stream has not seen yet are written inline after it,
    // without native recursion.
    void WriteProperties(PropertyArchive& archive, uint32_t oid);
    // Reads one record and answers the object built for it, owned by the caller; null when the
    // archive is storing or when no class of the stored hierarchy is known (the record is
    // still read). Damaged input raises CArchiveException and leaves no object behind.
    static std::unique_ptr<CObject> ReadProperties(PropertyArchive& archive);
    // Runs the counting pass and answers the count; the archive's pass is left as it was.
    int GetNumberOfProperties(PropertyArchive& archive);
};

} // namespace Halcyne
