// The label dialog's model: class and attribute lists, the custom text and the Apply step.
#include "control/styles/LabelDialogModel.h"

#include "commands/ColorLabelCommands.h"
#include "control/core/VeskControl.h"
#include "control/styles/StylePageModels.h"
#include "core/Font.h"
#include "datamodel/object/Filters.h"
#include "datamodel/object/ObjectProperty.h"
#include "datamodel/object/OrdCollection.h"
#include "datamodel/object/TreeIterators.h"
#include "datamodel/object/TreeRoot.h"
#include "datamodel/structure/molecule/Atom3d.h"
#include "datamodel/surface/Annotation.h"

#include <algorithm>

using Halcyne::Object;

// Turns the document's tree into lists of classes and attributes, and the user's choices into one
// CmdLabel. Open gathers the classes, picks a starting class and lets FillAttributes build the
// attribute list from the first object of that class; SelectClass repeats that last step.
// Selections are indexes into these lists, so they have to be set again after each refill. Apply
// reads the selections and, on success, stores them in the static Remembered record, which every
// model in the process shares and Open reads back.
LabelDialogModel::Remembered& LabelDialogModel::Last()
{
    static Remembered last;
    return last;
}

const std::vector<std::string>& LabelDialogModel::SizeEntries()
{
    static const std::vector<std::string> kSizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                    "22", "24", "26", "28", "36", "48", "72"};
    return kSizes;
}

LabelDialogModel::LabelDialogModel()
    : m_className(Halcyne::Atom3d::className), m_classType(Halcyne::Atom3d::classType), m_color(Last().color)
{
}

// Rebuilds the state for a new showing. The root is kept by pointer and not owned, so it must
// outlive later class and attribute choices; a null root gives an empty class list and leaves
// Custom Text as the sole attribute.
void LabelDialogModel::Open(const Halcyne::TreeRoot* root, std::vector<std::string> faces)
{
    m_root = root;
    m_customText.clear();
    m_customEnabled = false;
    m_classNames.clear();
    m_classMap.clear();
    if (root != nullptr) {
        // Any selection narrows the list to the selected objects' classes; with none, the whole
        // tree counts.
        if (root->GetNumSelected(Halcyne::TreeRoot::AllObjects) > 0)
            root->GetSelectedClassNames(m_classNames);
        else
            root->GetClassNames(m_classNames, false);
    }
    const Remembered& last = Last();
    const std::string atomCommonName = Halcyne::Base::GetCommonName(Halcyne::Atom3d::className);
    bool atomFound = false;
    bool lastFound = false;
    for (const std::string& name : m_classNames) {
        const std::string common = Halcyne::Base::GetCommonName(name.c_str());
        // Classes sharing a common name collapse into one entry, and the last one met supplies the
        // class name behind it.
        m_classMap.insert_or_assign(common, name);
        atomFound = atomFound || common == atomCommonName;
        lastFound = lastFound || name == last.className;
    }
    // The map iterates in key order, so the entries come out sorted and each can be looked up
    // again in SelectClass.
    m_classEntries.clear();
    for (const auto& [common, name] : m_classMap)
        m_classEntries.push_back(common);

    // Preference runs from the last applied class, if present here, to atoms, then to the first
    // entry. With no classes at all m_className keeps its earlier value.
    if (!last.className.empty() && lastFound)
        m_className = last.className;
    else if (atomFound)
        m_className = Halcyne::Atom3d::className;
    else if (!m_classMap.empty())
        m_className = m_classMap.begin()->second;
    m_classSelection = FindPrefixEntry(m_classEntries, Halcyne::Base::GetCommonName(m_className.c_str()));

    // Has to come before any attribute is selected, since it rebuilds the list and resets the
    // index.
    const bool attributeFound = FillAttributes(m_className);
    if (!last.attribute.empty() && attributeFound) {
        SelectAttributePrefix(last.attribute);
    } else if (last.attribute == kCustomTextEntry) {
        SelectAttributePrefix(kCustomTextEntry);
        EnableCustomText(m_className);
    } else {
        SelectAttributePrefix("Name");
    }

    m_color = last.color;
    m_faces = std::move(faces);
    m_faceSelection = FindPrefixEntry(m_faces, last.face);
    m_sizeSelection = FindPrefixEntry(SizeEntries(), std::to_string(last.size));
    // A remembered size that matches no entry leaves the size text empty.
    m_sizeText = m_sizeSelection >= 0 ? SizeEntries()[static_cast<std::size_t>(m_sizeSelection)] : std::string();
}

bool LabelDialogModel::FillAttributes(const std::string& className)
{
    m_attributes.assign(1, kCustomTextEntry);
    // The old index means nothing in the new list; callers select an attribute afterwards.
    m_attributeSelection = -1;
    bool found = false;
    if (const Halcyne::Base* prototype = Object::FindClassInstance(className.c_str())) {
        // Apply passes this type to the command; an unknown class name leaves the previous type in
        // place.
        m_classType = prototype->GetClassType();
        // One object stands for the whole class, so properties that only later objects carry are
        // not offered. With no such object the list stays at Custom Text.
        const Object* first =
            m_root != nullptr ? m_root->FindDescendent(Halcyne::FilterType(m_classType)) : nullptr;
        if (first != nullptr) {
            Halcyne::ObjectPropertyArray properties;
            first->GetProperties(properties);
            first->GetUserProperties(properties);
            for (const Halcyne::ObjectProperty& property : properties) {
                m_attributes.push_back(property.GetName());
                found = found || property.GetName() == Last().attribute;
            }
        }
    }
    // Sorting can move Custom Text away from the front, so its index is always looked up and never
    // taken as 0.
    std::stable_sort(m_attributes.begin(), m_attributes.end());
    return found;
}

