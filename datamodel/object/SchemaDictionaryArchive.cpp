// The schema dictionary and its archive.
#include "datamodel/object/SchemaDictionaryArchive.h"

#include "datamodel/object/CompressionInteger.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstring>

namespace Halcyne {

namespace {

// Compares sizes first, so memcmp never runs past the shorter string, and then the first byte,
// which settles most differing names without a call. Embedded zero bytes count like any others.
bool Same(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && (a.empty() || a[0] == b[0]) && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

// Slots are matched by the address of the name, not its text. The names are keys inside m_classes,
// whose nodes stay put when the table rehashes and are never erased here, so the stored pointers
// keep their targets.
void SchemaDictionary::Remember(const std::string* name, ClassEntry* entry)
{
    for (Recent& r : m_recent) {
        if (r.name == name) {
            r.entry = entry;
            return;
        }
    }
    // The slots form a ring: the oldest one is overwritten, and after slot 15 the next is 0. The
    // new entry becomes the last hit, and the former hit moves to second place.
    m_recent[m_recentNext] = Recent{name, entry};
    m_recentBefore = m_recentHit;
    m_recentHit = m_recentNext;
    m_recentNext = (m_recentNext + 1) % recentCount;
}

// Not const although it only looks up, because each hit outside the first slot reorders the recent
// entries. A returned pointer stays usable while further classes are entered.
SchemaDictionary::ClassEntry* SchemaDictionary::Find(const std::string& className)
{
    // The entry used last and the one before it (records of two classes take turns), then the
    // others.
    const auto holds = [&](std::size_t at) {
        const Recent& r = m_recent[at];
        return r.name != nullptr && Same(*r.name, className);
    };
    if (holds(m_recentHit))
        return m_recent[m_recentHit].entry;
    // One pass more than there are slots: k = 0 tries m_recentBefore, and k = 1 to 16 try slots 0
    // to 15. With the last hit in 3 and the one before in 5, the order is 3, 5, 0, 1, 2, 4 and so
    // on; slot 3 is skipped the second time.
    for (std::size_t k = 0; k <= recentCount; ++k) {
        const std::size_t at = k == 0 ? m_recentBefore : k - 1;
        if (at != m_recentHit && holds(at)) {
            // Swapping the two places lets two alternating classes be found within two comparisons
            // each time.
            m_recentBefore = m_recentHit;
            m_recentHit = at;
            return m_recent[at].entry;
        }
    }
    const auto it = m_classes.find(className);
    if (it == m_classes.end())
        return nullptr;
    // Only successful look-ups are remembered. A class not found may be entered later, so a miss
    // has to go to the map again.
    Remember(&it->first, &it->second);
    return &it->second;
}

int SchemaDictionary::FindPosition(ClassEntry& entry, const std::string& propertyName)
{
    // Objects of a class write their names in the same order: the name used last (a name is
    // followed by its kind) or the one after it, before the map.
    const int count = static_cast<int>(entry.names.size());
    const int cursor = entry.cursor;
    // The shortcut is left out before the first use (cursor -1) and when a name occurs twice. With
    // the names A, B, A the map holds 2 for A, while a cursor near the start could answer 0.
    if (cursor >= 0 && cursor < count && !entry.duplicateNames) {
        if (Same(entry.names[static_cast<std::size_t>(cursor)], propertyName))
            return cursor;
        // Wraps to the first name for the next object of the class: with three names, a cursor of
        // 2 is followed by 0.
        const int next = cursor + 1 < count ? cursor + 1 : 0;
        if (Same(entry.names[static_cast<std::size_t>(next)], propertyName)) {
            entry.cursor = next;
            return next;
        }
    }
    const auto known = entry.positions.find(propertyName);
    if (known == entry.positions.end())
        return -1;
    // Moving the cursor here lets the following names be found by the shortcut again. A name that
    // isn't found leaves the cursor where it was.
    entry.cursor = known->second;
    return known->second;
}

// Goes straight to the map and leaves the recent entries alone, so it can be const.
const SchemaDictionary::ClassEntry* SchemaDictionary::FindEntry(const std::string& className) const
{
    const auto it = m_classes.find(className);
    return it != m_classes.end() ? &it->second : nullptr;
}

SchemaDictionary::ClassEntry& SchemaDictionary::Enter(const ClassHierarchy& hierarchy, int classIndex)
{
    ++m_entriesMade;
    ClassEntry entry;
    entry.classIndex = classIndex;
    entry.hierarchy = hierarchy;
    // Assigning over an existing class replaces its count, names, flags and kinds with blank ones
    // but keeps the map node. Remembered pointers therefore reach the new entry.
    const auto [it, added] = m_classes.insert_or_assign(hierarchy.GetClassName(), std::move(entry));
    (void)added;
    Remember(&it->first, &it->second);
    return it->second;
}

// A new class goes out as 0, its index and its hierarchy, and a known one as its index alone. The
// first class gives 0, 1, hierarchy, and later just 1; since indices start at 1, a leading 0 is
// unambiguous.
void SchemaDictionary::WriteClassHierarchy(const ClassHierarchy& hierarchy, CArchive& ar)
{
    if (const ClassEntry* entry = Find(hierarchy.GetClassName())) {
        CompressionInteger::Write(static_cast<int32_t>(entry->classIndex), ar);
        return;
    }
    // Taken before Enter adds the class, so an empty map gives index 1.
    const int classIndex = static_cast<int>(m_classes.size()) + 1;
    Enter(hierarchy, classIndex);
    CompressionInteger::Write(uint32_t{0}, ar);
    CompressionInteger::Write(static_cast<int32_t>(classIndex), ar);
    // Serialize is also what fills a hierarchy when reading, so it runs on a copy and leaves the
    // const argument untouched.
    ClassHierarchy copy(hierarchy);
    copy.Serialize(ar);
}

bool SchemaDictionary::WriteKnownClass(const std::string& className, CArchive& ar)
{
    const ClassEntry* entry = Find(className);
    if (entry == nullptr)
        return false;
    CompressionInteger::Write(static_cast<int32_t>(entry->classIndex), ar);
    return true;
}

bool SchemaDictionary::WantsNumberOfProperties(const std::string& className)
{
    const ClassEntry* entry = Find(className);
    // False both for a class not yet entered and for one whose count is already written.
    return entry != nullptr && entry->propertyCount == -1;
}

ClassHierarchy SchemaDictionary::ReadClassHierarchy(CArchive& ar)
{
    return ReadClassHierarchy(CompressionInteger::ReadUnsignedInteger(ar), ar);
}

// The index leads to a name and the name to the entry. If a stream introduces the same class under
// 1 and later under 2, both indices give the newer entry.
const SchemaDictionary::ClassEntry* SchemaDictionary::FindIndexedEntry(uint32_t classIndex) const
{
    const auto name = m_indexNames.find(static_cast<int>(classIndex));
    return name != m_indexNames.end() ? FindEntry(name->second) : nullptr;
}

ClassHierarchy SchemaDictionary::ReadClassHierarchy(uint32_t known, CArchive& ar)
{
    if (known != 0) {
        const auto name = m_indexNames.find(static_cast<int>(known));
        const ClassEntry* entry = name != m_indexNames.end() ? Find(name->second) : nullptr;
        if (entry == nullptr)
            throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
        return entry->hierarchy;
    }
    const int classIndex = CompressionInteger::ReadInteger(ar);
    ClassHierarchy hierarchy;
    hierarchy.Serialize(ar);
    // The index comes from the stream and is not counted here. Both tables are filled only after
    // the hierarchy has been read, so an exception while reading it records nothing.
    m_indexNames[classIndex] = hierarchy.GetClassName();
    Enter(hierarchy, classIndex);
    return hierarchy;
}

void SchemaDictionary::WriteNumberOfProperties(const std::string& className, int count, CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr || entry->propertyCount != -1)
        return;
    // A negative count becomes 0, which keeps -1 free to mean that no count has been written yet.
    count = std::max(count, 0);
    entry->propertyCount = count;
    CompressionInteger::Write(static_cast<int32_t>(count), ar);
    // One slot per property, each -1 until its kind or flag is written. A count of 3 gives three
    // such slots in both vectors.
    entry->kinds.assign(static_cast<std::size_t>(count), -1);
    entry->arrayFlags.assign(static_cast<std::size_t>(count), -1);
}

int SchemaDictionary::ReadNumberOfProperties(const std::string& className, CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr)
        return 0;
    // Later objects of the class get the stored count and nothing is taken from the stream,
    // matching the writer, which wrote it once.
    if (entry->propertyCount != -1)
        return entry->propertyCount;
    const int32_t count = CompressionInteger::ReadInteger(ar);
    // Checked before anything is sized by it: each property takes at least a byte.
    if (count < 0)
        throw CArchiveException(CArchiveException::generic, ar.m_strFileName);
    ar.RequireBytes(static_cast<uint64_t>(count));
    // Stored only after the checks, so a rejected count leaves the entry still waiting for one.
    entry->propertyCount = count;
    entry->kinds.assign(static_cast<std::size_t>(count), -1);
    entry->arrayFlags.assign(static_cast<std::size_t>(count), -1);
    return count;
}

bool SchemaDictionary::WritePropertyName(const std::string& className, const std::string& propertyName, bool isArray,
                                         CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr)
        return false; // the class may still come
    int found = FindPosition(*entry, propertyName);
    if (found < 0) {
        entry->names.push_back(propertyName);
        // Positions follow the order of first occurrence: the third new name gets position 2. The
        // reader relies on this order, as no position is written.
        found = static_cast<int>(entry->names.size()) - 1;
        entry->positions.emplace(propertyName, found);
        entry->cursor = found;
        ar << propertyName;
    }
    const auto position = static_cast<std::size_t>(found);
    if (position >= entry->arrayFlags.size()) {
        // More names than the class counted: keep going rather than write out of bounds.
        entry->arrayFlags.resize(position + 1, -1);
        entry->kinds.resize(position + 1, -1);
    }
    // The flag follows the name on its first occurrence only; from then on the stored value keeps
    // this call from writing.
    if (entry->arrayFlags[position] == -1) {
        entry->arrayFlags[position] = isArray ? 1 : 0;
        CompressionInteger::Write(static_cast<int32_t>(isArray ? 1 : 0), ar);
    }
    return true;
}

