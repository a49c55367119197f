// Structure operations on the selection: CmdDelete removes objects (the selection, the objects
// of one class, or given objects) and takes the lone hydrogens of deleted atoms along; CmdGroup
// makes or drops a named group of the selection; CmdExpand puts a carbon into each selected bond
// and CmdContract merges the two atoms of each selected bond, both tidying the changed fragment
// with a force-field clean-up.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"

#include <memory>
#include <string>

namespace Halcyne {
class Object;
class OrdCollection;
}

class CmdDelete : public Halcyne::Command {
public:
    // The selection; with nothing selected, everything.
    CmdDelete() = default;
    // The selected objects of the class, or every object of it when none is selected.
    explicit CmdDelete(unsigned classType);
    // Only the object (nothing for null), found again by reference at every run.
    explicit CmdDelete(const Halcyne::Object* object);
    // Only the collection's objects (nothing for an empty one), held as references.
    explicit CmdDelete(const Halcyne::OrdCollection* objects);
    CmdDelete(const CmdDelete&) = default;
    static std::unique_ptr<CmdDelete> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Delete"; }
    HowBadly WantsCheckpoint() const override { return NoCheckpoint; }
    // Through Command, the default. The control asks the form below to enable Delete: an
    // object of the class selected or present (by class), else anything selected.
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override { return Command::IsSuitable(doc); }
    bool IsSuitable(Halcyne::ChemDoc* doc) const;

    unsigned GetClassType() const { return m_classType; }
    bool IsByClass() const { return m_byClass != 0; }
    const Halcyne::OIV::Array& GetReferences() const { return m_references; }

private:
    unsigned m_classType = 0;
    int m_byClass = 0;
    Halcyne::OIV::Array m_references;
    // Built for given objects: an empty list then deletes nothing rather than everything.
    bool m_givenObjects = false;
};

class CmdGroup : public Halcyne::Command {
public:
    CmdGroup() = default;
    CmdGroup(const std::string& name, bool create) : m_name(name), m_create(create) {}
    CmdGroup(const CmdGroup&) = default;
    // A name and an action word; "DELETE" in any case removes, anything else creates. Null
    // for an empty name.
    static std::unique_ptr<CmdGroup> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Group"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

    const std::string& GetGroupName() const { return m_name; }
    bool GetCreate() const { return m_create; }

private:
    std::string m_name;
    bool m_create = true;
};

class CmdExpand : public Halcyne::Command {
public:
    explicit CmdExpand(bool hydrogens = false) : m_hydrogens(hydrogens) {}
    CmdExpand(const CmdExpand&) : Command(), m_hydrogens(false) {}
    // True for "true" in any case.
    static std::unique_ptr<CmdExpand> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Expand"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    bool m_hydrogens;
};

class CmdContract : public Halcyne::Command {
public:
    explicit CmdContract(bool hydrogens = false) : m_hydrogens(hydrogens) {}
    CmdContract(const CmdContract&) : Command(), m_hydrogens(false) {}
    static std::unique_ptr<CmdContract> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Contract"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc*) const override { return true; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    bool m_hydrogens;
};
