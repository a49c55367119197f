// The selection commands. CmdSelectCore holds the objects a command acts on (as references that
// survive checkpoint restores) and the extend flag; CmdSelect replaces the selection with its
// objects or, extending, toggles each; CmdSelectAll and CmdUnSelectAll select or clear all;
// CmdToggleSelect leaves one object selected, or none. The root itself is never selected.
// Copies of a command share its references, which never change once made: the history copies
// every command it records, and a box may hold millions of them.
#pragma once

#include "datamodel/object/Command.h"
#include "datamodel/object/OIV.h"

#include <memory>

namespace Halcyne {
class Object;
class OrdCollection;
}

class CmdSelectCore : public Halcyne::Command {
public:
    CmdSelectCore() = default;
    CmdSelectCore(const Halcyne::Object* object, int extend);
    CmdSelectCore(const Halcyne::OrdCollection& objects, int extend);
    CmdSelectCore(const Halcyne::OIV::Array& objects, int extend);
    CmdSelectCore(Halcyne::OIV::Array&& objects, int extend);
    CmdSelectCore(const CmdSelectCore&) = default;
    CmdSelectCore& operator=(const CmdSelectCore& other);

    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(UpdateModel | UpdateGraphics); }
    bool IsUndoable() const override { return true; }
    HowBadly WantsCheckpoint() const override { return NoCheckpoint; }

    const Halcyne::OIV::Array& GetOivArray() const { return *m_objects; }
    int GetExtend() const { return m_extend; }

protected:
    void SetOivArray(const Halcyne::OIV::Array& objects);
    void SetExtend(int extend) { m_extend = extend; }

private:
    static std::shared_ptr<const Halcyne::OIV::Array> NoReferences();

    std::shared_ptr<const Halcyne::OIV::Array> m_objects = NoReferences();
    int m_extend = 0;
};

class CmdSelect : public CmdSelectCore {
public:
    CmdSelect() = default;
    CmdSelect(const Halcyne::Object* object, int extend, int propagateUp);
    CmdSelect(const Halcyne::OrdCollection& objects, int extend, int propagateUp);
    CmdSelect(const Halcyne::OIV::Array& objects, int extend, int propagateUp);
    // Takes the references over (a box may hold millions).
    CmdSelect(Halcyne::OIV::Array&& objects, int extend, int propagateUp);
    CmdSelect(const CmdSelect&) = default;
    CmdSelect& operator=(const CmdSelect& other);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Decides every listed object by its state before anything changes, selects, unselects,
    // then selects the containers whose children all are when propagating up.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Select"; }

    // The parents of the selection (of the referenced objects), each once.
    static std::unique_ptr<CmdSelect> CreateSelectParent(const Halcyne::ChemDoc* doc, int extend);
    static std::unique_ptr<CmdSelect> CreateSelectParent(const Halcyne::ChemDoc* doc,
                                                         const Halcyne::OIV::Array& objects, int extend);
    // Selects the atoms and bonds that are not selected, with the containers that hold no
    // selected object, and unselects the rest.
    static std::unique_ptr<CmdSelect> CreateInvertSelection(const Halcyne::ChemDoc* doc);

protected:
    void SetPropagateUp(int propagateUp) { m_propagateUp = propagateUp; }

private:
    int m_propagateUp = 0;
};

class CmdSelectAll : public CmdSelect {
public:
    CmdSelectAll() = default;
    CmdSelectAll(const CmdSelectAll&) = default;
    static std::unique_ptr<CmdSelectAll> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Select All"; }
};

class CmdUnSelectAll : public CmdSelect {
public:
    CmdUnSelectAll() = default;
    CmdUnSelectAll(const CmdUnSelectAll&) = default;
    static std::unique_ptr<CmdUnSelectAll> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Un-Select All"; }
};

class CmdToggleSelect : public Halcyne::Command {
public:
    CmdToggleSelect() = default;
    // Toggles the object: unselects it when it is selected now.
    explicit CmdToggleSelect(const Halcyne::Object* object);
    CmdToggleSelect(const Halcyne::Object* object, bool select);
    CmdToggleSelect(const CmdToggleSelect& other);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Select"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;

private:
    std::unique_ptr<Halcyne::OIV> m_object;
    bool m_unselect = false;
};