// Walks the annotations under each applicable object and stops at the first label that differs: A,
// A gives A, while A, B gives an empty string.
std::string LabelDialogModel::CommonAnnotationText(const std::string& className) const
{
    if (m_root == nullptr)
        return {};
    Halcyne::OrdCollection objects;
    m_root->GetApplicableObjects(objects, Halcyne::Base::FindClassType(className.c_str()));
    bool any = false;
    std::string text;
    Halcyne::Position position = objects.GetStartPosition();
    while (position) {
        const Object* object = objects.GetNext(position);
        Halcyne::DescendentIterator it(object, Halcyne::Annotation::classType, true);
        while (const Object* annotation = it.GetNext()) {
            const std::string label = annotation->GetLabel();
            // The flag, not an empty text, marks the first label, so an empty label followed by A
            // counts as a difference.
            if (any && label != text)
                return {};
            text = label;
            any = true;
        }
    }
    return text;
}

void LabelDialogModel::SelectAttributePrefix(const std::string& text)
{
    m_attributeSelection = FindPrefixEntry(m_attributes, text);
}

// Preloads the shared label, cut to 120 bytes, and opens the field; until then TypeCustomText
// ignores input.
void LabelDialogModel::EnableCustomText(const std::string& className)
{
    m_customText = CommonAnnotationText(className).substr(0, kCustomTextLimit);
    m_customEnabled = true;
}

void LabelDialogModel::SelectClass(int index)
{
    if (index < 0 || index >= static_cast<int>(m_classEntries.size()))
        return;
    m_classSelection = index;
    m_className = m_classMap[m_classEntries[static_cast<std::size_t>(index)]];
    FillAttributes(m_className);
    // Annotations start on Custom Text with their present label ready to edit; other classes start
    // on Name with the field closed.
    if (m_className != Halcyne::Annotation::className) {
        SelectAttributePrefix("Name");
        m_customText.clear();
        m_customEnabled = false;
    } else {
        SelectAttributePrefix(kCustomTextEntry);
        EnableCustomText(m_className);
    }
}

void LabelDialogModel::SelectAttribute(int index)
{
    if (index < 0 || index >= static_cast<int>(m_attributes.size()))
        return;
    m_attributeSelection = index;
    // Choosing any attribute, even the current one again, discards typed text; Custom Text then
    // reloads it from the annotations.
    m_customText.clear();
    if (index == FindPrefixEntry(m_attributes, kCustomTextEntry))
        EnableCustomText(m_className);
    else
        m_customEnabled = false;
}

void LabelDialogModel::TypeCustomText(const std::string& text)
{
    if (m_customEnabled)
        m_customText = text.substr(0, kCustomTextLimit);
}

void LabelDialogModel::SelectSize(int index)
{
    if (index < 0 || index >= static_cast<int>(SizeEntries().size()))
        return;
    m_sizeSelection = index;
    // Apply reads the size from the text alone, so picking an entry must update it: index 4 gives
    // 12.
    m_sizeText = SizeEntries()[static_cast<std::size_t>(index)];
}

bool LabelDialogModel::Apply(CqvxVeskCtrl& control)
{
    // Without a valid selection the property name from the previous Apply is used again.
    if (m_attributeSelection >= 0 && m_attributeSelection < static_cast<int>(m_attributes.size()))
        m_propertyName = m_attributes[static_cast<std::size_t>(m_attributeSelection)];
    const std::string customText = m_propertyName == kCustomTextEntry ? m_customText : std::string();
    const std::string face = m_faceSelection >= 0 && m_faceSelection < static_cast<int>(m_faces.size())
                                 ? m_faces[static_cast<std::size_t>(m_faceSelection)]
                                 : std::string("Arial");
    const long size = ReadLabelFontSize(m_sizeText);
    CmdLabel command(m_propertyName, m_classType, customText, Halcyne::Font(face, static_cast<int>(size)), m_color);
    // Zero means the command did not run: the document is not marked modified and the remembered
    // choices stay unchanged.
    if (control.Execute(command, 0, 1) == 0)
        return false;
    control.SetModifiedFlag(true);
    Remembered& last = Last();
    last.className = m_className;
    last.attribute = m_propertyName;
    // The number that was read is remembered, not the typed text.
    last.size = size;
    last.face = face;
    last.color = m_color;
    return true;
}

void LabelDialogModel::Cancel()
{
    // Entries and map are emptied together because each entry is a key of the map. The remembered
    // choices are untouched, so the next opening starts from the last successful Apply.
    m_classEntries.clear();
    m_classMap.clear();
    m_attributes.clear();
    m_customText.clear();
}
