// Object identifiers, class identity and the deep-copy protocol of Base.
#include "datamodel/object/Base.h"

#include "datamodel/object/OidSlots.h"
#include "platform/DeepStack.h"

#include <array>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Halcyne {

namespace {

// Identifiers are handed out in sequence and never reused, so the table is a directory of
// fixed pages indexed by identifier: no allocation per object, and a page goes once all of
// its objects have.
class OIDTable {
public:
    void Insert(uint32_t oid, Base* object)
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size())
            m_pages.resize(p + 1);
        if (!m_pages[p])
            m_pages[p] = std::make_unique<Page>();
        Page& page = *m_pages[p];
        Base*& slot = page.slots[oid & kPageMask];
        if (slot == nullptr)
            ++page.live;
        slot = object;
    }

    // lastOID: the newest identifier handed out; its page stays, as more will follow there.
    void Erase(uint32_t oid, uint32_t lastOID)
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size() || !m_pages[p])
            return;
        Page& page = *m_pages[p];
        Base*& slot = page.slots[oid & kPageMask];
        if (slot == nullptr)
            return;
        slot = nullptr;
        if (--page.live == 0 && p != (lastOID >> kPageBits))
            m_pages[p].reset();
    }

    Base* Find(uint32_t oid) const
    {
        const std::size_t p = oid >> kPageBits;
        if (p >= m_pages.size() || !m_pages[p])
            return nullptr;
        return m_pages[p]->slots[oid & kPageMask];
    }

private:
    static constexpr unsigned kPageBits = 12;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    struct Page {
        std::array<Base*, std::size_t{1} << kPageBits> slots{};
        uint32_t live = 0;
    };
    std::vector<std::unique_ptr<Page>> m_pages;
};
// The copy map of one outermost Copy: copied object to its copy, by the copied object's
// identifier, so that recording and finding a copy is one array access.
using CopyMap = OidSlots<Base*>;

// Plain data, constant-initialised: valid before any static object of any library is built.
struct IdentityState {
    bool useOIDs = true;
    uint32_t lastOID = 0;
    OIDTable* table = nullptr;
    CopyMap* copyMap = nullptr;
    unsigned copyDepth = 0;
};
constinit IdentityState identity;

// Frees the table when the library unloads; removals after that find no table.
struct OIDTableExit {
    ~OIDTableExit()
    {
        delete identity.table;
        identity.table = nullptr;
    }
};
OIDTableExit oidTableExit;

} // namespace

HALCYNE_IMPLEMENT_PROTOTYPE(Base)
IMPLEMENT_RUNTIMECLASS(Base, CObject, kDataModelSchema, &Base::CreateObject)
const char* const Base::className = "XXBase";

CObject* Base::CreateObject()
{
    return new Base;
}

Base::Base() : m_oid(AddOID(this)) {}

Base::Base(const Base& other) : CObject(other), Catalog(other), m_oid(AddOID(this)) {}

Base::~Base()
{
    RemoveOID(m_oid);
}

uint32_t Base::AddOID(Base* object)
{
    if (identity.lastOID == std::numeric_limits<uint32_t>::max())
        throw std::overflow_error("object identifiers exhausted");
    const uint32_t oid = ++identity.lastOID;
    if (identity.useOIDs) {
        if (identity.table == nullptr)
            identity.table = new OIDTable;
        identity.table->Insert(oid, object);
    }
    return oid;
}

uint32_t Base::LastOIDForTesting()
{
    return identity.lastOID;
}

void Base::SetLastOIDForTesting(uint32_t oid)
{
    identity.lastOID = oid;
}

void Base::RemoveOID(uint32_t oid)
{
    if (identity.useOIDs && identity.table != nullptr)
        identity.table->Erase(oid, identity.lastOID);
}

Base* Base::GetObject(uint32_t oid)
{
    // Identifiers resolve only through the table, never as addresses.
    if (oid == 0 || identity.table == nullptr)
        return nullptr;
    return identity.table->Find(oid);
}

