// CmdDisplayStyle: the base of the display-style commands. Holds a style, a colour and a
// colour-scheme name, each applied only when defined, the scheme names the document offers for
// the kind, and further display-style commands that run after this one (a composite). The
// order of use: construct, SetInitialValues from the document, set what the user chose, run.
#pragma once

#include "commands/CommandRuntime.h"
#include "commands/DisplayStyleSurvey.h"
#include "core/Color.h"

#include <memory>
#include <string>
#include <vector>

namespace Halcyne {
class Object;
class TreeRoot;
}

class CmdDisplayStyle : public Halcyne::Command {
    CMD_DECLARE_DYNAMIC(CmdDisplayStyle)

public:
    ~CmdDisplayStyle() override;

    // Each kind applies its own defined values to its applicable objects.
    bool Execute(Halcyne::ChemDoc* doc) override = 0;
    // Runs this command's Execute, then each sub-command's Execute in order; true when all
    // were. A failure does not stop the later ones.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Display Style"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc* doc) const override;

    // Takes over the values that all applicable objects share.
    virtual void SetInitialValues(const Halcyne::TreeRoot* root);
    virtual long GetStyle() const { return m_style; }
    virtual void SetStyle(long style);
    virtual bool IsStyleDefined() const { return m_styleDefined; }
    virtual void UndefineStyle() { m_styleDefined = false; }
    virtual Halcyne::Color GetColor() const { return m_color; }
    // Defines the colour; the scheme stays.
    virtual void SetColor(const Halcyne::Color& color);
    virtual bool IsColorDefined() const { return m_colorDefined; }
    virtual void UndefineColor() { m_colorDefined = false; }
    virtual std::string GetScheme() const { return m_scheme; }
    // Defines the scheme and undefines the colour.
    virtual void SetScheme(const std::string& scheme);
    virtual bool IsSchemeDefined() const { return !m_scheme.empty(); }
    virtual void UndefineScheme() { m_scheme.clear(); }
    // Appends a copy of the command; false when it cannot be copied.
    virtual bool AddDisplayStyleCommand(const Halcyne::Command* command);

    const std::vector<std::string>& GetSchemeList() const { return m_schemeList; }
    std::vector<std::string>& GetSchemeList() { return m_schemeList; }
    int GetNumSubCommands() const { return static_cast<int>(m_subCommands.size()); }
    const Halcyne::Command* GetSubCommand(int i) const { return m_subCommands[static_cast<std::size_t>(i)].get(); }

    // Splits at the first blank: word before, rest after; without a blank the whole text is
    // the word and rest stays as it was.
    static void ParseStyle(const char* text, std::string& word, std::string& rest);

protected:
    CmdDisplayStyle() = default;
    CmdDisplayStyle(const CmdDisplayStyle& other);
    CmdDisplayStyle& operator=(const CmdDisplayStyle& other);

    // Appends the schemes of the first own-type object below the root and of the first child of
    // every object with a part-type child, each new name once (the survey gathered the parents
    // of partType).
    void MakeSchemeList(const DisplayStyleSurvey& survey, unsigned ownType, unsigned partType);
    // The same into names, asking each class of the type that occurs in the tree.
    static void BuildSchemeList(const Halcyne::TreeRoot* root, unsigned type, std::vector<std::string>& names);
    // At least one visible object of the class and at least one applicable one.
    static bool HasApplicable(const Halcyne::ChemDoc* doc, unsigned classType);
    static bool HasApplicable(const DisplayStyleSurvey& survey, unsigned classType);

    // The scheme name without the defining rules of SetScheme.
    void StoreScheme(const std::string& scheme) { m_scheme = scheme; }

private:
    bool m_styleDefined = false;
    long m_style = 0;
    bool m_colorDefined = false;
    Halcyne::Color m_color{0, 255, 0, 0};
    std::string m_scheme;
    std::vector<std::string> m_schemeList;
    std::vector<std::unique_ptr<Halcyne::Command>> m_subCommands;
};
