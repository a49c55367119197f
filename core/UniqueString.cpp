// The interned-string table: a node-based hash set, so the strings it holds never move.
#include "core/UniqueString.h"

#include "platform/Archive.h"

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
    const auto found = m_map->strings.find(text);
    if (found != m_map->strings.end())
        return &*found;
    return &*m_map->strings.emplace(text).first;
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
