// The tether commands. A tether (TupleMonitor) ties atoms and centroids of different molecules
// together. CmdTupleMonitor creates one on the selection or adds the selected atoms to the one
// selected tether; CmdHideShowAlignments shows all tethers when any is hidden and hides them
// otherwise; CmdToggleTupleLines does the same for their lines. Each offers a menu text that
// names what it will do now.
#pragma once

#include "commands/MonitorCommands.h"

#include <memory>
#include <string>

class CmdTupleMonitor : public CmdMonitor {
public:
    CmdTupleMonitor() = default;
    // Fixes the selection as the object list when a document is given.
    explicit CmdTupleMonitor(const Halcyne::ChemDoc* doc);
    CmdTupleMonitor(const CmdTupleMonitor&) = default;
    CmdTupleMonitor& operator=(const CmdTupleMonitor&) = default;
    static std::unique_ptr<CmdTupleMonitor> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    const char* GetName() const override { return "Create Tether"; }
    // Without a selected tether: the selection makes a tether. With one: the other selected
    // objects and the tether's items lie in different molecules, one each. Two: never.
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    Halcyne::Monitor* CreateMonitor(Halcyne::ChemDoc& doc, Halcyne::OrdCollection& objects) const override;
    virtual std::string GetMenuName(const Halcyne::ChemDoc* doc) const;

protected:
    // Some tether below the object shows its lines.
    bool ShouldShowLines(const Halcyne::Object* o) const;
};

class CmdHideShowAlignments : public Halcyne::Command {
public:
    CmdHideShowAlignments() = default;
    CmdHideShowAlignments(const CmdHideShowAlignments&) = default;
    static std::unique_ptr<CmdHideShowAlignments> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Hide/Show Tethers"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    virtual std::string GetMenuName(const Halcyne::ChemDoc* doc) const;
    // Some tether below the object is hidden.
    virtual bool AnyTuplesInvisible(const Halcyne::Object* o) const;
};

class CmdToggleTupleLines : public Halcyne::Command {
public:
    CmdToggleTupleLines() = default;
    CmdToggleTupleLines(const CmdToggleTupleLines&) = default;
    static std::unique_ptr<CmdToggleTupleLines> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Hide/Show Tether Lines"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    virtual std::string GetMenuName(const Halcyne::ChemDoc* doc) const;
    // Some tether below the object hides its lines.
    virtual bool AnyLinesInvisible(const Halcyne::Object* o) const;
};
