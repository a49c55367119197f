// CmdSetColor, CmdSetElementColor, CmdSetElementVDWRadius, CmdSetLabel and CmdLabel.
#include "commands/ColorLabelCommands.h"

#include "commands/CommandText.h"
#include "datamodel/object/ChemDoc.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/elements/Element.h"
#include "datamodel/structure/elements/ElementFactory.h"
#include "datamodel/structure/molecule/Atom.h"
#include "datamodel/surface/Annotation.h"

#include <cctype>
#include <cmath>
#include <cstddef>

using Halcyne::ChemDoc;
using Halcyne::Color;
using Halcyne::Command;
using Halcyne::Object;
using Halcyne::OrdCollection;

namespace {

// Recolours atoms and other objects, changes an element's radius, and sets, attaches or removes
// labels, all through one-shot commands. A command's Create turns text into stored parameters
// using the two word readers here, which share a position that moves along the string. Do then
// fetches the tree root from the document, collects its targets into a list and changes them; the
// radius command instead works on the element factory and ignores the document. Collecting first
// matters because the loops unselect or delete the very objects they visit. Copy duplicates the
// parameters.
bool ColorCmdIsBlank(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads one integer as "%d" does (blanks, a sign, digits) from text at pos, clamped to
// 0..255 however many digits it has; false, pos untouched, when none is there.
bool ColorCmdReadByte(const std::string& text, std::size_t& pos, int& value)
{
    // Works on a local index, so a lone sign such as "-" fails without consuming anything.
    std::size_t i = pos;
    while (i < text.size() && ColorCmdIsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t digits = i;
    long magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        // Growth stops once the value passes 255, so it never exceeds 255 * 10 + 9 = 2559 and a
        // very long number cannot overflow. The remaining digits are still consumed: "1000" ends
        // as 255 with pos after its last zero.
        if (magnitude <= 255)
            magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (i == digits)
        return false;
    // A minus sign makes the result 0 whatever the digits are, so "-5" gives 0, while "300" gives
    // 255.
    value = negative ? 0 : magnitude > 255 ? 255 : static_cast<int>(magnitude);
    pos = i;
    return true;
}

// The word starting at or after pos (blanks skipped, as "%s" reads); pos moves past it.
std::string LabelCmdNextWord(const std::string& text, std::size_t& pos)
{
    while (pos < text.size() && ColorCmdIsBlank(text[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !ColorCmdIsBlank(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

} // namespace

// CmdSetColor

std::unique_ptr<CmdSetColor> CmdSetColor::Create(const char* text)
{
    const std::string all = text != nullptr ? text : "";
    int rgb[3] = {0, 0, 0};
    std::size_t pos = 0;
    // Stops at the first channel that does not read, leaving it and the later ones at 0. Commas
    // are not skipped, so "10,20,30" gives red 10 and nothing else, while "10 20 30" fills all
    // three.
    for (int& channel : rgb) {
        if (!ColorCmdReadByte(all, pos, channel))
            break;
    }
    return std::make_unique<CmdSetColor>(Color(rgb[0], rgb[1], rgb[2], 0));
}

std::unique_ptr<Command> CmdSetColor::Copy() const
{
    return std::make_unique<CmdSetColor>(*this);
}

// A missing document or root counts as unsuitable, and something must be selected.
bool CmdSetColor::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected(Halcyne::FilterType(Object::classType));
}

bool CmdSetColor::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    // The list is complete before the loop starts, so unselecting an object cannot change which
    // objects are still to be coloured.
    OrdCollection objects;
    root->GetApplicableObjects(objects, Object::classType);
    for (int i = 0; i < objects.GetSize(); ++i) {
        Object* object = objects.GetAt(i);
        object->SetColor(m_color);
        object->UnSelect(true);
    }
    return objects.GetSize() > 0;
}

// CmdSetElementColor

std::unique_ptr<Command> CmdSetElementColor::Copy() const
{
    return std::make_unique<CmdSetElementColor>(*this);
}

// Walks the atoms of the entire tree, whatever is selected, and counts the real changes to decide
// the result. Running it twice in a row therefore returns false the second time.
bool CmdSetElementColor::Do(ChemDoc* doc)
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    int changed = 0;
    Halcyne::DescendentIterator it(root, Halcyne::Atom::classType, false);
    while (Object* o = it.GetNext()) {
        auto* atom = static_cast<Halcyne::Atom*>(o);
        const Halcyne::Element* element = atom->GetElement();
        if (element == nullptr)
            continue;
        const Color color = element->GetColor();
        // Only the RGB values are compared, so an atom that already shows its element's colour is
        // neither written nor counted.
        if (atom->GetColor().GetRGB() != color.GetRGB()) {
            atom->SetColor(color);
            ++changed;
        }
    }
    return changed > 0;
}

// CmdSetElementVDWRadius

std::unique_ptr<Command> CmdSetElementVDWRadius::Copy() const
{
    return std::make_unique<CmdSetElementVDWRadius>(*this);
}

bool CmdSetElementVDWRadius::Do(ChemDoc*)
{
    Halcyne::ElementFactory* factory = Halcyne::ElementFactory::GetElementFactory();
    if (factory == nullptr)
        return false;
    // The table answers every type, unknown ones with its null element: refuse those, so the
    // shared null element never takes the radius.
    const Halcyne::Element* element = factory->FindElementByType(m_element);
    if (m_element == Halcyne::ElementUnknown || element == nullptr || element->GetType() != m_element)
        return false;
    // The finite test is needed beside the sign test: a NaN compares false with <= 0 and would
    // otherwise get through to the shared table.
    if (!std::isfinite(m_radius) || m_radius <= 0.0f)
        return false;
    factory->ChangeVDWRadius(m_element, m_radius);
    return true;
}

// CmdSetLabel

std::unique_ptr<CmdSetLabel> CmdSetLabel::Create(const char* text)
{
    return std::make_unique<CmdSetLabel>(text != nullptr ? text : "");
}

std::unique_ptr<Command> CmdSetLabel::Copy() const
{
    return std::make_unique<CmdSetLabel>(*this);
}

bool CmdSetLabel::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->IsAnySelected();
}

bool CmdSetLabel::Do(ChemDoc* doc)
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    OrdCollection selected;
    root->GetSelectionSet(selected, 0);
    // An empty selection returns before anything is written, so false means that no label changed.
    if (selected.GetSize() == 0)
        return false;
    for (int i = 0; i < selected.GetSize(); ++i)
        selected.GetAt(i)->SetLabel(m_text);
    return true;
}

// CmdLabel

const char* const CmdLabel::kCustomTextProperty = "Custom Text";

CmdLabel::CmdLabel() : m_classType(Object::classType) {}

CmdLabel::CmdLabel(const std::string& propertyName, unsigned classType, const std::string& customText,
                   const Halcyne::Font& font, const Color& color)
    : m_propertyName(propertyName), m_customText(customText), m_classType(classType), m_font(font), m_color(color)
{
}

// Splits off the class name and the property word. A class name alone, such as "Atom", leaves the
// property empty, which turns the command into one that removes labels from parents of that class.
std::unique_ptr<CmdLabel> CmdLabel::Create(const char* text)
{
    const std::string all = text != nullptr ? text : "";
    std::size_t pos = 0;
    const std::string className = LabelCmdNextWord(all, pos);
    const std::string second = LabelCmdNextWord(all, pos);
    const unsigned classType = Object::FindClassTypeCommon(className);
    if (classType == 0)
        return nullptr;
    std::string property = second, custom;
    if (Halcyne::cmdtext::EqualsNoCase(second, "CustomText")) {
        // The typed keyword has no space but the stored name has one, and Do compares against the
        // stored name exactly. Other property words are kept in the case they were typed.
        property = kCustomTextProperty;
        // One blank after the word, then the rest; nothing when the text ends there.
        if (pos < all.size())
            custom = all.substr(pos + 1);
    }
    return std::make_unique<CmdLabel>(property, classType, custom, Halcyne::Font::DefaultFont(),
                                      Color::Green());
}

std::unique_ptr<Command> CmdLabel::Copy() const
{
    return std::make_unique<CmdLabel>(*this);
}

bool CmdLabel::IsSuitable(const ChemDoc* doc) const
{
    const Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    return root != nullptr && root->GetNumChildren() > 0;
}

// The property name picks the branch: a name attaches labels to applicable objects, an empty name
// deletes existing ones. Both branches return true even when they find nothing to work on.
bool CmdLabel::Do(ChemDoc* doc)
{
    Halcyne::TreeRoot* root = doc != nullptr ? doc->GetTreeRoot() : nullptr;
    if (root == nullptr)
        return false;
    if (!m_propertyName.empty()) {
        OrdCollection objects;
        root->GetApplicableObjects(objects, m_classType);
        const bool custom = m_propertyName == kCustomTextProperty;
        for (int i = 0; i < objects.GetSize(); ++i) {
            Object* object = objects.GetAt(i);
            // The class type may match objects that are not Geometric, and the static_cast below
            // is only valid after this test.
            if (!object->IsA(Halcyne::Geometric::classType))
                continue;
            Halcyne::AnnotationProperty* label = Halcyne::AnnotationProperty::Create(
                static_cast<Halcyne::Geometric*>(object), m_propertyName, m_color, custom);
            // No label may come back for an object; that object is skipped and the loop carries on
            // with the others.
            if (label != nullptr) {
                label->SetFont(m_font);
                label->SetLabel(m_customText);
            }
        }
        return true;
    }
    OrdCollection labels;
    root->GetApplicableObjects(labels, Halcyne::Annotation::classType);
    // Last first: a label below another label goes before its parent does.
    for (int i = labels.GetSize() - 1; i >= 0; --i) {
        Object* label = labels.GetAt(i);
        const Halcyne::TreeNode* parent = label->GetParent();
        // Only the direct parent is tested. With the Atom class, a label hanging on a bond stays,
        // even if it is in the list.
        if (parent == nullptr || !parent->IsA(m_classType))
            continue;
        label->SetParent(nullptr); // hands it back; the tree owned it until now
        // The label is destroyed at the end of this turn. It must be detached first, or its parent
        // would keep a pointer to a deleted child.
        std::unique_ptr<Object> owned(label);
    }
    return true;
}
