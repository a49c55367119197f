// The label dialog as a plain model: the classes of the document (or of the selection) by
// common name, the attributes of the chosen class ("Custom Text" and a first object's property
// names in byte order), the custom text, the font and the colour; Apply runs one CmdLabel and,
// when it succeeds, remembers the choices for the next opening in the process.
#pragma once

#include "core/Color.h"

#include <map>
#include <string>
#include <vector>

class CqvxVeskCtrl;

namespace Halcyne {
class TreeRoot;
}

class LabelDialogModel {
public:
    static constexpr int kClassList = 312, kAttributeList = 313, kCustomText = 314, kCustomFrame = 316;
    static constexpr int kFaceList = 1004, kSizeList = 1005, kColorButton = 1003, kApply = 315;
    static constexpr std::size_t kCustomTextLimit = 120;
    static constexpr const char* kCustomTextEntry = "Custom Text";

    // What a successful Apply leaves for the next opening.
    struct Remembered {
        std::string className;
        std::string attribute;
        std::string face = "Arial";
        long size = 10;
        Halcyne::Color color{0, 255, 0};
    };
    static Remembered& Last();
    // The size list's entries.
    static const std::vector<std::string>& SizeEntries();

    LabelDialogModel();

    // The opening: lists filled and the remembered choices selected. faces is the font-name
    // list.
    void Open(const Halcyne::TreeRoot* root, std::vector<std::string> faces);
    // Selection changes, typing and the colour dialog's answer.
    void SelectClass(int index);
    void SelectAttribute(int index);
    void TypeCustomText(const std::string& text);
    void SelectFace(int index) { m_faceSelection = index; }
    void SelectSize(int index);
    void TypeSize(const std::string& text) { m_sizeText = text; }
    void SetColor(const Halcyne::Color& color) { m_color = color; }
    // Runs the label command through the control; true when it ran.
    bool Apply(CqvxVeskCtrl& control);
    // Cancel empties the lists, the map and the custom text.
    void Cancel();

    // Fills the attributes of the class; true when the remembered attribute is among the
    // property names.
    bool FillAttributes(const std::string& className);
    // The label every annotation of the class's applicable objects shares; empty when they
    // differ or there is none.
    std::string CommonAnnotationText(const std::string& className) const;

    const std::vector<std::string>& GetClassEntries() const { return m_classEntries; }
    int GetClassSelection() const { return m_classSelection; }
    const std::string& GetClassName() const { return m_className; }
    unsigned GetClassType() const { return m_classType; }
    const std::vector<std::string>& GetAttributes() const { return m_attributes; }
    int GetAttributeSelection() const { return m_attributeSelection; }
    const std::string& GetCustomText() const { return m_customText; }
    bool IsCustomTextEnabled() const { return m_customEnabled; }
    const std::vector<std::string>& GetFaces() const { return m_faces; }
    int GetFaceSelection() const { return m_faceSelection; }
    const std::string& GetSizeText() const { return m_sizeText; }
    int GetSizeSelection() const { return m_sizeSelection; }
    const Halcyne::Color& GetColor() const { return m_color; }

private:
    void SelectAttributePrefix(const std::string& text);
    void EnableCustomText(const std::string& className);

    const Halcyne::TreeRoot* m_root = nullptr;
    std::string m_className;
    unsigned m_classType = 0;
    std::string m_propertyName;
    std::string m_customText;
    bool m_customEnabled = false;
    std::vector<std::string> m_classNames;
    std::map<std::string, std::string> m_classMap; // common name -> class name
    std::vector<std::string> m_classEntries;
    int m_classSelection = -1;
    std::vector<std::string> m_attributes;
    int m_attributeSelection = -1;
    std::vector<std::string> m_faces;
    int m_faceSelection = -1;
    std::string m_sizeText;
    int m_sizeSelection = -1;
    Halcyne::Color m_color;
};
