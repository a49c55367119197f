// ClassHierarchy: an object's plain class names from the most derived to "Base", as the
// property stream stores them with every object so that a reader can create the nearest class
// it knows.
#pragma once

#include "platform/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {

class ClassHierarchy : public CObject {
public:
    ClassHierarchy() = default;
    ClassHierarchy(const ClassHierarchy&) = default;
    ClassHierarchy& operator=(const ClassHierarchy&) = default;
    ~ClassHierarchy() override = default;

    // Puts the name in front: each class adds its own name after its base class's.
    void AddClass(const std::string& name);
    // The most derived name, or the empty string.
    std::string GetClassName() const;
    const std::vector<std::string>& GetNames() const { return m_names; }
    // Empties the list and keeps its room, for a writer that builds one hierarchy after another.
    void Clear() { m_names.clear(); }

    // A 32-bit count, then each name in the string form, most derived first. Loading appends
    // the stored names; a count of 0 or less reads nothing more.
    void Serialize(CArchive& ar) override;

    // A new object of the first name that has a factory; null when none has.
    std::unique_ptr<CObject> CreateMostKnownDerivedObject() const;

private:
    std::vector<std::string> m_names; // most derived first
};

} // namespace Halcyne
