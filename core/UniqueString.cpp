// The interned-string table: a node-based hash set, so the strings it holds never move.
#include "core/UniqueString.h"

#include "platform/Archive.h"

#include <array>
#include <functional>
#include <unordered_set>

namespace Halcyne {

struct UniqueStringTable::Map {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    // Exact comparison, case included; heterogeneous lookup avoids a copy per Find.
    std::unordered_set<std::string, Hash, std::equal_to<>> strings;
    // The strings interned last: the same few names (property names, element symbols) come
    // again and again, and comparing a few short texts is cheaper than hashing one.
    static constexpr std::size_t kRecent = 8;
    std::array<const std::string*, kRecent> recent{};
    std::size_t nextRecent = 0;

    const std::string* Remember(const std::string* string)
    {
        recent[nextRecent] = string;
        nextRecent = (nextRecent + 1) % kRecent;
        return string;
    }
};

// Constant-initialised, so static initialisers elsewhere in the library may intern before
// dynamic initialisation reaches this file.
constinit const std::string UniqueStringTable::null;
constinit UniqueStringTable UniqueString::m_table;

UniqueStringTable::~UniqueStringTable()
{
    delete m_map;
}

const std::string* UniqueStringTable::Add(const char* text)
{
    return text == nullptr ? &null : Add(std::string_view(text));
}

const std::string* UniqueStringTable::Add(std::string_view text)
{
    if (text.empty())
        return &null;
    if (m_map == nullptr) {
        m_map = new Map;
        m_map->strings.reserve(101);
    }
    for (const std::string* string : m_map->recent)
        if (string != nullptr && string->size() == text.size() && *string == text)
            return string;
    const auto found = m_map->strings.find(text);
    if (found != m_map->strings.end())
        return m_map->Remember(&*found);
    return m_map->Remember(&*m_map->strings.emplace(text).first);
}

const std::string* UniqueStringTable::Find(const char* text) const
{
    return text == nullptr ? &null : Find(std::string_view(text));
}

const std::string* UniqueStringTable::Find(std::string_view text) const
{
    if (m_map == nullptr || text.empty())
        return &null;
    const auto found = m_map->strings.find(text);
    return found == m_map->strings.end() ? &null : &*found;
}

UniqueString::UniqueString(const char* text) : m_string(m_table.Add(text)) {}

UniqueString::UniqueString(const std::string& text) : m_string(m_table.Add(std::string_view(text))) {}

UniqueString::UniqueString(const UniqueString& other) : m_string(m_table.Add(std::string_view(*other.m_string))) {}

UniqueString& UniqueString::operator=(const char* text)
{
    m_string = m_table.Add(text);
    return *this;
}

UniqueString& UniqueString::operator=(const std::string& text)
{
    Add(text);
    return *this;
}

UniqueString& UniqueString::operator=(const UniqueString& other)
{
    m_string = other.m_string;
    return *this;
}

void UniqueString::Add(std::string_view text)
{
    m_string = m_table.Add(text);
}

void UniqueString::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << *m_string;
    } else {
        std::string text;
        ar >> text;
        Add(text);
    }
}

} // namespace Halcyne