// The reader asks by position because it doesn't know the name yet. For an unknown class or a
// position outside the count it returns an empty name, reads nothing and leaves isArray as it was.
std::string SchemaDictionary::ReadPropertyName(const std::string& className, int position, bool& isArray,
                                               CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr || position < 0 || position >= static_cast<int>(entry->arrayFlags.size()))
        return {};
    const auto at = static_cast<std::size_t>(position);
    if (at < entry->names.size()) {
        isArray = entry->arrayFlags[at] == 1;
        return entry->names[at];
    }
    // Names are learned in position order.
    if (at != entry->names.size())
        throw CArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    std::string name;
    ar >> name;
    entry->names.push_back(name);
    // For a repeated name the map moves to the latest position while names keeps both, and the
    // mark makes FindPosition ask the map alone.
    const auto [slot, added] = entry->positions.try_emplace(name, position);
    if (!added) {
        slot->second = position;
        entry->duplicateNames = true;
    }
    const int32_t flag = CompressionInteger::ReadInteger(ar);
    entry->arrayFlags[at] = flag == 1 ? 1 : 0;
    isArray = flag == 1;
    return name;
}

// The kind is written once, after the name is known; a false answer means nothing was written.
bool SchemaDictionary::WritePropertyType(const std::string& className, const std::string& propertyName, int kind,
                                         CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr)
        return false;
    const int found = FindPosition(*entry, propertyName);
    if (found < 0)
        return false; // its name may still come
    const auto position = static_cast<std::size_t>(found);
    if (position >= entry->kinds.size())
        return false;
    if (entry->kinds[position] == -1) {
        entry->kinds[position] = kind;
        CompressionInteger::Write(static_cast<int32_t>(kind), ar);
    }
    return true;
}