void Base::EnableOIDValidation(bool on)
{
    if (identity.useOIDs)
        identity.useOIDs = on;
}

void Base::Serialize(CArchive&) {}

const Base* Base::GetClassInstance() const
{
    return classInstance;
}

const char* Base::GetClassName() const
{
    return className;
}

unsigned Base::GetClassType() const
{
    return classType;
}

bool Base::IsA(unsigned type) const
{
    return type == classType;
}

std::string Base::GetCommonName() const
{
    std::string name = GetClassName();
    if (name.size() >= 2 && (name[0] == 'x' || name[0] == 'X') && (name[1] == 'x' || name[1] == 'X'))
        name.erase(0, 2);
    return name;
}

std::unique_ptr<Base> Base::ShallowCopy() const
{
    return std::unique_ptr<Base>(new Base(*this));
}

void Base::DeepenShallowCopy() {}
void Base::SetEventMask(unsigned, unsigned short) {}
void Base::UnsetEventMask(unsigned, unsigned short) {}
void Base::ClearEventMask() {}

bool Base::IsEventMaskSet(unsigned, unsigned short) const
{
    return false;
}

Base::CopySession::CopySession() : m_owner(identity.copyMap == nullptr)
{
    if (m_owner)
        identity.copyMap = new CopyMap;
}

Base::CopySession::~CopySession()
{
    if (m_owner) {
        delete identity.copyMap;
        identity.copyMap = nullptr;
    }
}

Base* Base::FindCopy(uint32_t oid)
{
    return identity.copyMap != nullptr ? identity.copyMap->Find(oid) : nullptr;
}

Base* Base::Copy() const
{
    std::unique_ptr<CopyMap> ownedMap;
    if (identity.copyMap == nullptr) {
        ownedMap = std::make_unique<CopyMap>();
        identity.copyMap = ownedMap.get();
    }
    struct MapRelease {
        bool owner;
        ~MapRelease()
        {
            if (owner)
                identity.copyMap = nullptr;
        }
    } release{ownedMap != nullptr};

    if (Base* known = identity.copyMap->Find(m_oid))
        return known;

    // Copies nest along the references they follow (children, bonded atoms): run deep ones
    // where the stack holds them.
    Base* result = nullptr;
    const auto copyHere = [&] {
        ++identity.copyDepth;
        struct DepthRelease {
            ~DepthRelease() { --identity.copyDepth; }
        } depthRelease;
        std::unique_ptr<Base> copy = ShallowCopy();
        if (!copy)
            return;
        identity.copyMap->Slot(m_oid) = copy.get();
        copy->DeepenShallowCopy();
        result = copy.release();
    };
    if (identity.copyDepth < kNestedLevelsOnCallerStack)
        copyHere();
    else
        RunNested(identity.copyDepth, copyHere);
    return result;
}

int Base::SetCommonName(const char* commonName) const
{
    if (commonName != nullptr && *commonName != '\0')
        ClassNameTable::AddCommonClassName(GetClassName(), commonName);
    return 0;
}

const Base* Base::FindClassInstance(const char* name)
{
    return name != nullptr ? ClassNameTable::FindInstance(name) : nullptr;
}

unsigned Base::FindClassType(const char* name)
{
    return name != nullptr ? ClassNameTable::FindType(name) : 0;
}

std::string Base::GetCommonName(const char* name)
{
    const Base* prototype = FindClassInstance(name);
    return prototype != nullptr ? prototype->GetCommonName() : std::string();
}

std::string Base::GetClassHierarchyName() const
{
    return "Base";
}

void Base::BuildClassHierarchy(ClassHierarchy& hierarchy) const
{
    hierarchy.AddClass("Base");
}

void Base::GetSetObjectProperties(PropertyArchive&) {}

} // namespace Halcyne
