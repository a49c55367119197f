// The element value kind of shown properties.
#include "datamodel/structure/elements/ElementRefType.h"

#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"

namespace Halcyne {

// Shows a held element by its name and, given a name, swaps the held pointer for the element
// table's record; the table keeps ownership, and a null pointer shows as empty text.
std::string ElementRefType::GetStringValue() const
{
    return m_element != nullptr ? m_element->GetName() : std::string();
}

bool ElementRefType::SetStringValue(const std::string& text)
{
    const Element* element = ElementFactory::GetElementFactory()->FindElementByName(text);
    if (element == nullptr)
        return false;
    m_element = element;
    return true;
}

} // namespace Halcyne