// Mirrors WritePropertyType: the stream is read only while the stored kind is -1. Returns 0
// without reading when the class, the name or its slot is unknown.
int SchemaDictionary::ReadPropertyType(const std::string& className, const std::string& propertyName, CArchive& ar)
{
    ClassEntry* entry = Find(className);
    if (entry == nullptr)
        return 0;
    const int found = FindPosition(*entry, propertyName);
    if (found < 0)
        return 0;
    const auto position = static_cast<std::size_t>(found);
    if (position >= entry->kinds.size())
        return 0;
    if (entry->kinds[position] == -1)
        entry->kinds[position] = CompressionInteger::ReadInteger(ar);
    return entry->kinds[position];
}

SchemaDictionaryArchive::SchemaDictionaryArchive(CArchive& archive)
    : PropertyArchive(archive), m_dictionary(std::make_unique<SchemaDictionary>())
{
}

// The dictionary goes first; the base destructor then runs the finish list.
SchemaDictionaryArchive::~SchemaDictionaryArchive() = default;

void SchemaDictionaryArchive::WriteClassHierarchy(const ClassHierarchy& hierarchy)
{
    m_dictionary->WriteClassHierarchy(hierarchy, Stream());
}

bool SchemaDictionaryArchive::WriteKnownClassHierarchy(const std::string& className)
{
    return m_dictionary->WriteKnownClass(className, Stream());
}

