// CmdClean improves the geometry of molecules with the force-field clean-up (charges, rings,
// optional hydrogens, a short pre-clean, the full clean, secondary structure again); CmdAlign
// superimposes molecules along the tethers that link their atoms.
#pragma once

#include "datamodel/object/Command.h"

#include <memory>

namespace Halcyne {
class CleanAtoms;
}

class CmdClean : public Halcyne::Command {
public:
    explicit CmdClean(int cycles = 1000) : m_cycles(cycles) {}
    // Carries the cycle count (a fresh command would forget it).
    CmdClean(const CmdClean&) = default;
    static std::unique_ptr<CmdClean> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Clean"; }
    bool DisplayWaitCursor(Halcyne::ChemDoc* doc) const override;
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    HowBadly WantsCheckpoint() const override { return NeedsCheckpoint; }
    virtual int GetWaitThreshold() const { return 150; }
    virtual void CleanIt(Halcyne::CleanAtoms& clean, bool preClean);

    int GetCycles() const { return m_cycles; }

private:
    int m_cycles = 1000;
};

class CmdAlign : public Halcyne::Command {
public:
    CmdAlign() = default;
    CmdAlign(const CmdAlign&) = default;
    static std::unique_ptr<CmdAlign> Create(const char* text);

    std::unique_ptr<Halcyne::Command> Copy() const override;
    bool Do(Halcyne::ChemDoc* doc) override;
    const char* GetName() const override { return "Align Molecules"; }
    bool IsSuitable(const Halcyne::ChemDoc* doc) const override;
    UpdateHint GetUpdateHint() const override { return static_cast<UpdateHint>(255); }
};
