// The visibility commands. CmdVisible and its kinds keep a list of objects like the selection
// commands (filled with the applicable objects at the first run and kept for replays);
// CmdHide, CmdHideAll, CmdShow, CmdShowAll and CmdShowOnly carry nothing and act on what is
// applicable when they run. The root itself is never visible.
#pragma once

#include "commands/SelectionCommands.h"

namespace Halcyne {
class TreeRoot;
}

class CmdVisible : public CmdSelectCore {
public:
    CmdVisible() = default;
    CmdVisible(const Halcyne::Object* object, int extend) : CmdSelectCore(object, extend) {}
    CmdVisible(const Halcyne::OrdCollection& objects, int extend) : CmdSelectCore(objects, extend) {}
    CmdVisible(const Halcyne::OIV::Array& objects, int extend) : CmdSelectCore(objects, extend) {}
    CmdVisible(const CmdVisible&) = default;

    // Extend for "true", "yes" or "extend" in any case; an empty list.
    static std::unique_ptr<CmdVisible> Create(const char* text);
    static std::unique_ptr<CmdVisible> CreateShow(const char* text);
    static std::unique_ptr<CmdVisible> CreateShowOnly(const char* text);
    // Hides everything, then shows the atoms and bonds that were hidden with every container
    // that held nothing visible.
    static std::unique_ptr<CmdVisible> CreateInvertVisibility(const Halcyne::ChemDoc* doc);
    static bool IsInvertVisibilitySuitable(const Halcyne::ChemDoc* doc);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    // Extend 0 shows only the listed objects; otherwise each listed object's visibility is
    // toggled, an object below one already handled being skipped.
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Show"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdVisibleAll : public CmdVisible {
public:
    CmdVisibleAll() = default;
    CmdVisibleAll(const CmdVisibleAll&) = default;
    static std::unique_ptr<CmdVisibleAll> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Show All"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdInVisible : public CmdVisible {
public:
    CmdInVisible() = default;
    CmdInVisible(const Halcyne::Object* object, int extend) : CmdVisible(object, extend) {}
    CmdInVisible(const Halcyne::OrdCollection& objects, int extend) : CmdVisible(objects, extend) {}
    CmdInVisible(const Halcyne::OIV::Array& objects, int extend) : CmdVisible(objects, extend) {}
    CmdInVisible(const CmdInVisible&) = default;
    static std::unique_ptr<CmdInVisible> Create(const char* text);
    static std::unique_ptr<CmdInVisible> CreateHide(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Hide"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdInVisibleAll : public CmdVisible {
public:
    CmdInVisibleAll() = default;
    CmdInVisibleAll(const CmdInVisibleAll&) = default;
    static std::unique_ptr<CmdInVisibleAll> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Hide All"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

// Shows or hides the applicable objects, each subtree once.
void SetApplicableVisibility(Halcyne::TreeRoot* root, bool visible);

class CmdHide : public Halcyne::Command {
public:
    static std::unique_ptr<CmdHide> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Hide"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdHideAll : public Halcyne::Command {
public:
    static std::unique_ptr<CmdHideAll> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Hide All"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdShow : public Halcyne::Command {
public:
    static std::unique_ptr<CmdShow> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Show"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdShowAll : public Halcyne::Command {
public:
    static std::unique_ptr<CmdShowAll> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Show All"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};

class CmdShowOnly : public Halcyne::Command {
public:
    static std::unique_ptr<CmdShowOnly> Create(const char* text);
    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Show Only"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
};