bool SchemaDictionaryArchive::WantsNumberOfProperties(const std::string& className) const
{
    // Callable from a const method because the constness of the archive doesn't extend through the
    // unique_ptr, even though the look-up updates the recent entries.
    return m_dictionary->WantsNumberOfProperties(className);
}

ClassHierarchy SchemaDictionaryArchive::ReadClassHierarchy()
{
    return m_dictionary->ReadClassHierarchy(Stream());
}

// For a caller that has already taken the leading index from the stream; reading it again would
// consume the bytes that follow.
ClassHierarchy SchemaDictionaryArchive::ReadClassHierarchyAfterIndex(uint32_t known)
{
    return m_dictionary->ReadClassHierarchy(known, Stream());
}

void SchemaDictionaryArchive::WriteNumberOfProperties(const std::string& className, int count)
{
    m_dictionary->WriteNumberOfProperties(className, count, Stream());
}

int SchemaDictionaryArchive::ReadNumberOfProperties(const std::string& className)
{
    return m_dictionary->ReadNumberOfProperties(className, Stream());
}

bool SchemaDictionaryArchive::EmitPropertyName(const std::string& className, const std::string& propertyName,
                                               bool isArray)
{
    // Hands on the dictionary's answer: false means the class hasn't been entered and the stream
    // is unchanged.
    return m_dictionary->WritePropertyName(className, propertyName, isArray, Stream());
}

std::string SchemaDictionaryArchive::ReadPropertyName(const std::string& className, int position, bool& isArray)
{
    return m_dictionary->ReadPropertyName(className, position, isArray, Stream());
}

bool SchemaDictionaryArchive::EmitPropertyType(const std::string& className, const std::string& propertyName,
                                               int kind)
{
    return m_dictionary->WritePropertyType(className, propertyName, kind, Stream());
}

int SchemaDictionaryArchive::ReadPropertyType(const std::string& className, const std::string& propertyName)
{
    return m_dictionary->ReadPropertyType(className, propertyName, Stream());
}

} // namespace Halcyne
