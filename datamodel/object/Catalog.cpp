// The record operations of the persistence interface; the archive does the work.
#include "datamodel/object/Catalog.h"

#include "datamodel/object/Base.h"
#include "datamodel/object/PropertyArchive.h"
#include "platform/Object.h"

namespace Halcyne {

void Catalog::WriteProperties(PropertyArchive& archive, uint32_t oid)
{
    // References back to this object, from the records written under it, are its identifier:
    // unregistered, the object would be written (and loaded) a second time. Only the object's
    // own OID can be registered, since references are written by OID.
    if (const auto* base = dynamic_cast<const Base*>(this); base != nullptr && base->GetOID() == oid)
        archive.AddOIDMapEntry(oid, oid);
    archive.WriteRecord(*this, oid);
}

std::unique_ptr<CObject> Catalog::ReadProperties(PropertyArchive& archive)
{
    return archive.ReadTopRecord();
}

int Catalog::GetNumberOfProperties(PropertyArchive& archive)
{
    const PropertyArchive::MethodType saved = archive.GetMethodType();
    archive.SetMethodType(PropertyArchive::CountProperties);
    archive.ResetNumberOfProperties();
    GetSetObjectProperties(archive);
    archive.SetMethodType(saved);
    return archive.GetNumberOfProperties();
}

} // namespace Halcyne
