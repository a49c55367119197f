// SchemaDictionaryArchive: the property archive of document files and clipboard blocks. It
// writes each class hierarchy once and then its index, and each class's property count, names,
// array flags and storage kinds once, the first time they occur; later objects of a class carry
// only their array lengths and values. Writer and reader build the same dictionary as they walk
// the same objects in the same order. Every stream starts with an empty dictionary.
#pragma once

#include "datamodel/object/ClassHierarchy.h"
#include "datamodel/object/PropertyArchive.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class SchemaDictionary {
public:
    struct ClassEntry {
        int propertyCount = -1; // until written or read
        int classIndex = 0;     // 1 for the stream's first class, 2 for the second, ...
        ClassHierarchy hierarchy;
        std::vector<std::string> names; // by position
        std::unordered_map<std::string, int> positions;
        std::vector<int> kinds;      // -1 until written or read
        std::vector<int> arrayFlags; // 1 array, 0 scalar, -1 until written or read
        int cursor = -1;             // the position used last
        bool duplicateNames = false; // a stream named a property twice: the map decides
    };

    SchemaDictionary() = default;
    SchemaDictionary(const SchemaDictionary&) = delete;
    SchemaDictionary& operator=(const SchemaDictionary&) = delete;
    virtual ~SchemaDictionary() = default;

    void WriteClassHierarchy(const ClassHierarchy& hierarchy, CArchive& ar);
    // The index of a class entered before, and true; false (nothing written) for a new class.
    bool WriteKnownClass(const std::string& className, CArchive& ar);
    // Whether the class's property count is still to be written.
    bool WantsNumberOfProperties(const std::string& className);
    // A class index that the stream never introduced raises CArchiveException.
    ClassHierarchy ReadClassHierarchy(CArchive& ar);
    // The same after its leading class index (0: a new class follows) has been read.
    ClassHierarchy ReadClassHierarchy(uint32_t known, CArchive& ar);
    void WriteNumberOfProperties(const std::string& className, int count, CArchive& ar);
    int ReadNumberOfProperties(const std::string& className, CArchive& ar);
    // The writers answer true when the name and flag (the kind) of that class's property are
    // known now, so that later calls for them write nothing.
    bool WritePropertyName(const std::string& className, const std::string& propertyName, bool isArray, CArchive& ar);
    std::string ReadPropertyName(const std::string& className, int position, bool& isArray, CArchive& ar);
    bool WritePropertyType(const std::string& className, const std::string& propertyName, int kind, CArchive& ar);
    int ReadPropertyType(const std::string& className, const std::string& propertyName, CArchive& ar);

    const ClassEntry* FindEntry(const std::string& className) const;
    // The entry a stream's class index names now, or null.
    const ClassEntry* FindIndexedEntry(uint32_t classIndex) const;
    // How many class entries were made so far, replaced ones included: while it stays the
    // same, every answer the dictionary gave about a known position, name or kind stands.
    uint64_t GetEntriesMade() const { return m_entriesMade; }

private:
    ClassEntry* Find(const std::string& className);
    // The position of the name among the entry's names, or -1; leaves the cursor there.
    static int FindPosition(ClassEntry& entry, const std::string& propertyName);
    ClassEntry& Enter(const ClassHierarchy& hierarchy, int classIndex);

    std::unordered_map<std::string, ClassEntry> m_classes; // by most derived name
    std::unordered_map<int, std::string> m_indexNames;     // filled while reading
    // The entries asked for last, tried before the map: an object's calls walk its few class
    // levels in turn, object after object.
    struct Recent {
        const std::string* name = nullptr;
        ClassEntry* entry = nullptr;
    };
    static constexpr std::size_t recentCount = 16;
    std::array<Recent, recentCount> m_recent{};
    std::size_t m_recentNext = 0;
    std::size_t m_recentHit = 0;
    std::size_t m_recentBefore = 0;
    uint64_t m_entriesMade = 0;
    void Remember(const std::string* name, ClassEntry* entry);
};

class SchemaDictionaryArchive : public PropertyArchive {
public:
    explicit SchemaDictionaryArchive(CArchive& archive);
    ~SchemaDictionaryArchive() override;

    void WriteClassHierarchy(const ClassHierarchy& hierarchy) override;
    bool WriteKnownClassHierarchy(const std::string& className) override;
    bool WantsNumberOfProperties(const std::string& className) const override;
    ClassHierarchy ReadClassHierarchy() override;
    // ReadClassHierarchy after its leading class index has been read.
    ClassHierarchy ReadClassHierarchyAfterIndex(uint32_t known);
    void WriteNumberOfProperties(const std::string& className, int count) override;
    int ReadNumberOfProperties(const std::string& className) override;
    std::string ReadPropertyName(const std::string& className, int position, bool& isArray) override;
    int ReadPropertyType(const std::string& className, const std::string& propertyName) override;

    const SchemaDictionary& GetDictionary() const { return *m_dictionary; }

protected:
    bool EmitPropertyName(const std::string& className, const std::string& propertyName, bool isArray) override;
    bool EmitPropertyType(const std::string& className, const std::string& propertyName, int kind) override;

private:
    std::unique_ptr<SchemaDictionary> m_dictionary;
};

} // namespace Halcyne
