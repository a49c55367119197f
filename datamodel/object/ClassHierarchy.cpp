// Class hierarchies and their archive form.
#include "datamodel/object/ClassHierarchy.h"

#include "datamodel/object/RuntimeMap.h"
#include "platform/Archive.h"

namespace Halcyne {

// Keeps the names in one vector built base first by inserting at the front, so storing, loading
// and creation all walk it from the most derived class towards the base. When the front name has
// no factory, creation falls back to the next one.
void ClassHierarchy::AddClass(const std::string& name)
{
    m_names.insert(m_names.begin(), name);
}

std::string ClassHierarchy::GetClassName() const
{
    return m_names.empty() ? std::string() : m_names.front();
}

void ClassHierarchy::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(m_names.size());
        for (const std::string& name : m_names)
            ar << name;
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (count <= 0)
        return;
    // Every name takes at least its one-byte length.
    ar.RequireBytes(static_cast<uint64_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        ar >> name;
        // Appending keeps the stored order, so in a list that was empty the first name read is the
        // front one.
        m_names.push_back(std::move(name));
    }
}

std::unique_ptr<CObject> ClassHierarchy::CreateMostKnownDerivedObject() const
{
    for (const std::string& name : m_names) {
        if (auto made = RuntimeMap::CreateObject(name))
            return made;
    }
    return nullptr;
}

} // namespace Halcyne
