// The element factory: builds the pool from the built-in table and keeps it for the process.
#include "datamodel/structure/elements/ElementFactory.h"

#include "core/StringUtils.h"
#include "datamodel/structure/elements/ElementTable.h"

#include <algorithm>

namespace Halcyne {

namespace {

// Owns the pool of element records, fills it from the built-in table and finds records by symbol,
// name, type, atomic number or position. The indices hold pool positions rather than pointers, so
// the operations that add, remove or reset records end with RebuildIndices. The const finders
// answer a miss with the null element instead of a null pointer. Colour and radius changes write
// into the shared records directly and need no rebuild, as no index depends on those values.
char ElementUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool ElementNameEquals(const std::string& a, const std::string& b)
{
    return StringUtils::EqualsIgnoringCase(a, b);
}

// A static inside a function is created at the first call, so the factory can be fetched even by a
// static initialiser that runs before those of this file.
std::unique_ptr<ElementFactory>& ElementFactoryInstance()
{
    // Freed when the library unloads.
    static std::unique_ptr<ElementFactory> instance;
    return instance;
}

// Builds the table while the library loads.
const ElementFactory* const elementFactoryAtLoad = ElementFactory::GetElementFactory();

} // namespace

ElementFactory* ElementFactory::GetElementFactory()
{
    auto& instance = ElementFactoryInstance();
    if (!instance)
        instance.reset(new ElementFactory);
    return instance.get();
}

ElementFactory::ElementFactory()
{
    m_pool.reserve(kElementTableRows);
    for (int row = 0; row < kElementTableRows; ++row) {
        auto element = std::unique_ptr<Element>(new Element);
        InitElementData(*element, row);
        element->SetUser(false);
        m_pool.push_back(std::move(element));
    }
    m_elementCount = kElementTableRows;
    RebuildIndices();
}

ElementFactory::~ElementFactory() = default;

// Writes the table's fields but not the user flag, which the callers clear themselves. row is not
// checked and must lie from 0 to kElementTableRows - 1.
void ElementFactory::InitElementData(Element& element, int row) const
{
    const ElementTableEntry& entry = GetElementTable()[row];
    element.SetAtomicNumber(entry.atomicNumber);
    element.SetType(entry.type);
    element.SetSymbol(entry.symbol);
    element.SetName(entry.name);
    element.SetVDWRadius(entry.vdwRadius);
    element.SetCovalentRadius(entry.covalentRadius);
    element.SetCommonOxidationState(entry.commonOxidationState);
    element.SetOxidationStates(entry.oxidationStates, entry.numOxidationStates);
    element.SetAtomicWeight(entry.atomicWeight);
    element.SetExactMass(entry.exactMass);
    element.SetColor(entry.color);
}

// Starts from nothing, because an erase shifts later positions and a replacement may bring another
// type or number. Where elements share a type, the lowest pool position wins.
void ElementFactory::RebuildIndices()
{
    m_bySymbol.clear();
    m_firstByType.clear();
    m_firstByDirectType.assign(kDirectTypes, 0);
    m_firstByNumber.clear();
    for (std::size_t i = 0; i < m_pool.size(); ++i) {
        const Element& element = *m_pool[i];
        m_bySymbol.emplace(element.GetSymbol(), i);
        m_firstByType.emplace(element.GetType(), i);
        // Positions are stored plus one so that 0 can mean no element: pool position 0 is kept as
        // 1, and FindMutableByType subtracts the one again.
        if (const int32_t type = element.GetType(); type >= 0 && type < kDirectTypes && m_firstByDirectType[type] == 0)
            m_firstByDirectType[type] = i + 1;
        m_firstByNumber.emplace(element.GetAtomicNumber(), i);
    }
    const auto unknown = m_bySymbol.find("?");
    // The element with symbol "?" answers failed lookups; without one, the first in the pool does.
    m_nullPosition = unknown != m_bySymbol.end() ? unknown->second : 0;
}

const Element* ElementFactory::ReturnNullElement() const
{
    return m_pool[m_nullPosition].get();
}

// The key is the first letter in upper case, plus the folded second one only when the text has
// exactly two characters. A longer text is looked up by its first letter alone, so "Cxy" finds the
// same element as "c".
const Element* ElementFactory::FindElement(const std::string& symbol) const
{
    std::string key;
    if (!symbol.empty() && symbol[0] != '\0') {
        key += ElementUpperAscii(symbol[0]);
        if (symbol.size() == 2 && symbol[1] != '\0')
            key += StringUtils::FoldAscii(symbol[1]);
    }
    const auto it = m_bySymbol.find(key);
    return it != m_bySymbol.end() ? m_pool[it->second].get() : ReturnNullElement();
}

const Element* ElementFactory::FindElementByName(const std::string& name) const
{
    for (const auto& element : m_pool)
        if (ElementNameEquals(element->GetName(), name))
            return element.get();
    return ReturnNullElement();
}

// Gives null on a miss, so that ResetElementData can skip a row and FindElementByType can choose
// the fallback.
Element* ElementFactory::FindMutableByType(ElementType type) const
{
    if (type >= 0 && type < kDirectTypes) {
        const std::size_t at = m_firstByDirectType[static_cast<std::size_t>(type)];
        return at != 0 ? m_pool[at - 1].get() : nullptr;
    }
    const auto it = m_firstByType.find(type);
    return it != m_firstByType.end() ? m_pool[it->second].get() : nullptr;
}

const Element* ElementFactory::FindElementByType(ElementType type) const
{
    const Element* element = FindMutableByType(type);
    return element ? element : ReturnNullElement();
}

const Element* ElementFactory::FindElementByAtomicNumber(int atomicNumber) const
{
    const auto it = m_firstByNumber.find(atomicNumber);
    return it != m_firstByNumber.end() ? m_pool[it->second].get() : ReturnNullElement();
}

const std::string& ElementFactory::GetElementName(ElementType type) const
{
    return FindElementByType(type)->GetName();
}

const std::string& ElementFactory::GetElementSymbol(ElementType type) const
{
    return FindElementByType(type)->GetSymbol();
}

const Element* ElementFactory::ElementAtPosition(std::size_t position) const
{
    return position < m_pool.size() ? m_pool[position].get() : ReturnNullElement();
}

// index counts from -1: -1 is pool position 0, and 0 is position 1. A plain int selects this
// overload, while an ElementType selects the one that searches by type.
const std::string& ElementFactory::GetElementName(int index) const
{
    return index < -1 ? ReturnNullElement()->GetName()
                      : ElementAtPosition(static_cast<std::size_t>(index) + 1)->GetName();
}

const std::string& ElementFactory::GetElementSymbol(int index) const
{
    return index < -1 ? ReturnNullElement()->GetSymbol()
                      : ElementAtPosition(static_cast<std::size_t>(index) + 1)->GetSymbol();
}

// An element with a known symbol takes over the old one's position and leaves the count as it was;
// a new symbol is appended. The symbol is compared as it stands, without the case folding of
// FindElement.
bool ElementFactory::AddUserElement(std::unique_ptr<Element> element)
{
    if (!element)
        return false;
    element->SetUser(true);
    const auto it = m_bySymbol.find(element->GetSymbol());
    if (it != m_bySymbol.end()) {
        // Atoms may still point at the replaced record: keep it alive.
        m_retired.push_back(std::move(m_pool[it->second]));
        m_pool[it->second] = std::move(element);
    } else {
        m_pool.push_back(std::move(element));
        ++m_elementCount;
    }
    RebuildIndices();
    return true;
}

// Hands the record over to the caller, who then decides how long it lives. A record it had
// replaced stays among the retired ones and is not put back.
std::unique_ptr<Element> ElementFactory::RemoveUserElement(const Element* element)
{
    if (!element || !element->GetUser())
        return nullptr;
    const auto it = m_bySymbol.find(element->GetSymbol());
    // The symbol must lead to this very record; a retired record or a copy with the same symbol is
    // refused.
    if (it == m_bySymbol.end() || m_pool[it->second].get() != element)
        return nullptr;
    const std::size_t position = it->second;
    std::unique_ptr<Element> removed = std::move(m_pool[position]);
    m_pool.erase(m_pool.begin() + static_cast<std::ptrdiff_t>(position));
    --m_elementCount;
    RebuildIndices();
    return removed;
}

// Changes the shared record in place, so atoms pointing at it see the new colour without being
// updated. The user flag stays as it was, and ElementUnknown is ignored.
void ElementFactory::ChangeColor(ElementType type, const Color& color)
{
    if (type == ElementUnknown)
        return;
    Element* element = FindMutableByType(type);
    (element ? element : const_cast<Element*>(ReturnNullElement()))->SetColor(color);
}

void ElementFactory::ChangeVDWRadius(ElementType type, float radius)
{
    if (type == ElementUnknown)
        return;
    Element* element = FindMutableByType(type);
    (element ? element : const_cast<Element*>(ReturnNullElement()))->SetVDWRadius(radius);
}

// GetBondingRadius is computed from this value, so distance bonding changes with it.
void ElementFactory::ChangeCovalentRadius(ElementType type, float radius)
{
    if (type == ElementUnknown)
        return;
    Element* element = FindMutableByType(type);
    (element ? element : const_cast<Element*>(ReturnNullElement()))->SetCovalentRadius(radius);
}

// Writes the table back into the existing records, so pointers to them stay valid. Elements whose
// type is not in the table are left alone, and a user element found under a table type becomes
// built-in again.
void ElementFactory::ResetElementData()
{
    for (int row = 0; row < kElementTableRows; ++row) {
        // A row whose type no element has any more is skipped rather than written over the
        // unknown element.
        if (Element* element = FindMutableByType(GetElementTable()[row].type)) {
            InitElementData(*element, row);
            element->SetUser(false);
        }
    }
    // The loop may have restored symbols and numbers that the old indices do not know. Types were
    // written back unchanged, so the lookups inside the loop still held.
    RebuildIndices();
}

void ElementFactory::ResetElementData(ElementType type)
{
    if (type == ElementUnknown)
        return;
    for (int row = 0; row < kElementTableRows; ++row) {
        if (GetElementTable()[row].type != type)
            continue;
        if (Element* element = FindMutableByType(type)) {
            InitElementData(*element, row);
            element->SetUser(false);
        }
    }
    RebuildIndices();
}

// The caller owns the copy, which is marked as a user element. A number that no element has yields
// a copy of the null element.
std::unique_ptr<Element> ElementFactory::CopyElement(int atomicNumber) const
{
    return std::unique_ptr<Element>(new Element(*FindElementByAtomicNumber(atomicNumber)));
}

} // namespace Halcyne
