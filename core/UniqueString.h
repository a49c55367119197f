// Interned strings: one shared, process-wide string per distinct text, so that the string's
// address can stand for the text (property names are keyed and compared by it).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CArchive;

namespace Halcyne {

class UniqueString;

// Owns the shared strings. The library keeps one instance, UniqueString::m_table; strings are
// never removed before it goes, so every address handed out stays valid.
class UniqueStringTable {
public:
    ~UniqueStringTable();

    // The shared empty string, returned for every null or empty text.
    static const std::string null;

protected:
    constexpr UniqueStringTable() = default;

    // The shared string of the text, created on first use.
    const std::string* Add(const char* text);
    const std::string* Add(std::string_view text);
    // The shared string of the text, or &null when it was never added. Never adds.
    const std::string* Find(const char* text) const;
    const std::string* Find(std::string_view text) const;

private:
    // Copies share nothing: a copy starts without a map, and assignment does nothing.
    UniqueStringTable(const UniqueStringTable&) {}
    UniqueStringTable& operator=(const UniqueStringTable&) { return *this; }

    struct Map;
    Map* m_map = nullptr; // owned; created on first Add
    friend class UniqueString;
};

// A text interned in the process-wide table: equal texts hold the same string address.
class UniqueString {
public:
    UniqueString(const char* text);
    UniqueString(const std::string& text);
    UniqueString(const UniqueString& other);

    UniqueString& operator=(const char* text);
    UniqueString& operator=(const std::string& text);
    UniqueString& operator=(const UniqueString& other);

    const std::string& String() const { return *m_string; }
    // The identity of the text, used as a map key.
    const std::string* StringPtr() const { return m_string; }

    // Stores the text in the string form of the archive; loading interns what was read.
    void Serialize(CArchive& ar);

    static UniqueStringTable m_table;

private:
    void Add(std::string_view text);

    const std::string* m_string; // never null; owned by m_table
};

} // namespace Halcyne
