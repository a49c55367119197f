// CmdCreateSphere and CmdCreateCylinder: a user shape with fixed default geometry at the top of
// the document, labelled when a label was given, left as the only selection.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>
#include <string>

class CmdCreateSphere : public Halcyne::Command {
public:
    CmdCreateSphere() = default;
    explicit CmdCreateSphere(const std::string& label) : m_label(label) {}
    CmdCreateSphere(const CmdCreateSphere&) = default;
    // The whole text is the label; null or empty gives no label.
    static std::unique_ptr<CmdCreateSphere> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Sphere"; }

    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_label;
};

class CmdCreateCylinder : public Halcyne::Command {
public:
    CmdCreateCylinder() = default;
    explicit CmdCreateCylinder(const std::string& label) : m_label(label) {}
    CmdCreateCylinder(const CmdCreateCylinder&) = default;
    static std::unique_ptr<CmdCreateCylinder> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Create Cylinder"; }

    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_label;
};
