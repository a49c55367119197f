// CmdCreateFeature: a pharmacophore feature or query element of a named kind on the selected
// objects, with a parameter text (up to two numbers and a percent flag) and an optional label.
// The feature goes into the document's query (made when there is none), the molecules it is
// built on move below that query, and it becomes the only selection, with a property label.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>
#include <string>

namespace Halcyne {
class Geometric;
class Object;
class OrdCollection;
class Query;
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
    // False, with nothing changed (a query it made is removed again), when the kind is unknown
    // or no object of the kind's sort is selected.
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
    // The feature of the kind on the objects (reduced as the kind asks), or null.
    Halcyne::Geometric* CreateFeature(Halcyne::Query& query, Halcyne::OrdCollection& objects, const Parameters& p,
                                      const char*& property);

    std::string m_kind;
    std::string m_label;
    std::string m_parameters;
};
