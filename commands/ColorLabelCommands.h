// Commands that recolour objects, change the element table and put or remove labels:
// CmdSetColor, CmdSetElementColor, CmdSetElementVDWRadius, CmdSetLabel and CmdLabel. None sets
// an error message; false is the only failure signal.
#pragma once

#include "commands/CommandRuntime.h"
#include "core/Color.h"
#include "core/Font.h"
#include "datamodel/structure/elements/ElementType.h"

#include <memory>
#include <string>

// Gives one colour to the applicable objects and unselects them.
class CmdSetColor : public Halcyne::Command {
public:
    explicit CmdSetColor(const Halcyne::Color& color) : m_color(color) {}
    CmdSetColor(const CmdSetColor&) = default;
    CmdSetColor& operator=(const CmdSetColor&) = delete;
    // Up to three integers red, green, blue; a missing one is 0, each clamped to 0..255.
    static std::unique_ptr<CmdSetColor> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // False when nothing is applicable.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Color"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    Halcyne::Color GetColor() const { return m_color; }

private:
    Halcyne::Color m_color;
};

// Gives every atom its element's colour; false when no atom changed.
class CmdSetElementColor : public Halcyne::Command {
public:
    CmdSetElementColor() = default;
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Element Color"; }
};

// Changes one element's van der Waals radius in the process-wide table: every document sees
// it and it is not undone. An element outside the table, or a radius that is not positive and
// finite, is refused.
class CmdSetElementVDWRadius : public Halcyne::Command {
public:
    CmdSetElementVDWRadius(Halcyne::ElementType element, float radius) : m_element(element), m_radius(radius) {}
    CmdSetElementVDWRadius(const CmdSetElementVDWRadius&) = default;
    CmdSetElementVDWRadius& operator=(const CmdSetElementVDWRadius&) = delete;

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Element VDW Radius"; }
    bool IsUndoable() const override { return false; }

private:
    Halcyne::ElementType m_element;
    float m_radius;
};

// Sets the label text of every selected object; false when nothing is selected.
class CmdSetLabel : public Halcyne::Command {
public:
    explicit CmdSetLabel(const std::string& text) : m_text(text) {}
    CmdSetLabel(const CmdSetLabel&) = default;
    CmdSetLabel& operator=(const CmdSetLabel&) = delete;
    // The whole text is the label; null gives an empty label.
    static std::unique_ptr<CmdSetLabel> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Set Label"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

// Puts a property label on each applicable object of a class, or, with an empty property name,
// deletes the applicable labels whose parent is of that class. The property "Custom Text"
// shows the command's custom text instead of a value.
class CmdLabel : public Halcyne::Command {
public:
    static const char* const kCustomTextProperty;

    // An empty command for the Object class: it removes every applicable label.
    CmdLabel();
    CmdLabel(const std::string& propertyName, unsigned classType, const std::string& customText,
             const Halcyne::Font& font, const Halcyne::Color& color);
    CmdLabel(const CmdLabel&) = default;
    CmdLabel& operator=(const CmdLabel&) = delete;
    // "Class Property" or "Class CustomText text..."; null for a class name no class has.
    static std::unique_ptr<CmdLabel> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Always true, also when no label could be made.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Label"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    const std::string& GetPropertyName() const { return m_propertyName; }
    const std::string& GetCustomText() const { return m_customText; }
    unsigned GetClassType() const { return m_classType; }
    const Halcyne::Font& GetFont() const { return m_font; }
    Halcyne::Color GetColor() const { return m_color; }

private:
    std::string m_propertyName;
    std::string m_customText;
    unsigned m_classType;
    Halcyne::Font m_font = Halcyne::Font::DefaultFont();
    Halcyne::Color m_color = Halcyne::Color::Green();
};
