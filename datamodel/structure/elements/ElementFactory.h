// The process-wide element table: owns every element record, finds them by symbol, name,
// type or atomic number, accepts user elements and changes radii and colours for the whole
// process. Lookups never fail: a miss gives the unknown element "?".
#pragma once

#include "datamodel/structure/elements/Element.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halcyne {

class ElementFactory {
public:
    // The instance; built by the library's static initialisers, before any other use.
    static ElementFactory* GetElementFactory();

    ElementFactory(const ElementFactory&) = delete;
    ElementFactory& operator=(const ElementFactory&) = delete;
    ~ElementFactory();

    // By symbol: the first letter in either case, a second letter (for a two-letter text) in
    // either case; a text of three or more characters is looked up by its first letter alone.
    const Element* FindElement(const std::string& symbol) const;
    // By name, ignoring case; the first match in pool order.
    const Element* FindElementByName(const std::string& name) const;
    const Element* FindElementByType(ElementType type) const;
    const Element* FindElementByAtomicNumber(int atomicNumber) const;

    // The number of elements, the unknown element not counted (103 for the built-in table).
    int GetNumElements() const { return m_elementCount - 1; }

    const std::string& GetElementName(ElementType type) const;
    const std::string& GetElementSymbol(ElementType type) const;
    // The name or symbol of the pool entry at position index + 1; the unknown element's when
    // the pool is shorter.
    const std::string& GetElementName(int index) const;
    const std::string& GetElementSymbol(int index) const;

    // Stores a user element under its symbol; the pool owns it from then on. An element
    // already stored under that symbol leaves the pool but stays alive (atoms may point at
    // it), and the count is unchanged by such a replacement. False only for a null element.
    bool AddUserElement(std::unique_ptr<Element> element);
    // Takes the very element passed out of the pool and hands it back to the caller; null
    // when it is not the pool's entry under its symbol or is not a user element.
    std::unique_ptr<Element> RemoveUserElement(const Element* element);

    // Change one field of the element of that type for every atom in the process (the unknown
    // element's when no element has the type); nothing for type 0.
    void ChangeColor(ElementType type, const Color& color);
    void ChangeVDWRadius(ElementType type, float radius);
    void ChangeCovalentRadius(ElementType type, float radius);

    // Refill the elements of the built-in types (all, or one type; nothing for type 0) from
    // the built-in table.
    void ResetElementData();
    void ResetElementData(ElementType type);

private:
    friend struct ElementTestAccess;

    ElementFactory();

    std::unique_ptr<Element> CopyElement(int atomicNumber) const;
    void InitElementData(Element& element, int row) const;
    const Element* ReturnNullElement() const;
    Element* FindMutableByType(ElementType type) const;
    const Element* ElementAtPosition(std::size_t position) const;
    void RebuildIndices();

    // Pool order is insertion order: the built-in rows first, then user elements; a
    // replacement takes the position of the entry it replaces.
    std::vector<std::unique_ptr<Element>> m_pool;
    std::unordered_map<std::string, std::size_t> m_bySymbol;
    // First pool position of each type and atomic number, rebuilt when the pool changes. The
    // usual types (every atom made or read asks for its type) are also found by position:
    // the pool position plus one, 0 for none.
    static constexpr int32_t kDirectTypes = 256;
    std::unordered_map<int32_t, std::size_t> m_firstByType;
    std::vector<std::size_t> m_firstByDirectType;
    std::unordered_map<int32_t, std::size_t> m_firstByNumber;
    std::size_t m_nullPosition = 0; // of "?", else the first element
    // Replaced elements, kept alive until the process ends.
    std::vector<std::unique_ptr<Element>> m_retired;
    int m_elementCount = 0;
};

} // namespace Halcyne
