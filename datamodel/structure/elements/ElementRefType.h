// The element value kind of shown properties: a pointer to a record of the element table (not
// owned), shown as the element's name and set from a name.
#pragma once

#include "datamodel/object/ObjectProperty.h"

namespace Halcyne {

class Element;

class ElementRefType : public ObjectProperty::Type {
public:
    explicit ElementRefType(const Element* element) : m_element(element) {}
    std::unique_ptr<Type> Copy() const override { return std::make_unique<ElementRefType>(*this); }
    // The element's name, not its symbol.
    std::string GetStringValue() const override;
    // By name, ignoring case; an unknown name gives the unknown element "?".
    bool SetStringValue(const std::string& text) override;
    std::string GetType() const override { return "Element"; }
    const Element* GetElement() const { return m_element; }

private:
    const Element* m_element;
};

} // namespace Halcyne
