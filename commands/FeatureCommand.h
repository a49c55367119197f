// CmdCreateFeature: a pharmacophore feature of a named kind on the selected objects, with a
// parameter text (up to two numbers and a percent flag) and an optional label. The feature and
// query classes are not part of the data model yet: until they are, no kind can be made and
// Do fails without touching the document. The kind, the parameter text and its reading, the
// text form and the suitability are settled here already.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>
#include <string>

namespace Halcyne {
class Object;
}

class CmdCreateFeature : public Halcyne::Command {
public:
    // What a parameter text says.
    struct Parameters {
        float value1 = 0;
        float value2 = 0;
        bool percent = false;
    };

    CmdCreateFeature() = default;
    CmdCreateFeature(const std::string& kind, const std::string& parameters, const std::string& label)
        : m_kind(kind), m_label(label), m_parameters(parameters)
    {
    }
    CmdCreateFeature(const CmdCreateFeature&) = default;
    // The text up to its first blank is the kind, the rest the parameters; no label.
    static std::unique_ptr<CmdCreateFeature> Create(const char* text);
    // Trimmed; with a blank: the number at the start, then the number at the start of what
    // follows the first blank; without one, a number directly followed by "%" (not first) sets
    // the percent flag. Numbers read as atof reads them: the longest leading number, else 0.
    static Parameters ReadParameters(const std::string& text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Fails, changing nothing: no feature kind exists in the data model yet.
    bool Do(Halcyne::ChemDoc* doc) override;
    // The kind as given.
    const char* GetName() const override { return m_kind.c_str(); }
    // Something is selected.
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    const std::string& GetKind() const { return m_kind; }
    const std::string& GetLabel() const { return m_label; }
    const std::string& GetParameters() const { return m_parameters; }

protected:
    // The object's ancestor directly below the root (the object itself when its parent is the
    // root or it has none).
    static Halcyne::Object* FindParentUnderRoot(Halcyne::Object* o);

private:
    std::string m_kind;
    std::string m_label;
    std::string m_parameters;
};
